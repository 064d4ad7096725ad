#include "stopfinder.h"

#include "folding.h"
#include "phrase.h"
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
        // The ending of an ordinal («60-й») is not a word of its own: «60 армии» is the whole name.
        if (word.isEmpty() && !words.empty() && words.back().folded.front().isDigit()) {
            qsizetype end = i;
            while (end < name.size() && name.at(end).isLetter())
                ++end;
            if (phrase::isOrdinalEnding(name.sliced(i, end - i))) {
                i = end - 1;
                continue;
            }
        }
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
    static constexpr int ranks[] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 4};
    return ranks[int(how)];
}

int slipsAllowed(qsizetype letters)
{
    return letters >= 9 ? 2 : letters >= 5 ? 1 : 0;
}

}  // namespace

struct Finder::Entry {
    int stop = -1;  // a name with a short form written out is one more entry of the same stop
    Stream folded, lean, skeleton, key, leanKey;
    std::vector<QString> stems, otherStems;  // of each word: phrase::stemOfKey; fleetingStem or pluralStem
    std::uint64_t abbreviations = 0;         // bit k: word k is cut short with a full stop
    bool latin = false;                      // the name has Latin letters («ТЦ "METRO"»)
};

// One typed word in each of the forms it may be read in.
struct Finder::Reading {
    QString folded, lean, skeleton;
    QString layoutFolded, layoutLean, layoutSkeleton;  // Latin keys read as the Cyrillic letters on them
    QString key, unfinishedKey;                        // sound key; of the word as if its last letter began a pair
    QString hardKey;                                   // sound key with the English "c" of "cafe"
    QString leanKey;                                   // sound key with doubled letters kept
    QString cyrillicOnLatinKeys;                       // sound key of Cyrillic letters read as their Latin keys
    QString phoneKey, phoneJKey;                       // "w" as ш, "x" as х, "q" as я; and "j" as ж
    QString stem, pluralStem;                          // the sound key with its ending cut; and a plural «-ов»
    QStringList alternatives;                          // folded words it may stand for: a long form, a number
    QStringList alternativeStems;
    bool latin = false;           // holds a Latin letter
    bool optional = false;        // a word riders add around a name: it counts only where the name has it
    bool number = false;          // digits alone: a house number unless the name has it
    bool telling = false;         // a number or «имени»: a name without it comes after one with it
    int slips = 0;                // how many slips the word may have
    bool mayMissALetter = false;  // long enough to be a word of five with a letter dropped
};

