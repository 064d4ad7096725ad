#include "stopfinder.h"

#include "folding.h"
#include "slips.h"

#include <algorithm>
#include <tuple>

namespace stopfinder {

using namespace folding;

namespace {

// One form of a name (folded, skeleton or sound key), its words run together with
// where each begins: a typed word may begin at a word and run on over the next ones,
// which is how "жд" finds «Ж/Д» and "югозападный" finds «Юго-западный».
struct Stream {
    QString text;
    std::vector<quint16> starts;  // word k begins at starts[k]; the last entry is text's end

    int words() const { return int(starts.size()) - 1; }
    QStringView from(int k) const { return QStringView(text).sliced(starts[k]); }
    QStringView word(int k) const { return QStringView(text).sliced(starts[k], starts[k + 1] - starts[k]); }
};

struct NameWord {
    QString folded;
    bool abbreviation = false;  // cut short with a full stop: «пл.», «Вл.»
};

bool startsAnotherWord(QChar before, QChar c)
{
    // «Автобаза10», «ХимОптТорг»: digits after letters and a capital after a small letter begin words.
    return before.isDigit() != c.isDigit() || (before.isLower() && c.isUpper());
}

std::vector<NameWord> nameWords(QStringView name)
{
    std::vector<NameWord> words;
    QString word;
    const auto close = [&](bool abbreviation) {
        if (!word.isEmpty())
            words.push_back({word, abbreviation && word.size() >= 2});
        word.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            close(c == u'.');
            continue;
        }
        if (!word.isEmpty() && startsAnotherWord(name.at(i - 1), c))
            close(false);
        word.append(foldChar(c));
    }
    close(false);
    return words;
}

template <typename Form>
Stream streamOf(const std::vector<NameWord> &words, Form form)
{
    Stream s;
    for (const NameWord &w : words) {
        s.starts.push_back(quint16(s.text.size()));
        s.text += form(w.folded);
    }
    s.starts.push_back(quint16(s.text.size()));
    return s;
}

// Rank of each way of matching; the other layout and Latin letters share one.
int rankOf(How how)
{
    static constexpr int ranks[] = {0, 0, 0, 1, 2, 2, 3, 4};
    return ranks[int(how)];
}

int slipsAllowed(qsizetype letters)
{
    return letters >= 9 ? 2 : letters >= 5 ? 1 : 0;
}

}  // namespace

struct Finder::Entry {
    Stream folded, lean, skeleton, key, leanKey;
    std::uint64_t abbreviations = 0;  // bit k: word k is cut short with a full stop
    bool latin = false;               // the name has Latin letters («ТЦ "METRO"»)
};

// One typed word in each of the forms it may be read in.
struct Finder::Reading {
    QString folded, lean, skeleton;
    QString layoutFolded, layoutLean, layoutSkeleton;  // Latin keys read as the Cyrillic letters on them
    QString key, unfinishedKey;                        // sound key; of the word as if its last letter began a pair
    QString hardKey;                                   // sound key with the English "c" of "cafe"
    QString leanKey;                                   // sound key with doubled letters kept
    QString cyrillicOnLatinKeys;                       // sound key of Cyrillic letters read as their Latin keys
    bool latin = false;                                // holds a Latin letter
    int slips = 0;                                     // how many slips the word may have
    bool mayMissALetter = false;                       // long enough to be a word of five with a letter dropped
};

