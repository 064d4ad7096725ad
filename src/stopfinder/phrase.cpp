/*
 * Turns the tokens and words of a typed stop name into comparable parts: marked Latin letters of
 * scholarly transliteration become plain letter pairs, digit runs are split from letters with
 * ordinal endings dropped, and filler words, prepositions, abbreviations and Russian number words
 * are recognised. The last group cuts case endings off sound keys, so that oblique, fleeting-vowel
 * and plural forms of a name can meet one stem. All shared state is constant tables, built once
 * and only read.
 */
#include "phrase.h"

#include <algorithm>
#include <array>
#include <utility>

namespace stopfinder::phrase {

namespace {

// The marked letters of the scholarly schemes and the plain letters the others write for them.
constexpr std::array<std::pair<char16_t, const char16_t *>, 40> kMarked = {{
    {u'ž', u"zh"},   {u'Ž', u"Zh"}, {u'š', u"sh"}, {u'Š', u"Sh"}, {u'č', u"ch"}, {u'Č', u"Ch"}, {u'ŝ', u"shch"},
    {u'Ŝ', u"Shch"}, {u'ĉ', u"ch"}, {u'â', u"ja"}, {u'Â', u"Ja"}, {u'û', u"ju"}, {u'Û', u"Ju"}, {u'ë', u"e"},
    {u'Ë', u"E"},    {u'è', u"e"},  {u'È', u"E"},  {u'é', u"e"},  {u'ė', u"e"},  {u'ê', u"e"},  {u'ě', u"e"},
    {u'í', u"i"},    {u'ì', u"i"},  {u'ï', u"i"},  {u'ĭ', u"j"},  {u'ǐ', u"j"},  {u'ý', u"y"},  {u'ú', u"u"},
    {u'ŭ', u"u"},    {u'ü', u"u"},  {u'á', u"a"},  {u'à', u"a"},  {u'ó', u"o"},  {u'ò', u"o"},  {u'ç', u"c"},
    {u'ʹ', u""},     {u'ʺ', u""},   {u'ʼ', u""},   {u'ʻ', u""},   {u'ˮ', u""},
}};

// Linear scan of the 40 pairs; null means an unmarked character, while the prime and apostrophe
// marks give an empty, non-null string, so callers drop them.
const char16_t *plainOf(QChar c)
{
    for (const auto &[marked, plain] : kMarked)
        if (c == QChar(marked))
            return plain;
    return nullptr;
}

// An empty word is not a digit word.
bool isDigitWord(QStringView word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// «15-й», «5-го», «50-летия».
bool isOrdinalEnding(QStringView letters)
{
    // Matches the whole letter run exactly, after lower-casing and «ё» as «е», so "ОГО" and «ого»
    // match but «ого-то» does not; Latin ordinal endings are listed alongside the Cyrillic ones.
    static const QStringList endings = {
        u"й"_qs,     u"я"_qs,  u"е"_qs,   u"ю"_qs,   u"м"_qs,       u"х"_qs,      u"го"_qs,     u"ого"_qs,
        u"его"_qs,   u"му"_qs, u"ому"_qs, u"ый"_qs,  u"ий"_qs,      u"ой"_qs,     u"ая"_qs,     u"ое"_qs,
        u"ые"_qs,    u"ых"_qs, u"ым"_qs,  u"ом"_qs,  u"ми"_qs,      u"ыми"_qs,    u"летия"_qs,  u"летие"_qs,
        u"летию"_qs, u"ти"_qs, u"ух"_qs,  u"ех"_qs,  u"летнего"_qs, u"летний"_qs, u"летней"_qs, u"y"_qs,
        u"j"_qs,     u"i"_qs,  u"go"_qs,  u"ogo"_qs, u"ya"_qs,      u"ja"_qs,     u"aya"_qs,    u"oy"_qs,
        u"oj"_qs,    u"iy"_qs, u"ij"_qs};
    return endings.contains(letters.toString().toLower().replace(u'ё', u'е'));
}

namespace {

// Unlike the folding key rules, 'i' counts as a vowel here, so the ending rule also strips a final
// "i".
bool isVowelKey(QChar c)
{
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

// A number's stem and its value; numberWord reads the table in order and takes the first stem
// whose remainder is a number ending.
struct NumberStem {
    const char16_t *stem;
    int value;
};

// Longest first, so «пятнадцат» is read before «пят».
constexpr NumberStem kNumberStems[] = {
    {u"одиннадцат", 11},  {u"двенадцат", 12},  {u"тринадцат", 13},   {u"четырнадцат", 14}, {u"пятнадцат", 15},
    {u"шестнадцат", 16},  {u"семнадцат", 17},  {u"восемнадцат", 18}, {u"девятнадцат", 19}, {u"восемьдесят", 80},
    {u"восьмидесят", 80}, {u"шестьдесят", 60}, {u"шестидесят", 60},  {u"семьдесят", 70},   {u"семидесят", 70},
    {u"пятьдесят", 50},   {u"пятидесят", 50},  {u"четырехсот", 400}, {u"четыреста", 400},  {u"девяност", 90},
    {u"двадцат", 20},     {u"тридцат", 30},    {u"сороков", 40},     {u"двухсот", 200},    {u"трехсот", 300},
    {u"пятисот", 500},    {u"пятьсот", 500},   {u"четверт", 4},      {u"тысяч", 1000},     {u"двест", 200},
    {u"трист", 300},      {u"сорок", 40},      {u"восем", 8},        {u"восьм", 8},        {u"девят", 9},
    {u"десят", 10},       {u"седьм", 7},       {u"четыр", 4},        {u"один", 1},         {u"перв", 1},
    {u"втор", 2},         {u"трет", 3},        {u"шест", 6},         {u"одн", 1},          {u"два", 2},
    {u"две", 2},          {u"двух", 2},        {u"три", 3},          {u"трех", 3},         {u"пят", 5},
    {u"сем", 7},          {u"сто", 100},       {u"сот", 100},
};

// What may follow a number's stem in one of its forms.
bool isNumberEnding(QStringView rest)
{
    // The empty ending lets a bare stem count, such as «два», «сто» or «сорок».
    static const QStringList endings = {
        u""_qs,    u"ь"_qs,    u"и"_qs,    u"ью"_qs,  u"ый"_qs,  u"ой"_qs,  u"ий"_qs,  u"ая"_qs,  u"ое"_qs,  u"ые"_qs,
        u"ого"_qs, u"ому"_qs,  u"ым"_qs,   u"ом"_qs,  u"ую"_qs,  u"ых"_qs,  u"ыми"_qs, u"ей"_qs,  u"ья"_qs,  u"ье"_qs,
        u"ьи"_qs,  u"ьего"_qs, u"ьему"_qs, u"ьей"_qs, u"ьим"_qs, u"ьих"_qs, u"его"_qs, u"ему"_qs, u"ем"_qs,  u"им"_qs,
        u"их"_qs,  u"ими"_qs,  u"а"_qs,    u"у"_qs,   u"е"_qs,   u"я"_qs,   u"ю"_qs,   u"ах"_qs,  u"ами"_qs, u"ью"_qs};
    return endings.contains(rest.toString());
}

}  // namespace

// Also true for tokens whose only marks are the primes and apostrophes that plainLatin drops.
bool hasMarkedLatin(QStringView token)
{
    return std::any_of(token.begin(), token.end(), [](QChar c) { return plainOf(c) != nullptr; });
}

// The extra room is for marks that grow into pairs: "Žukova" becomes "Zhukova", and "ŝ" alone
// becomes four letters.
QString plainLatin(QStringView token)
{
    QString out;
    out.reserve(token.size() + 4);
    for (const QChar c : token) {
        if (const char16_t *plain = plainOf(c))
            out.append(QStringView(plain));
        else
            out.append(c);
    }
    return out;
}

// Traced on «15-й»: the pieces are "15-" and «й»; «й» follows a digit piece and is an ordinal
// ending, so the result is just "15-". "5a" stays as "5" and "a".
QStringList splitNumbers(QStringView token)
{
    QStringList pieces;
    QString piece;
    int kind = 0;  // of the piece's letters or digits so far: 1 digits, 2 letters, 0 none yet
    for (const QChar c : token) {
        const int here = c.isDigit() ? 1 : c.isLetter() ? 2 : 0;
        // A split needs both kinds known and different, so a hyphen or dot stays on the end of the
        // piece before it.
        if (here != 0 && kind != 0 && here != kind) {
            pieces.append(piece);
            piece.clear();
        }
        if (here != 0)
            kind = here;
        piece.append(c);
    }
    pieces.append(piece);
    // A token of one kind, or an empty one, comes back whole; the ending check only applies to a
    // letter piece cut from a number.
    if (pieces.size() == 1)
        return pieces;
    QStringList out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString letters;
        for (const QChar c : pieces.at(i))
            if (c.isLetter())
                letters.append(c);
        // Only the first character of the previous piece is tested for being a digit.
        const bool afterNumber = i > 0 && pieces.at(i - 1).front().isDigit();
        if (afterNumber && !letters.isEmpty() && isOrdinalEnding(letters))
            continue;
        out.append(pieces.at(i));
    }
    return out;
}

// Exact match on the folded word. Every word isPreposition accepts is also a filler, and «после»
// is a filler only.
bool isFiller(QStringView foldedWord)
{
    static const QStringList fillers = {
        // the stop itself, the street and the avenue
        u"остановка"_qs, u"остановки"_qs, u"остановке"_qs, u"остановку"_qs, u"остановкой"_qs, u"ост"_qs, u"улица"_qs,
        u"улицы"_qs, u"улице"_qs, u"улицу"_qs, u"ул"_qs, u"проспект"_qs, u"проспекта"_qs, u"проспекте"_qs, u"пр"_qs,
        u"прт"_qs, u"пркт"_qs, u"просп"_qs, u"дом"_qs, u"д"_qs, u"номер"_qs, u"ном"_qs, u"город"_qs, u"г"_qs, u"им"_qs,
        u"имени"_qs,
        // the end of the line, the way
        u"конечная"_qs, u"конечной"_qs, u"конечную"_qs, u"конечка"_qs, u"сторону"_qs, u"стороны"_qs, u"направлении"_qs,
        u"направлению"_qs, u"центр"_qs, u"центра"_qs, u"центру"_qs,
        // prepositions
        u"у"_qs, u"возле"_qs, u"напротив"_qs, u"до"_qs, u"от"_qs, u"около"_qs, u"рядом"_qs, u"с"_qs, u"со"_qs, u"в"_qs,
        u"во"_qs, u"на"_qs, u"к"_qs, u"ко"_qs, u"из"_qs, u"по"_qs, u"за"_qs, u"перед"_qs, u"после"_qs, u"при"_qs,
        u"через"_qs};
    return fillers.contains(foldedWord.toString());
}

bool isPreposition(QStringView foldedWord)
{
    static const QStringList prepositions = {u"у"_qs,     u"возле"_qs, u"напротив"_qs, u"до"_qs,  u"от"_qs,
                                             u"около"_qs, u"рядом"_qs, u"с"_qs,        u"со"_qs,  u"в"_qs,
                                             u"во"_qs,    u"на"_qs,    u"к"_qs,        u"ко"_qs,  u"из"_qs,
                                             u"по"_qs,    u"за"_qs,    u"перед"_qs,    u"при"_qs, u"через"_qs};
    return prepositions.contains(foldedWord.toString());
}

// All three words are also fillers; they mark where a "towards …" part of the phrase starts.
bool beginsDirection(QStringView foldedWord)
{
    return foldedWord == u"сторону" || foldedWord == u"направлении" || foldedWord == u"направлению";
}

// One word to one word, exact match; an empty string means there is no long form.
QString longForm(QStringView foldedWord)
{
    static const std::pair<const char16_t *, const char16_t *> table[] = {
        {u"прт", u"проспект"},       {u"пркт", u"проспект"},   {u"пр", u"проспект"},  {u"бр", u"бульвар"},
        {u"бул", u"бульвар"},        {u"прд", u"проезд"},      {u"пер", u"переулок"}, {u"рн", u"район"},
        {u"мкр", u"микрорайон"},     {u"мкрн", u"микрорайон"}, {u"кт", u"кинотеатр"}, {u"зд", u"завод"},
        {u"инт", u"институт"},       {u"унт", u"университет"}, {u"пл", u"площадь"},   {u"им", u"имени"},
        {u"ул", u"улица"},           {u"ост", u"остановка"},   {u"ст", u"станция"},   {u"бца", u"больница"},
        {u"жд", u"железнодорожный"}, {u"пос", u"поселок"},     {u"пам", u"памятник"},
    };
    for (const auto &[shortForm, longer] : table)
        if (foldedWord == QStringView(shortForm))
            return QString::fromUtf16(longer);
    return {};
}

// Greedy from left to right, and the first table row that matches at a position wins, so ["ж",
// "д", "вокзал"] becomes ["железнодорожный", "вокзал"]. Every lone «в» or «ф» is expanded too.
std::vector<QStringList> expansions(const QStringList &foldedWords)
{
    static const std::vector<std::pair<QStringList, QStringList>> table = {
        {{u"дк"_qs}, {u"дом"_qs, u"культуры"_qs}},
        {{u"тц"_qs}, {u"торговый"_qs, u"центр"_qs}},
        {{u"ж"_qs, u"д"_qs}, {u"железнодорожный"_qs}},
        {{u"у"_qs, u"м"_qs}, {u"универсам"_qs}},
        {{u"тюз"_qs}, {u"театр"_qs, u"юного"_qs, u"зрителя"_qs}},
        {{u"бсмп"_qs}, {u"больница"_qs, u"скорой"_qs, u"помощи"_qs}},
        {{u"схи"_qs}, {u"сельскохозяйственный"_qs, u"институт"_qs}},
        {{u"ф"_qs}, {u"фридриха"_qs}},
        {{u"в"_qs}, {u"владимира"_qs}},
        {{u"i"_qs}, {u"1"_qs}},
        {{u"ii"_qs}, {u"2"_qs}},
    };
    QStringList out;
    bool changed = false;
    // Whether the row's words occur in order starting at word i, without running past the end.
    const auto at = [&](qsizetype i, const QStringList &words) {
        if (i + words.size() > foldedWords.size())
            return false;
        for (qsizetype k = 0; k < words.size(); ++k)
            if (foldedWords.at(i + k) != words.at(k))
                return false;
        return true;
    };
    for (qsizetype i = 0; i < foldedWords.size();) {
        bool replaced = false;
        for (const auto &[shortForm, longer] : table) {
            if (at(i, shortForm)) {
                out += longer;
                i += shortForm.size();
                replaced = changed = true;
                break;
            }
        }
        if (!replaced)
            out.append(foldedWords.at(i++));
    }
    // At most one rewritten phrase: empty when no row matched anywhere.
    return changed ? std::vector<QStringList>{out} : std::vector<QStringList>{};
}

// «двадцатилетия» loses «летия», leaving «двадцати»; «двадцат» then leaves «и», a number ending,
// so the result is 20. Only one years suffix is cut, and only when something is left in front of
// it.
std::optional<int> numberWord(QStringView foldedWord)
{
    QStringView word = foldedWord;
    // «двадцатилетия», «пятидесятилетия»: the number's years, as «20 лет» would be written.
    for (const QStringView years : {u"летия", u"летие", u"летию", u"летнего", u"летний", u"летней"}) {
        if (word.size() > years.size() && word.endsWith(years)) {
            word.chop(years.size());
            break;
        }
    }
    // Digits such as the "20" of "20летия" are not a number word; an empty result says so.
    if (isDigitWord(word))
        return std::nullopt;
    for (const NumberStem &n : kNumberStems) {
        const QStringView stem(n.stem);
        if (word.startsWith(stem) && isNumberEnding(word.sliced(stem.size())))
            return n.value;
    }
    return std::nullopt;
}

// Whether b can be the next part of a compound number after a: a round ten from 20 to 90 takes a
// unit (20, 5 gives true; 15, 3 gives false), a round hundred takes anything below 100, and a
// round thousand anything below 1000 (1000, 900 gives true).
bool numberGoesOn(int a, int b)
{
    return (a >= 20 && a < 100 && a % 10 == 0 && b < 10) || (a >= 100 && a % 100 == 0 && b < 100)
           || (a >= 1000 && a % 1000 == 0 && b < 1000);
}

// The ending rule: of a sound key, cut the longest of the case endings below (each as the key
// writes it: «ого», «его» as "ogo", "ego"; «ой», «ей» as "oi", "ei"; «ам», «ях» …), then every
// vowel left at its end. What remains must keep three letters.
QString stemOfKey(QStringView key)
{
    // Keys of under three letters, or with any digit or other non-letter, have no stem.
    if (key.size() < 3 || !std::all_of(key.begin(), key.end(), [](QChar c) { return c.isLetter(); }))
        return {};
    static constexpr const char16_t *endings[] = {u"ogo", u"ego", u"omu", u"emu", u"ami", u"imi", u"oi", u"ei",
                                                  u"ih",  u"ah",  u"am",  u"om",  u"em",  u"im",  u"ui"};
    QStringView stem = key;
    // Only one ending is cut, the first in list order that fits, so the three-letter endings are
    // tried first.
    for (const char16_t *ending : endings) {
        const QStringView e(ending);
        // The ending is cut only if three letters stay in front of it: "bolshoi" becomes "bolsh",
        // but "moi" keeps "oi".
        if (stem.size() - e.size() >= 3 && stem.endsWith(e)) {
            stem.chop(e.size());
            break;
        }
    }
    // "lenina" matches no ending and loses its final 'a', giving "lenin".
    while (stem.size() > 3 && isVowelKey(stem.back()))
        stem.chop(1);
    // A stem that is down to three letters and still ends in a vowel is rejected as empty.
    return stem.size() >= 3 && !isVowelKey(stem.back()) ? stem.toString() : QString();
}

QString fleetingStem(QStringView key)
{
    const QString stem = stemOfKey(key);
    // "gorodok" and "gorodka" both become "gorodk", since the oblique form loses its 'a' to the
    // vowel rule. Likewise "dvorets" and "dvortsa" meet at "dvorts".
    if (stem.size() >= 5 && (stem.endsWith(u"ok") || stem.endsWith(u"ek")))
        return stem.left(stem.size() - 2) + u'k';
    if (stem.size() >= 6 && stem.endsWith(u"ets"))
        return stem.left(stem.size() - 3) + QStringLiteral("ts");
    return {};
}

QString pluralStem(QStringView key)
{
    const QString stem = stemOfKey(key);
    // "sadov" gives "sad", the stem other case forms reach; the five-letter minimum keeps short
    // stems such as "lev" whole.
    if (stem.size() >= 5 && (stem.endsWith(u"ov") || stem.endsWith(u"ev")))
        return stem.left(stem.size() - 2);
    return {};
}

}  // namespace stopfinder::phrase