namespace {

using Entry = Finder::Entry;
using Reading = Finder::Reading;

// The words run together in each form, over the words a match used.
struct Forms {
    QString folded, skeleton, layoutLean, layoutSkeleton, key, leanKey;
};

struct Query {
    std::vector<Reading> words;     // in the order typed
    std::vector<int> order;         // the order they are tried in
    Forms all;                      // of every word
    std::optional<Reading> joined;  // the words as one, for a name that runs them together
    std::uint64_t everyWord = 0;
    int letters = 0;
    bool slipsPossible = false;
    bool nonsense = false;  // a run of one letter, a word of nothing but «ь»/«ъ»
    bool declined = false;  // a preposition was typed: the name's words follow in another form
};

// "w" as ш, "x" as х, "q" as я, as phones and forums write them; with jAsZh also "j" as ж.
// Empty when the word has none of them.
QString phoneKeyOf(const QString &folded, bool jAsZh)
{
    QString out;
    bool changed = false;
    for (const QChar c : folded) {
        if (c == u'w' || c == u'x' || c == u'q' || (jAsZh && c == u'j')) {
            out += c == u'w' ? u"sh" : c == u'x' ? u"h" : c == u'q' ? u"ja" : u"zh";
            changed = true;
        } else {
            out += c;
        }
    }
    return changed ? latinKey(out) : QString();
}

Reading readingOf(QStringView rawToken)
{
    Reading r;
    // The scholarly schemes' marked letters as plain ones; the layout's reading keeps the keys as typed.
    const QString plain = phrase::hasMarkedLatin(rawToken) ? phrase::plainLatin(rawToken) : rawToken.toString();
    const QStringView token = plain;
    r.folded = folded(token);
    r.lean = lean(r.folded);
    r.skeleton = skeleton(r.folded);
    r.latin = std::any_of(token.begin(), token.end(), isLatinLetter);
    r.key = latinKey(r.folded);
    if (r.latin) {
        r.layoutFolded = folded(latinKeysAsCyrillic(rawToken));
        r.layoutLean = lean(r.layoutFolded);
        r.layoutSkeleton = skeleton(r.layoutFolded);
        r.unfinishedKey = latinKeyOfUnfinished(r.folded);
        r.hardKey = latinKeyWithHardC(r.folded);
        r.leanKey = latinLeanKey(r.folded);
        r.phoneKey = phoneKeyOf(r.folded, false);
        r.phoneJKey = r.folded.contains(u'j') ? phoneKeyOf(r.folded, true) : QString();
    } else {
        r.cyrillicOnLatinKeys = latinKey(folded(cyrillicKeysAsLatin(token)));
    }
    r.stem = phrase::stemOfKey(r.key);
    r.pluralStem = phrase::pluralStem(r.key);
    r.number = !r.folded.isEmpty()
               && std::all_of(r.folded.begin(), r.folded.end(), [](QChar c) { return c.isDigit(); });
    const qsizetype letters = std::max(r.folded.size(), r.layoutFolded.size());
    r.slips = slipsAllowed(letters);
    r.mayMissALetter = letters >= 4;
    return r;
}

void addAlternative(Reading &r, const QString &word)
{
    r.alternatives.append(word);
    r.alternativeStems.append(phrase::stemOfKey(latinKey(word)));
}

bool isFillerReading(const Reading &r)
{
    static const std::vector<QString> fillerKeys = [] {
        std::vector<QString> keys;
        for (const QString &w :
             {u"остановка"_qs, u"ост"_qs, u"улица"_qs, u"ул"_qs, u"проспект"_qs, u"пр"_qs, u"около"_qs, u"возле"_qs,
              u"напротив"_qs, u"конечная"_qs, u"u"_qs, u"do"_qs, u"ot"_qs, u"v"_qs, u"na"_qs})
            keys.push_back(latinKey(w));
        return keys;
    }();
    if (phrase::isFiller(r.folded) || (r.latin && phrase::isFiller(r.layoutFolded)))
        return true;
    return r.latin && std::find(fillerKeys.begin(), fillerKeys.end(), r.key) != fillerKeys.end();
}

// A word no name can hold: one letter over and over («ааааа»), or only «ь»/«ъ».
bool isNonsense(const Reading &r)
{
    const QString &letters = r.latin ? r.layoutFolded : r.folded;
    if (!r.folded.isEmpty() && r.lean.isEmpty() && (!r.latin || r.layoutLean.isEmpty()))
        return true;
    return letters.size() >= 3 && letters.front().isLetter()
           && std::all_of(letters.begin(), letters.end(), [&](QChar c) { return c == letters.front(); });
}

// The fewer of the letters on either side of a hyphen at word[at]: «юго-западного» parts
// into words, «пр-т», «з-д» stay contractions.
qsizetype lettersAround(QStringView word, qsizetype at)
{
    qsizetype before = 0, after = 0;
    while (at - before - 1 >= 0 && word[at - before - 1].isLetter())
        ++before;
    while (at + after + 1 < word.size() && word[at + after + 1].isLetter())
        ++after;
    return std::min(before, after);
}

// The tokens of a typed text: words parted by spaces, and by full stops and commas too
// («ул.Ворошилова») and hyphens between words, each cut where its digits meet its letters.
QStringList tokensOf(const QString &typed)
{
    QStringList out;
    for (const QStringView word : QStringView(typed).tokenize(u' ', Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        for (qsizetype i = 0; i <= word.size(); ++i) {
            const bool cut = i == word.size()
                             || ((word[i] == u'.' || word[i] == u',') && i + 1 < word.size()
                                 && word[i + 1].isLetterOrNumber() && i > 0 && word[i - 1].isLetterOrNumber())
                             || (word[i] == u'-' && lettersAround(word, i) >= 3);
            if (!cut)
                continue;
            out += phrase::splitNumbers(word.sliced(from, i - from + (i < word.size() ? 1 : 0)));
            from = i + 1;
        }
    }
    return out;
}

Forms formsOf(const std::vector<Reading> &words, std::uint64_t used)
{
    Forms f;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!(used >> i & 1))
            continue;
        const Reading &r = words[i];
        f.folded += r.folded;
        f.skeleton += r.skeleton;
        f.layoutLean += r.latin ? r.layoutLean : r.lean;
        f.layoutSkeleton += r.latin ? r.layoutSkeleton : r.skeleton;
        f.key += r.key;
        f.leanKey += r.leanKey.isEmpty() ? latinLeanKey(r.folded) : r.leanKey;
    }
    return f;
}

