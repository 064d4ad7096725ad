#include "folding.h"

#include <array>
#include <string_view>

namespace stopfinder::folding {

namespace {

// The two layouts key by key: the Latin character and the Cyrillic one on the same key,
// unshifted and shifted.
constexpr char16_t kLatinKeys[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~/?@#$^&";
constexpr char16_t kCyrillicKeys[] = u"йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ.,\"№;:?";
static_assert(std::size(kLatinKeys) == std::size(kCyrillicKeys));

// Sound keys of а…я, in alphabet order: the glides of «я», «ю» are the "i" that the
// glide rule later drops before a vowel, as it drops the "y"/"j"/"i" of "ya", "ja", "ia".
constexpr std::array<const char16_t *, 32> kCyrillicSounds = {
    u"a", u"b", u"v", u"g", u"d", u"e", u"zh", u"z",  u"i",  u"i",  u"k", u"l", u"m", u"n", u"o",  u"p",
    u"r", u"s", u"t", u"u", u"f", u"h", u"ts", u"ch", u"sh", u"sh", u"",  u"i", u"",  u"e", u"iu", u"ia"};

QString mapKeys(QStringView text, const char16_t *from, const char16_t *to)
{
    QString out(text.toString());
    const std::u16string_view keys(from);
    for (QChar &c : out) {
        const auto at = keys.find(c.unicode());
        if (at != std::u16string_view::npos)
            c = QChar(to[at]);
    }
    return out;
}

bool isVowelKey(QChar c)
{
    return c == u'a' || c == u'e' || c == u'o' || c == u'u';
}

bool nextAre(QStringView word, qsizetype at, QStringView what)
{
    return word.sliced(qMin(at, word.size())).startsWith(what);
}

qsizetype put(QString &out, QStringView key, qsizetype took)
{
    out.append(key);
    return took;
}

// Appends the key of the Latin letter at word[i]; returns how many letters it took.
qsizetype appendLatinSound(QStringView word, qsizetype i, QString &out)
{
    const QChar c = word.at(i);
    switch (c.unicode()) {
    case u's':
        if (nextAre(word, i + 1, u"hch"))
            return put(out, u"sh", 4);
        if (nextAre(word, i + 1, u"ch"))
            return put(out, u"sh", 3);
        break;
    case u'c':
        if (nextAre(word, i + 1, u"h"))
            return put(out, u"c", 1);  // the "h" follows as itself: "ch"
        // Before a consonant "c" is the English "k" ("prospect"); elsewhere the «ц» of "cirk",
        // and before "k" too: "devickij" is «девицкий».
        if (i + 1 < word.size() && isLatinLetter(word.at(i + 1)) && !QStringView(u"aeiouyk").contains(word.at(i + 1)))
            return put(out, u"k", 1);
        return put(out, u"ts", 1);
    case u'k':
        if (nextAre(word, i + 1, u"h"))
            return put(out, u"h", 2);
        break;
    case u't':
        if (nextAre(word, i + 1, u"ch"))
            return 1;
        break;
    case u'p':
        if (nextAre(word, i + 1, u"h"))
            return put(out, u"f", 2);
        break;
    case u'x':
        // No Russian word begins with «кс»: a first "x" is «х».
        return put(out, i == 0 ? u"h" : u"ks", 1);
    case u'w':
        return put(out, u"v", 1);
    case u'q':
        return put(out, u"k", 1);
    case u'y':
    case u'j':
        return put(out, u"i", 1);
    default:
        break;
    }
    out.append(c);
    return 1;
}

// Doubled keys single (unless kept for counting slips), then the glide "i" before a vowel
// dropped, then doubles again: «станция» and "stantsiya", "stancija", "stantsia" meet at "stantsa".
QString settleKey(const QString &raw, bool keepDoubles)
{
    const auto doubled = [keepDoubles](const QString &out, QChar c) {
        return !keepDoubles && !out.isEmpty() && out.back() == c;
    };
    QString single;
    single.reserve(raw.size());
    for (const QChar c : raw)
        if (!doubled(single, c))
            single.append(c);
    QString out;
    out.reserve(single.size());
    for (qsizetype i = 0; i < single.size(); ++i) {
        const QChar c = single.at(i);
        if (c == u'i' && i + 1 < single.size() && isVowelKey(single.at(i + 1)))
            continue;
        if (!doubled(out, c))
            out.append(c);
    }
    return out;
}

QString rawKey(QStringView foldedWord)
{
    QString raw;
    raw.reserve(foldedWord.size() * 2);
    for (qsizetype i = 0; i < foldedWord.size();) {
        const QChar c = foldedWord.at(i);
        if (c >= u'а' && c <= u'я') {
            raw.append(QStringView(kCyrillicSounds[c.unicode() - u'а']));
            ++i;
        } else if (isLatinLetter(c)) {
            i += appendLatinSound(foldedWord, i, raw);
        } else {
            raw.append(c);
            ++i;
        }
    }
    return raw;
}

}  // namespace

bool isLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isCyrillicLetter(QChar c)
{
    return (c >= u'\u0410' && c <= u'\u044f') || c == u'ё' || c == u'Ё';
}

QChar foldChar(QChar c)
{
    const QChar lower = c.toLower();
    return lower == u'ё' ? QChar(u'е') : lower;
}

QString folded(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out.append(foldChar(c));
    return out;
}

QString lean(QStringView foldedWord)
{
    QString out;
    out.reserve(foldedWord.size());
    for (const QChar c : foldedWord)
        if (c != u'ь' && c != u'ъ')
            out.append(c == u'э' ? QChar(u'е') : c);
    return out;
}

QString skeleton(QStringView foldedWord)
{
    QString out;
    out.reserve(foldedWord.size());
    for (const QChar c : lean(foldedWord))
        if (out.isEmpty() || out.back() != c)
            out.append(c);
    return out;
}

QString latinKey(QStringView foldedWord)
{
    return settleKey(rawKey(foldedWord), false);
}

QString latinLeanKey(QStringView foldedWord)
{
    return settleKey(rawKey(foldedWord), true);
}

QString latinKeyOfUnfinished(QStringView foldedWord)
{
    if (foldedWord.size() < 2)
        return {};
    switch (foldedWord.back().unicode()) {
    case u'k':
    case u'c':
    case u'p':
        return latinKey(foldedWord.toString() + u'h');  // "bak" on its way to "bakh"
    case u'i':
    case u'y':
    case u'j':
        return latinKey(foldedWord.chopped(1));  // "stantsi" on its way to "stantsiya"
    default:
        return {};
    }
}

QString latinKeyWithHardC(QStringView foldedWord)
{
    QString hard = foldedWord.toString();
    bool changed = false;
    for (qsizetype i = 0; i < hard.size(); ++i) {
        if (hard[i] == u'c' && (i + 1 == hard.size() || hard[i + 1] != u'h')) {
            hard[i] = u'k';
            changed = true;
        }
    }
    return changed ? latinKey(hard) : QString();
}

QString latinKeysAsCyrillic(QStringView text)
{
    return mapKeys(text, kLatinKeys, kCyrillicKeys);
}

QString cyrillicKeysAsLatin(QStringView text)
{
    return mapKeys(text, kCyrillicKeys, kLatinKeys);
}

}  // namespace stopfinder::folding