namespace {

using Entry = Finder::Entry;
using Reading = Finder::Reading;

struct Query {
    std::vector<Reading> words;
    QString folded, skeleton, layoutLean, layoutSkeleton, key, leanKey;  // the words run together, in each form
    std::optional<Reading> joined;  // the words as one, for a name that runs them together
    int letters = 0;
    bool slipsPossible = false;
};

Reading readingOf(QStringView token)
{
    Reading r;
    r.folded = folded(token);
    r.lean = lean(r.folded);
    r.skeleton = skeleton(r.folded);
    r.latin = std::any_of(token.begin(), token.end(), isLatinLetter);
    r.key = latinKey(r.folded);
    if (r.latin) {
        r.layoutFolded = folded(latinKeysAsCyrillic(token));
        r.layoutLean = lean(r.layoutFolded);
        r.layoutSkeleton = skeleton(r.layoutFolded);
        r.unfinishedKey = latinKeyOfUnfinished(r.folded);
        r.hardKey = latinKeyWithHardC(r.folded);
        r.leanKey = latinLeanKey(r.folded);
    } else {
        r.cyrillicOnLatinKeys = latinKey(folded(cyrillicKeysAsLatin(token)));
    }
    const qsizetype letters = std::max(r.folded.size(), r.layoutFolded.size());
    r.slips = slipsAllowed(letters);
    r.mayMissALetter = letters >= 4;
    return r;
}

Query queryOf(QStringView typedText)
{
    // Tabs and no-break spaces part words as spaces do.
    QString typed = typedText.toString();
    for (QChar &c : typed)
        if (c.isSpace())
            c = u' ';
    Query q;
    for (const QStringView token : QStringView(typed).tokenize(u' ', Qt::SkipEmptyParts)) {
        Reading r = readingOf(token);
        if (r.folded.isEmpty() && r.layoutFolded.isEmpty())
            continue;
        q.letters += int(std::max(r.folded.size(), r.layoutFolded.size()));
        q.folded += r.folded;
        q.skeleton += r.skeleton;
        q.layoutLean += r.latin ? r.layoutLean : r.lean;
        q.layoutSkeleton += r.latin ? r.layoutSkeleton : r.skeleton;
        q.key += r.key;
        q.leanKey += r.leanKey.isEmpty() ? latinLeanKey(r.folded) : r.leanKey;
        q.slipsPossible = q.slipsPossible || r.mayMissALetter;
        q.words.push_back(std::move(r));
    }
    if (q.words.size() > 1) {
        QString together = typed;
        together.remove(u' ');
        q.joined = readingOf(together);
    }
    // Words allowed fewer slips rule out more names for less work: they are tried first.
    std::stable_sort(q.words.begin(), q.words.end(),
                     [](const Reading &a, const Reading &b) { return a.slips < b.slips; });
    return q;
}

// QStringView::startsWith takes the general path of the comparison, a call for each of
// the many short prefixes a search tries.
bool begins(QStringView text, QStringView prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (text[i] != prefix[i])
            return false;
    return true;
}

// Whether typed begins a word of s (and may run on over the next ones); with
// abbreviations, also whether it writes out a word cut short ("площадь" for «пл.»).
bool beginsAWord(const Stream &s, std::uint64_t abbreviations, QStringView typed)
{
    if (typed.isEmpty())
        return false;
    for (int k = 0; k < s.words(); ++k) {
        if (begins(s.from(k), typed))
            return true;
        if (k < 64 && (abbreviations >> k & 1) && begins(typed, s.word(k)))
            return true;
    }
    return false;
}

// abbreviations: the words of the name that are cut short, or 0 to look at none.
std::optional<How> exactWord(const Entry &e, const Reading &r, std::uint64_t ab)
{
    if (beginsAWord(e.folded, ab, r.folded))
        return How::WordPrefix;
    if (!r.latin && beginsAWord(e.skeleton, ab, r.skeleton))
        return How::LooseLetters;
    if (r.latin && (beginsAWord(e.folded, ab, r.layoutFolded) || beginsAWord(e.skeleton, ab, r.layoutSkeleton)))
        return How::OtherLayout;
    if (e.latin && beginsAWord(e.key, ab, r.cyrillicOnLatinKeys))
        return How::OtherLayout;
    if ((r.latin || e.latin)
        && (beginsAWord(e.key, ab, r.key) || beginsAWord(e.key, ab, r.unfinishedKey)
            || beginsAWord(e.key, ab, r.hardKey)))
        return How::Latin;
    return std::nullopt;
}

constexpr int kOverBudget = 99;

// The fewest slips that make typed begin a word of s within budget, or kOverBudget.
// A word typed whole may have the slips its own length allows, so a dropped letter
// still leaves «ВЗСАК» a word of five.
int fewestSlips(const Stream &s, QStringView typed, int budget)
{
    int best = kOverBudget;
    for (int k = 0; k < s.words() && best > 0; ++k) {
        if (const int n = slipsToPrefix(typed, s.from(k), budget); n <= budget)
            best = std::min(best, n);
        const int own = slipsAllowed(s.word(k).size());
        if (own > budget && typed.size() >= 4)
            if (const int n = slipsToWhole(typed, s.word(k), own); n <= own)
                best = std::min(best, n);
    }
    return best;
}

// The fewest slips over the forms a word may be read in.
int fewestSlips(const Entry &e, const Reading &r, int budget)
{
    if (r.latin)
        return std::min(fewestSlips(e.lean, r.layoutLean, budget), fewestSlips(e.leanKey, r.leanKey, budget));
    return fewestSlips(e.lean, r.lean, budget);
}

struct WordMatch {
    How how;
    bool abbreviated;  // only by writing out a word the name cuts short
};

std::optional<WordMatch> matchWord(const Entry &e, const Reading &r, bool withSlips)
{
    if (const auto how = exactWord(e, r, 0))
        return WordMatch{*how, false};
    if (e.abbreviations)
        if (const auto how = exactWord(e, r, e.abbreviations))
            return WordMatch{*how, true};
    if (!withSlips || !r.mayMissALetter)
        return std::nullopt;
    const int n = fewestSlips(e, r, r.slips);
    if (n == 0)  // the same letters once doubles are counted where a name's words meet
        return WordMatch{r.latin ? How::Latin : How::LooseLetters, false};
    if (n == 1)
        return WordMatch{How::OneSlip, false};
    if (n == 2)
        return WordMatch{How::TwoSlips, false};
    return std::nullopt;
}

// The worst way any typed word matched, or nothing when a word did not; a written-out
// abbreviation counts only beside a word that matched the name as it is.
std::optional<How> matchStop(const Entry &e, const Query &q, bool withSlips)
{
    How worst = How::WordPrefix;
    bool plain = false;
    for (const Reading &r : q.words) {
        const auto m = matchWord(e, r, withSlips);
        if (!m)
            return std::nullopt;
        plain = plain || !m->abbreviated;
        if (std::make_pair(rankOf(m->how), int(m->how)) > std::make_pair(rankOf(worst), int(worst)))
            worst = m->how;
    }
    return plain ? std::optional<How>(worst) : std::nullopt;
}

// The words typed apart where the name runs them together ("пед институт" for
// «Пединститут»): a looser reading than any word found as it is.
std::optional<How> matchJoined(const Entry &e, const Query &q)
{
    if (!q.joined)
        return std::nullopt;
    const auto how = exactWord(e, *q.joined, 0);
    if (!how)
        return std::nullopt;
    return rankOf(*how) < rankOf(How::LooseLetters) ? How::LooseLetters : *how;
}

// How far the typed text reaches over the name: all of it, its beginning, every word of it
// in another order, or only some words.
enum Span { WholeSpan, PrefixSpan, AllWordsSpan, WordsSpan };

Span spanOf(QStringView joined, const Stream &s, int slips)
{
    if (slips == 0)
        return joined == s.text ? WholeSpan : s.text.startsWith(joined) ? PrefixSpan : WordsSpan;
    if (slipsToWhole(joined, s.text, slips) <= slips)
        return WholeSpan;
    return slipsToPrefix(joined, s.text, slips) <= slips ? PrefixSpan : WordsSpan;
}

// Whether every word of the name is begun by a typed word: "труда проспект" for «Проспект Труда».
bool coversEveryWord(const Entry &e, const Query &q)
{
    for (int k = 0; k < e.folded.words(); ++k) {
        const QStringView word = e.folded.word(k);
        if (std::none_of(q.words.begin(), q.words.end(), [&](const Reading &r) { return word.startsWith(r.folded); }))
            return false;
    }
    return true;
}

Span spanFor(const Entry &e, const Query &q, How how)
{
    switch (how) {
    case How::LooseLetters:
        return spanOf(q.skeleton, e.skeleton, 0);
    case How::OtherLayout:
        return spanOf(q.layoutSkeleton, e.skeleton, 0);
    case How::Latin:
        return spanOf(q.key, e.key, 0);
    case How::OneSlip:
    case How::TwoSlips: {
        const int n = how == How::OneSlip ? 1 : 2;
        return std::min({spanOf(q.layoutLean, e.lean, n), spanOf(q.leanKey, e.leanKey, n)});
    }
    default: {
        const Span span = spanOf(q.folded, e.folded, 0);
        return span == WordsSpan && coversEveryWord(e, q) ? AllWordsSpan : span;
    }
    }
}

How refined(How how, Span span)
{
    if (how != How::WordPrefix)
        return how;
    return span == WholeSpan ? How::WholeName : span == PrefixSpan ? How::NamePrefix : How::WordPrefix;
}

struct Ranked {
    std::tuple<int, int, int> order;  // rank, span, table position
    Match match;
};

}  // namespace