// Runs of number words as the one number they make: «сорок пятой» as «45». A lone number
// word keeps its letters and may also stand for its digits.
void readNumberWords(std::vector<Reading> &words)
{
    std::vector<Reading> out;
    for (size_t i = 0; i < words.size();) {
        const auto first = words[i].latin ? std::nullopt : phrase::numberWord(words[i].folded);
        if (!first) {
            out.push_back(std::move(words[i++]));
            continue;
        }
        int sum = *first;
        size_t j = i + 1;
        for (; j < words.size(); ++j) {
            const auto next = words[j].latin ? std::nullopt : phrase::numberWord(words[j].folded);
            if (!next || !phrase::numberGoesOn(sum, *next))
                break;
            sum += *next;
        }
        if (j - i == 1) {
            addAlternative(words[i], QString::number(sum));
            out.push_back(std::move(words[i]));
        } else {
            out.push_back(readingOf(QString::number(sum)));
        }
        i = j;
    }
    words = std::move(out);
}

Query queryOf(QStringView typedText)
{
    // Tabs and no-break spaces part words as spaces do.
    QString typed = typedText.toString();
    for (QChar &c : typed)
        if (c.isSpace())
            c = u' ';
    Query q;
    for (const QString &token : tokensOf(typed)) {
        Reading r = readingOf(token);
        if (r.folded.isEmpty() && r.layoutFolded.isEmpty())
            continue;
        q.nonsense = q.nonsense || isNonsense(r);
        q.letters += int(std::max(r.folded.size(), r.layoutFolded.size()));
        q.words.push_back(std::move(r));
    }
    // One letter over and over, however spaced: «ё ё ё ё».
    const QString letters = formsOf(q.words, ~std::uint64_t(0)).folded;
    if (letters.size() >= 3 && letters.front().isLetter()
        && std::all_of(letters.begin(), letters.end(), [&](QChar c) { return c == letters.front(); }))
        q.nonsense = true;
    readNumberWords(q.words);
    if (q.words.size() > 64)
        q.words.resize(64);
    bool direction = false;  // past «в сторону»: where the rider goes, not the stop
    bool anyRequired = false, anyNumber = false, afterNumber = false;
    for (Reading &r : q.words) {
        if (const QString longer = r.latin ? QString() : phrase::longForm(r.folded); !longer.isEmpty())
            addAlternative(r, longer);
        const bool filler = direction || isFillerReading(r);
        // «60 й армии»: the ordinal's ending typed apart.
        const bool ending = afterNumber && !r.latin && phrase::isOrdinalEnding(r.folded);
        afterNumber = r.number;
        r.optional = filler || r.number || ending;
        r.telling = r.number || r.folded == u"им" || r.folded == u"имени";
        direction = direction || phrase::beginsDirection(r.folded);
        q.declined = q.declined || (!r.latin && phrase::isPreposition(r.folded));
        anyRequired = anyRequired || !r.optional;
        anyNumber = anyNumber || (r.number && !filler);
        q.slipsPossible = q.slipsPossible || r.mayMissALetter;
    }
    // Numbers beside nothing but such words are what the rider looks for («45»); a text whose
    // every word falls away names no stop.
    if (!anyRequired && anyNumber)
        for (Reading &r : q.words)
            r.optional = r.optional && !r.number;
    else if (!anyRequired)
        q.nonsense = true;
    q.everyWord = q.words.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << q.words.size()) - 1;
    q.all = formsOf(q.words, q.everyWord);
    if (q.words.size() > 1) {
        QString together = typed;
        together.remove(u' ');
        q.joined = readingOf(together);
    }
    // Words allowed fewer slips rule out more names for less work: they are tried first, and
    // the words that may fall away last.
    for (int i = 0; i < int(q.words.size()); ++i)
        q.order.push_back(i);
    std::stable_sort(q.order.begin(), q.order.end(), [&](int a, int b) {
        const Reading &x = q.words[size_t(a)], &y = q.words[size_t(b)];
        return std::make_pair(x.optional, x.slips) < std::make_pair(y.optional, y.slips);
    });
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
            || beginsAWord(e.key, ab, r.hardKey) || beginsAWord(e.key, ab, r.phoneKey)
            || beginsAWord(e.key, ab, r.phoneJKey)))
        return How::Latin;
    return std::nullopt;
}