Finder::Finder(const QStringList &names) : m_names(names)
{
    m_entries.reserve(names.size());
    for (const QString &name : names) {
        const std::vector<NameWord> words = nameWords(name);
        Entry e;
        e.folded = streamOf(words, [](const QString &w) { return w; });
        e.lean = streamOf(words, [](const QString &w) { return lean(w); });
        e.skeleton = streamOf(words, [](const QString &w) { return skeleton(w); });
        e.key = streamOf(words, [](const QString &w) { return latinKey(w); });
        e.leanKey = streamOf(words, [](const QString &w) { return latinLeanKey(w); });
        for (size_t k = 0; k < words.size() && k < 64; ++k)
            if (words[k].abbreviation)
                e.abbreviations |= std::uint64_t(1) << k;
        e.latin = std::any_of(name.begin(), name.end(), isLatinLetter);
        m_entries.push_back(std::move(e));
    }
}

Finder::~Finder() = default;
Finder::Finder(Finder &&) noexcept = default;
Finder &Finder::operator=(Finder &&) noexcept = default;

QList<Match> Finder::find(QStringView typed, int most) const
{
    const Query q = queryOf(typed);
    if (q.letters < 2 || q.words.empty() || most <= 0)
        return {};
    std::vector<Ranked> found;
    std::vector<int> missed;
    const auto keep = [&](int stop, How how) {
        const Entry &e = m_entries[size_t(stop)];
        const Span span = spanFor(e, q, how);
        found.push_back({{rankOf(how), int(span), stop}, {stop, refined(how, span)}});
    };
    for (int stop = 0; stop < int(m_entries.size()); ++stop) {
        const Entry &e = m_entries[size_t(stop)];
        if (const auto how = matchStop(e, q, false))
            keep(stop, *how);
        else if (const auto together = matchJoined(e, q))
            keep(stop, *together);
        else if (q.slipsPossible)
            missed.push_back(stop);
    }
    // Slips rank below every other way, so they are only looked for while the list has room.
    if (int(found.size()) < most)
        for (const int stop : missed)
            if (const auto how = matchStop(m_entries[size_t(stop)], q, true))
                keep(stop, *how);
    std::sort(found.begin(), found.end(), [](const Ranked &a, const Ranked &b) { return a.order < b.order; });
    QList<Match> out;
    for (size_t i = 0; i < found.size() && int(i) < most; ++i)
        out.append(found[i].match);
    return out;
}

std::optional<int> Finder::bestGuess(QStringView typed) const
{
    const Query q = queryOf(typed);
    if (q.letters < 2 || q.words.empty())
        return std::nullopt;
    std::optional<int> best;
    int bestSlips = kOverBudget;
    for (int stop = 0; stop < int(m_entries.size()); ++stop) {
        const Entry &e = m_entries[size_t(stop)];
        int total = 0;
        for (const Reading &r : q.words) {
            // A slip in every three letters.
            const int looser = int(std::max(r.folded.size(), r.layoutFolded.size()) / 3);
            total += exactWord(e, r, 0) ? 0 : fewestSlips(e, r, looser);
            if (total >= kOverBudget)
                break;
        }
        if (total < bestSlips) {
            best = stop;
            bestSlips = total;
        }
    }
    return best;
}

int Finder::completion(QStringView typed) const
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace stopfinder