bool stemIsWord(const Entry &e, int k, const QString &stem)
{
    return !stem.isEmpty() && (e.stems[size_t(k)] == stem || e.otherStems[size_t(k)] == stem);
}

// Whether r is word k of the name in another form: declined, or a short or long form of it.
std::optional<How> formOfWord(const Entry &e, const Reading &r, int k)
{
    if (stemIsWord(e, k, r.stem) || stemIsWord(e, k, r.pluralStem))
        return How::WordForm;
    for (qsizetype a = 0; a < r.alternatives.size(); ++a)
        if (e.folded.word(k) == r.alternatives.at(a) || stemIsWord(e, k, r.alternativeStems.at(a)))
            return How::ShortForm;
    return std::nullopt;
}

std::optional<How> formOfAnyWord(const Entry &e, const Reading &r)
{
    if (r.stem.isEmpty() && r.alternatives.isEmpty())
        return std::nullopt;
    std::optional<How> best;
    for (int k = 0; k < e.folded.words() && best != How::WordForm; ++k)
        if (const auto how = formOfWord(e, r, k))
            best = how;
    return best;
}

// Whether a word that may fall away is a whole word of the name (or writes out one cut
// short: «имени» for «им.»): then it counts.
bool isWholeWord(const Entry &e, const Reading &r)
{
    for (int k = 0; k < e.folded.words(); ++k) {
        if (k < 64 && (e.abbreviations >> k & 1) && begins(r.folded, e.folded.word(k)))
            return true;
        if (e.folded.word(k) == r.folded || e.skeleton.word(k) == r.skeleton
            || (r.latin && (e.folded.word(k) == r.layoutFolded || e.key.word(k) == r.key)) || formOfWord(e, r, k))
            return true;
    }
    return false;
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
    // Read in Latin letters, the word ranks with the other Latin readings.
    if (const auto how = formOfAnyWord(e, r))
        return WordMatch{r.latin ? How::Latin : *how, false};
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

struct StopMatch {
    How how;
    std::uint64_t used;  // bit i: typed word i counts
    int numbersDropped;  // telling words typed that the name has not
};

// The worst way any typed word matched, or nothing when a word did not; a written-out
// abbreviation counts only beside a word that matched the name as it is. A word that may
// fall away counts only as a whole word of the name.
std::optional<StopMatch> matchStop(const Entry &e, const Query &q, bool withSlips)
{
    StopMatch m{How::WordPrefix, q.everyWord, 0};
    bool plain = false;
    for (const int i : q.order) {
        const Reading &r = q.words[size_t(i)];
        if (r.optional) {
            if (!isWholeWord(e, r)) {
                m.used &= ~(std::uint64_t(1) << i);
                m.numbersDropped += r.telling;
            }
            continue;
        }
        const auto w = matchWord(e, r, withSlips);
        if (!w)
            return std::nullopt;
        plain = plain || !w->abbreviated;
        if (std::make_pair(rankOf(w->how), int(w->how)) > std::make_pair(rankOf(m.how), int(m.how)))
            m.how = w->how;
    }
    return plain ? std::optional<StopMatch>(m) : std::nullopt;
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

// Whether every word of the name is begun by a typed word, or is one in another form:
// "труда проспект" for «Проспект Труда», «у Цирка» for «Цирк». The name's own words riders
// leave out (such words cut short, «им.», «ост.», and prepositions, «после») need not be typed.
bool coversEveryWord(const Entry &e, const Query &q, std::uint64_t used)
{
    for (int k = 0; k < e.folded.words(); ++k) {
        const QStringView word = e.folded.word(k);
        if ((k < 64 && (e.abbreviations >> k & 1) && phrase::isFiller(word)) || phrase::isPreposition(word))
            continue;
        bool covered = false;
        for (size_t i = 0; i < q.words.size() && !covered; ++i)
            covered = (used >> i & 1) && (word.startsWith(q.words[i].folded) || formOfWord(e, q.words[i], k));
        if (!covered)
            return false;
    }
    return true;
}

// The span of words found in other forms: typed word by typed word from the name's first
// («от Московского проспекта» for «Московский проспект (…)»), or every word in any order.
Span formSpan(const Entry &e, const Query &q, std::uint64_t used)
{
    int k = 0;
    bool inOrder = true;
    for (size_t i = 0; i < q.words.size() && inOrder; ++i) {
        if (!(used >> i & 1))
            continue;
        const Reading &r = q.words[i];
        inOrder = k < e.folded.words() && (e.folded.word(k).startsWith(r.folded) || formOfWord(e, r, k));
        ++k;
    }
    if (inOrder)
        return k == e.folded.words() ? WholeSpan : PrefixSpan;
    return coversEveryWord(e, q, used) ? AllWordsSpan : WordsSpan;
}

Span spanFor(const Entry &e, const Query &q, How how, std::uint64_t used)
{
    const Forms partial = used == q.everyWord ? Forms() : formsOf(q.words, used);
    const Forms &f = used == q.everyWord ? q.all : partial;
    switch (how) {
    case How::LooseLetters:
        return spanOf(f.skeleton, e.skeleton, 0);
    case How::OtherLayout:
        return spanOf(f.layoutSkeleton, e.skeleton, 0);
    case How::Latin:
        return spanOf(f.key, e.key, 0);
    case How::WordForm:
    case How::ShortForm:
        return formSpan(e, q, used);
    case How::OneSlip:
    case How::TwoSlips: {
        const int n = how == How::OneSlip ? 1 : 2;
        return std::min({spanOf(f.layoutLean, e.lean, n), spanOf(f.leanKey, e.leanKey, n)});
    }
    default: {
        const Span span = spanOf(f.folded, e.folded, 0);
        return span == WordsSpan && coversEveryWord(e, q, used) ? AllWordsSpan : span;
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
    // numbers dropped, rank, span, another form (after the name's own at the same span), table position
    std::tuple<int, int, int, bool, int> order;
    Match match;
};

Entry entryOf(int stop, const std::vector<NameWord> &words, bool latin)
{
    Entry e;
    e.stop = stop;
    e.folded = streamOf(words, [](const QString &w) { return w; });
    e.lean = streamOf(words, [](const QString &w) { return lean(w); });
    e.skeleton = streamOf(words, [](const QString &w) { return skeleton(w); });
    e.key = streamOf(words, [](const QString &w) { return latinKey(w); });
    e.leanKey = streamOf(words, [](const QString &w) { return latinLeanKey(w); });
    for (size_t k = 0; k < words.size(); ++k) {
        const QString key = latinKey(words[k].folded);
        e.stems.push_back(phrase::stemOfKey(key));
        const QString fleeting = phrase::fleetingStem(key);
        e.otherStems.push_back(fleeting.isEmpty() ? phrase::pluralStem(key) : fleeting);
        if (k < 64 && words[k].abbreviation)
            e.abbreviations |= std::uint64_t(1) << k;
    }
    e.latin = latin;
    return e;
}

}  // namespace

int firstBeginning(const QStringList &texts, QStringView typed)
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    return -1;
}

Finder::Finder(const QStringList &names) : m_names(names)
{
    m_entries.reserve(names.size());
    for (int stop = 0; stop < names.size(); ++stop) {
        const QString &name = names.at(stop);
        const std::vector<NameWord> words = nameWords(name);
        const bool latin = std::any_of(name.begin(), name.end(), isLatinLetter);
        m_entries.push_back(entryOf(stop, words, latin));
        QStringList plain;
        for (const NameWord &w : words)
            plain.append(w.folded);
        // The name with its short forms written out: «ДК Кирова» is also «дом культуры кирова».
        for (const QStringList &other : phrase::expansions(plain)) {
            std::vector<NameWord> longer;
            for (const QString &w : other)
                longer.push_back({w, std::any_of(words.begin(), words.end(),
                                                 [&](const NameWord &n) { return n.abbreviation && n.folded == w; })});
            m_entries.push_back(entryOf(stop, longer, latin));
        }
    }
}

Finder::~Finder() = default;
Finder::Finder(Finder &&) noexcept = default;
Finder &Finder::operator=(Finder &&) noexcept = default;

QList<Match> Finder::find(QStringView typed, int most) const
{
    const Query q = queryOf(typed);
    if (q.letters < 2 || q.words.empty() || q.nonsense || most <= 0)
        return {};
    std::vector<Ranked> found;
    std::vector<int> missed;
    const auto keep = [&](int at, How how, std::uint64_t used, int dropped) {
        const Entry &e = m_entries[size_t(at)];
        const Span span = spanFor(e, q, how, used);
        const bool form = how == How::WordForm || how == How::ShortForm;
        // After a preposition the declined form is what the rider means to write: it ranks with
        // the name's own words (after them at the same span), so «до Авторынка» is «Авторынок»
        // before «Заправка (около Авторынка)».
        const int rank = form && how == How::WordForm && q.declined ? rankOf(How::WordPrefix) : rankOf(how);
        found.push_back({{dropped, rank, int(span), form, e.stop}, {e.stop, refined(how, span)}});
    };
    for (int at = 0; at < int(m_entries.size()); ++at) {
        const Entry &e = m_entries[size_t(at)];
        if (const auto m = matchStop(e, q, false))
            keep(at, m->how, m->used, m->numbersDropped);
        else if (const auto together = matchJoined(e, q))
            keep(at, *together, q.everyWord, 0);
        else if (q.slipsPossible)
            missed.push_back(at);
    }
    // Slips rank below every other way, so they are only looked for while the list has room.
    if (int(found.size()) < most)
        for (const int at : missed)
            if (const auto m = matchStop(m_entries[size_t(at)], q, true))
                keep(at, m->how, m->used, m->numbersDropped);
    std::sort(found.begin(), found.end(), [](const Ranked &a, const Ranked &b) { return a.order < b.order; });
    QList<Match> out;
    std::vector<bool> listed(size_t(m_names.size()), false);
    for (size_t i = 0; i < found.size() && int(out.size()) < most; ++i) {
        // A stop found by its name and by its name written out is listed once, at its best.
        if (!listed[size_t(found[i].match.stop)]) {
            listed[size_t(found[i].match.stop)] = true;
            out.append(found[i].match);
        }
    }
    return out;
}

std::optional<int> Finder::bestGuess(QStringView typed) const
{
    // Past the longest text a slip is forgiven in, nothing is near enough to guess.
    if (typed.size() > kMaxSlipText)
        return std::nullopt;
    const Query q = queryOf(typed);
    if (q.letters < 2 || q.words.empty() || q.nonsense)
        return std::nullopt;
    std::optional<int> best;
    int bestSlips = kOverBudget;
    for (const Entry &e : m_entries) {
        int total = 0;
        for (const Reading &r : q.words) {
            if (r.optional)
                continue;
            // A slip in every three letters.
            const int looser = int(std::max(r.folded.size(), r.layoutFolded.size()) / 3);
            total += exactWord(e, r, 0) || formOfAnyWord(e, r) ? 0 : fewestSlips(e, r, looser);
            if (total >= kOverBudget)
                break;
        }
        if (total < bestSlips) {
            best = e.stop;
            bestSlips = total;
        }
    }
    return best;
}

bool Finder::offersMatches(QStringView typed) const
{
    const auto shown = std::count_if(typed.begin(), typed.end(), [](QChar c) { return !c.isSpace(); });
    return shown >= 2 && completion(typed) < 0;
}

QList<int> Finder::narrowed(QStringView typed) const
{
    std::vector<bool> kept(size_t(m_names.size()), false);
    for (const Match &m : find(typed, int(m_names.size())))
        kept[size_t(m.stop)] = true;
    const QString text = typed.trimmed().toString();
    QList<int> out;
    for (int i = 0; i < m_names.size(); ++i)
        if (kept[size_t(i)] || (!text.isEmpty() && m_names.at(i).contains(text, Qt::CaseInsensitive)))
            out.append(i);
    return out;
}

}  // namespace stopfinder
