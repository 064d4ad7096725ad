#include "stopfinder.h"
#include "folding.h"
#include "stops.h"

#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <functional>
#include <map>

using stopfinder::Finder;
using stopfinder::How;

Q_DECLARE_METATYPE(How)

class TestStopFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheStopMeant_data();
    void findsTheStopMeant() { expectFirst(); }
    void forgivesSlips_data();
    void forgivesSlips() { expectFirst(); }
    void ordersManyMatches_data();
    void ordersManyMatches();
    void findsNothing_data();
    void findsNothing();
    void keepsAtMostTheNumberAsked();
    void guessesAtALooserReach_data();
    void guessesAtALooserReach();
    void completesAsInlineCompletionDoes_data();
    void completesAsInlineCompletionDoes();
    void schemesMeetAtOneKey_data();
    void schemesMeetAtOneKey();
    void realisticTextsFindTheStopMeant();

private:
    void expectFirst();
    QString nameOf(int stop) const { return stop >= 0 ? names.value(stop) : QString(); }
    QStringList namesOf(const QList<stopfinder::Match> &matches) const;

    stops::Table table;
    QStringList names;
    std::optional<Finder> finder;
};

void TestStopFinder::initTestCase()
{
    names = stops::loadShipped(table);
    QCOMPARE(names.size(), 290);
    finder.emplace(names);
}

QStringList TestStopFinder::namesOf(const QList<stopfinder::Match> &matches) const
{
    QStringList out;
    for (const stopfinder::Match &m : matches)
        out << nameOf(m.stop);
    return out;
}

namespace {

// Rows of a typed text, the name expected first and how it matched.
void addRow(const char *name, const char16_t *typed, const char16_t *first, How how)
{
    QTest::newRow(name) << QString::fromUtf16(typed) << QString::fromUtf16(first) << how;
}

void addColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<How>("how");
}

}  // namespace

void TestStopFinder::findsTheStopMeant_data()
{
    addColumns();
    addRow("whole name", u"Бахметьева", u"Бахметьева", How::WholeName);
    addRow("whole name, other case and spacing", u"  бульвар   ПОБЕДЫ ", u"Бульвар Победы", How::WholeName);
    addRow("whole name, tab", u"бульвар\tпобеды", u"Бульвар Победы", How::WholeName);
    addRow("whole name, no-break space", u"бульвар\u00a0победы", u"Бульвар Победы", How::WholeName);
    addRow("whole name, quotes omitted", u"гостиница брно", u"Гостиница \"БРНО\"", How::WholeName);
    addRow("whole name, slash as nothing", u"жд техникум", u"Ж/Д техникум", How::WholeName);
    addRow("whole name, slash as a break", u"ж д техникум", u"Ж/Д техникум", How::WholeName);
    addRow("whole name, hyphen as nothing", u"югозападный район", u"Юго-западный район", How::WholeName);
    addRow("whole name, number", u"9 января", u"9 Января", How::WholeName);
    addRow("whole name, abbreviation", u"вгу", u"ВГУ", How::WholeName);
    addRow("prefix of the name", u"бахм", u"Бахметьева", How::NamePrefix);
    addRow("prefix of the name, hyphen as a break", u"юго западный р", u"Юго-западный район", How::NamePrefix);
    addRow("two letters", u"жу", u"Жукова", How::NamePrefix);
    addRow("word inside the name", u"Пешестрелецкая", u"Ателье \"Березка\" (Пешестрелецкая)", How::WordPrefix);
    addRow("word beginnings in any order", u"березка пешестр", u"Ателье \"Березка\" (Пешестрелецкая)", How::WordPrefix);
    addRow("words out of order", u"патриотов танк", u"Танк (Проспект Патриотов)", How::WordPrefix);
    addRow("word after a full stop without a space", u"энгельса", u"Ф.Энгельса", How::WordPrefix);
    addRow("abbreviation written out", u"площадь ленина", u"пл. Ленина", How::WordPrefix);
    addRow("inner word of a run-together name", u"опт", u"ХимОптТорг", How::WordPrefix);
    addRow("words typed apart that the name runs together", u"пед институт", u"Пединститут", How::LooseLetters);
    addRow("soft sign dropped", u"бахметева", u"Бахметьева", How::LooseLetters);
    addRow("doubled letter single", u"комисаржевская", u"Комиссаржевская", How::LooseLetters);
    addRow("е for э", u"експоцентр", u"Экспоцентр", How::LooseLetters);
    addRow("other layout", u",f[vtnmtdf", u"Бахметьева", How::OtherLayout);
    addRow("other layout, capitals and quotes", u"Ujcnbybwf @<HYJ@", u"Гостиница \"БРНО\"", How::OtherLayout);
    addRow("other layout of one word", u"fntkmt gtitcnhtktw", u"Ателье \"Березка\" (Пешестрелецкая)", How::OtherLayout);
    addRow("other layout, slash key", u";/l gjkbrkbybrf", u"Ж/Д поликлиника", How::OtherLayout);
    addRow("other layout, the other way", u"ьуекщ", u"ТЦ \"METRO\"", How::OtherLayout);
    addRow("Latin, kh", u"bakhmeteva", u"Бахметьева", How::Latin);
    addRow("Latin, j and h", u"bahmetjeva", u"Бахметьева", How::Latin);
    addRow("Latin, ts", u"tsirk", u"Цирк", How::Latin);
    addRow("Latin, c", u"cirk", u"Цирк", How::Latin);
    addRow("Latin, shch", u"tekstilshchikov", u"Текстильщиков", How::Latin);
    addRow("Latin, ya and y", u"yugo-zapadnyy rynok", u"Юго-западный рынок", How::Latin);
    addRow("Latin, ia and ii", u"Lidii Riabtsevoi", u"Лидии Рябцевой", How::Latin);
    addRow("Latin, x for кс", u"expocentr", u"Экспоцентр", How::Latin);
    addRow("Latin, English c", u"cafe rai", u"Кафе \"Рай\"", How::Latin);
    addRow("Latin, unfinished pair", u"bak", u"Бахметьева", How::Latin);
    addRow("Latin name in Cyrillic", u"метро", u"ТЦ \"METRO\"", How::Latin);
    addRow("mixed in one word, layout switched midway", u"бахмtnmtdf", u"Бахметьева", How::OtherLayout);
    addRow("mixed in one word, Latin ending", u"бахmetjeva", u"Бахметьева", How::Latin);
}

void TestStopFinder::forgivesSlips_data()
{
    addColumns();
    addRow("slip: letter dropped", u"бахмтьева", u"Бахметьева", How::OneSlip);
    addRow("slip: letter added", u"бахметьрева", u"Бахметьева", How::OneSlip);
    addRow("slip: letter replaced", u"бахметьнва", u"Бахметьева", How::OneSlip);
    addRow("slip: neighbours swapped", u"бахмтеьва", u"Бахметьева", How::OneSlip);
    addRow("slip in a word of five", u"грмши", u"Грамши", How::OneSlip);
    addRow("a letter dropped from a word of five", u"взак", u"ВЗСАК", How::OneSlip);
    addRow("slip in a prefix", u"пешеср", u"Ателье \"Березка\" (Пешестрелецкая)", How::OneSlip);
    addRow("two slips in a word of nine", u"пешестрклецкя", u"Ателье \"Березка\" (Пешестрелецкая)", How::TwoSlips);
    addRow("slip in Latin", u"bakhmetvea", u"Бахметьева", How::OneSlip);
    addRow("slip on the other layout", u",f[vnmtdf", u"Бахметьева", How::OneSlip);
}

void TestStopFinder::expectFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(How, how);
    const QList<stopfinder::Match> found = finder->find(typed);
    QVERIFY2(!found.isEmpty(), "nothing found");
    QCOMPARE(nameOf(found.first().stop), first);
    QCOMPARE(found.first().how, how);
}

void TestStopFinder::ordersManyMatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("whole name, then prefix, then word")
        << u"беговая"_qs
        << QStringList{u"Беговая"_qs, u"Беговая (после ост. Геологоразведка)"_qs, u"Магазин \"Провиант\" (Беговая)"_qs};
    QTest::newRow("a word of many names, table order")
        << u"января"_qs << QStringList{u"9 Января"_qs, u"Пятерочка (9 Января)"_qs, u"Торпедо (9 Января)"_qs};
    QTest::newRow("exact words before loose letters") << u"березов"_qs << QStringList{u"Березовая Роща"_qs};
    QTest::newRow("exact before the other layout before slips") << u"ltgj"_qs << QStringList{u"Депо Отрожка"_qs};
    QTest::newRow("every word in another order before some words")
        << u"труда проспект"_qs << QStringList{u"Проспект Труда"_qs, u"Випласт (Проспект Труда)"_qs};
    QTest::newRow("a cut-short word is not written out alone")
        << u"плацдарм"_qs << QStringList{u"Чижовский плацдарм"_qs};
    QTest::newRow("whole name before a slip of a longer one")
        << u"садовод"_qs << QStringList{u"Магазин \"Садовод\""_qs};
}

void TestStopFinder::ordersManyMatches()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QCOMPARE(namesOf(finder->find(typed)), expected);
}

void TestStopFinder::findsNothing_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("no such stop") << u"кукарача"_qs;
    QTest::newRow("one letter") << u"б"_qs;
    QTest::newRow("one Latin letter") << u"b"_qs;
    QTest::newRow("one letter and punctuation") << u"ж/"_qs;
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << u"   "_qs;
    QTest::newRow("a slip in a short word") << u"цмрк"_qs;
    QTest::newRow("one word matches, the other does not") << u"бахметьева кукарача"_qs;
    QTest::newRow("three slips in a word of nine") << u"бхамтеьав"_qs;
}

void TestStopFinder::findsNothing()
{
    QFETCH(QString, typed);
    QCOMPARE(namesOf(finder->find(typed)), QStringList());
}

void TestStopFinder::keepsAtMostTheNumberAsked()
{
    QCOMPARE(finder->find(u"магазин", 4).size(), 4);
    QVERIFY(finder->find(u"магазин").size() == 10);
    QCOMPARE(finder->find(u"магазин", 0).size(), 0);
}

void TestStopFinder::guessesAtALooserReach_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("guess");

    QTest::newRow("three slips in a word of nine") << u"бхамтеьав"_qs << u"Бахметьева"_qs;
    QTest::newRow("two slips in a word of eight") << u"масолвак"_qs << u"Масловка"_qs;
    QTest::newRow("one word far from every name") << u"бахметьева кукарача"_qs << QString();
    QTest::newRow("far from every name") << u"абвгдежзик"_qs << QString();
    QTest::newRow("one letter") << u"б"_qs << QString();
}

void TestStopFinder::guessesAtALooserReach()
{
    QFETCH(QString, typed);
    QFETCH(QString, guess);
    QCOMPARE(nameOf(finder->bestGuess(typed).value_or(-1)), guess);
}

void TestStopFinder::completesAsInlineCompletionDoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");

    QTest::newRow("prefix") << u"Бах"_qs << u"Бахметьева"_qs;
    QTest::newRow("case ignored") << u"бАХ"_qs << u"Бахметьева"_qs;
    QTest::newRow("first in table order") << u"Бег"_qs << u"Беговая"_qs;
    QTest::newRow("one letter completes") << u"б"_qs << u"База (Матросова)"_qs;
    QTest::newRow("an inner word does not") << u"Пешестр"_qs << QString();
    QTest::newRow("the other layout does not") << u",f["_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestStopFinder::completesAsInlineCompletionDoes()
{
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QCOMPARE(nameOf(finder->completion(typed)), completed);
    QCOMPARE(finder->isNamePrefix(typed), !completed.isEmpty());
}

void TestStopFinder::schemesMeetAtOneKey_data()
{
    QTest::addColumn<QString>("cyrillic");
    QTest::addColumn<QString>("latin");

    QTest::newRow("kh, soft sign dropped") << u"бахметьева"_qs << u"bakhmeteva"_qs;
    QTest::newRow("h, soft sign as j") << u"бахметьева"_qs << u"bahmetjeva"_qs;
    QTest::newRow("soft sign as an apostrophe") << u"кольцовская"_qs << u"kol'tsovskaya"_qs;
    QTest::newRow("ts") << u"цирк"_qs << u"tsirk"_qs;
    QTest::newRow("c") << u"цирк"_qs << u"cirk"_qs;
    QTest::newRow("ts of т and с") << u"детская"_qs << u"detskaya"_qs;
    QTest::newRow("shch") << u"училище"_qs << u"uchilishche"_qs;
    QTest::newRow("sch") << u"училище"_qs << u"uchilische"_qs;
    QTest::newRow("zh") << u"жукова"_qs << u"zhukova"_qs;
    QTest::newRow("ya") << u"станция"_qs << u"stantsiya"_qs;
    QTest::newRow("ja") << u"станция"_qs << u"stancija"_qs;
    QTest::newRow("ia") << u"станция"_qs << u"stantsia"_qs;
    QTest::newRow("yu") << u"юности"_qs << u"yunosti"_qs;
    QTest::newRow("ju") << u"юности"_qs << u"junosti"_qs;
    QTest::newRow("iu") << u"юности"_qs << u"iunosti"_qs;
    QTest::newRow("y for й") << u"девицкий"_qs << u"devitskiy"_qs;
    QTest::newRow("j for й") << u"девицкий"_qs << u"devickij"_qs;
    QTest::newRow("i for й") << u"девицкий"_qs << u"devitskii"_qs;
    QTest::newRow("y alone for ий") << u"девицкий"_qs << u"devitsky"_qs;
    QTest::newRow("y for ы") << u"куцыгина"_qs << u"kutsygina"_qs;
    QTest::newRow("i for ы") << u"куцыгина"_qs << u"kucigina"_qs;
    QTest::newRow("e for э") << u"экспоцентр"_qs << u"ekspotsentr"_qs;
    QTest::newRow("x for кс") << u"экспоцентр"_qs << u"expocentr"_qs;
    QTest::newRow("c for к before a consonant") << u"проспект"_qs << u"prospect"_qs;
    QTest::newRow("x for a first х") << u"химзавод"_qs << u"ximzavod"_qs;
    QTest::newRow("w for в") << u"вокзал"_qs << u"wokzal"_qs;
    QTest::newRow("skh") << u"схи"_qs << u"skhi"_qs;
    QTest::newRow("mixed in one word") << u"бахметьева"_qs << u"бахmetjeva"_qs;
}

void TestStopFinder::schemesMeetAtOneKey()
{
    QFETCH(QString, cyrillic);
    QFETCH(QString, latin);
    using namespace stopfinder::folding;
    QCOMPARE(latinKey(folded(latin)), latinKey(folded(cyrillic)));
}

namespace {

// What a rider types, made from the rules of each kind, never from a list of answers.
class Typist
{
public:
    explicit Typist(const QStringList &names) : m_names(names) {}

    QStringList wrongLayout(const QString &name) const { return {onLatinKeys(name)}; }
    QStringList wrongLayoutOfAWord(const QString &name) const;
    QStringList latin(const QString &name) const;
    QStringList slips(const QString &name, int seed) const;
    QStringList twoSlips(const QString &name, int seed) const;
    QStringList latinWithASlip(const QString &name, int seed) const;
    QStringList beginnings(const QString &name) const;
    QStringList innerWord(const QString &name) const;
    QStringList outOfOrder(const QString &name) const;
    QStringList careless(const QString &name) const;

private:
    static QString onLatinKeys(const QString &text);
    static QString transliterate(const QString &text, const std::map<QChar, QString> &scheme);
    QStringList wordsOf(const QString &name) const;
    int namesWithWord(const QString &word) const;
    QString distinctiveWord(const QString &name, bool innerOnly) const;

    QStringList m_names;
};

QString Typist::onLatinKeys(const QString &text)
{
    static const QString cyr = u"йцукенгшщзхъфывапролджэячсмитьбюё.ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ,\""_qs;
    static const QString lat = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`/QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~?@"_qs;
    QString out = text;
    for (QChar &c : out)
        if (const qsizetype at = cyr.indexOf(c); at >= 0)
            c = lat.at(at);
    return out;
}

QString Typist::transliterate(const QString &text, const std::map<QChar, QString> &scheme)
{
    QString out;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        const auto it = scheme.find(lower);
        if (it != scheme.end())
            out += it->second;
        else if (c != u'"')
            out += lower;
    }
    return out;
}

QStringList Typist::latin(const QString &name) const
{
    // Three schemes riders use: the passport one, the English one, the chat one.
    const QString base = u"абвгдезиклмнопрстуф"_qs;
    const QStringList baseLatin = {u"a"_qs, u"b"_qs, u"v"_qs, u"g"_qs, u"d"_qs, u"e"_qs, u"z"_qs,
                                   u"i"_qs, u"k"_qs, u"l"_qs, u"m"_qs, u"n"_qs, u"o"_qs, u"p"_qs,
                                   u"r"_qs, u"s"_qs, u"t"_qs, u"u"_qs, u"f"_qs};
    const auto scheme = [&](std::initializer_list<std::pair<QChar, const char *>> rest) {
        std::map<QChar, QString> s;
        for (qsizetype i = 0; i < base.size(); ++i)
            s[base.at(i)] = baseLatin.at(i);
        for (const auto &[c, l] : rest)
            s[c] = QString::fromLatin1(l);
        return s;
    };
    static const auto passport = scheme({{u'ё', "e"},
                                         {u'ж', "zh"},
                                         {u'й', "i"},
                                         {u'х', "kh"},
                                         {u'ц', "ts"},
                                         {u'ч', "ch"},
                                         {u'ш', "sh"},
                                         {u'щ', "shch"},
                                         {u'ъ', "ie"},
                                         {u'ы', "y"},
                                         {u'ь', ""},
                                         {u'э', "e"},
                                         {u'ю', "iu"},
                                         {u'я', "ia"}});
    static const auto english = scheme({{u'ё', "yo"},
                                        {u'ж', "zh"},
                                        {u'й', "y"},
                                        {u'х', "kh"},
                                        {u'ц', "ts"},
                                        {u'ч', "ch"},
                                        {u'ш', "sh"},
                                        {u'щ', "shch"},
                                        {u'ъ', ""},
                                        {u'ы', "y"},
                                        {u'ь', "'"},
                                        {u'э', "e"},
                                        {u'ю', "yu"},
                                        {u'я', "ya"}});
    static const auto chat = scheme({{u'ё', "e"},
                                     {u'ж', "zh"},
                                     {u'й', "j"},
                                     {u'х', "h"},
                                     {u'ц', "c"},
                                     {u'ч', "ch"},
                                     {u'ш', "sh"},
                                     {u'щ', "sch"},
                                     {u'ъ', ""},
                                     {u'ы', "y"},
                                     {u'ь', ""},
                                     {u'э', "e"},
                                     {u'ю', "ju"},
                                     {u'я', "ja"}});
    return {transliterate(name, passport), transliterate(name, english), transliterate(name, chat)};
}

QStringList Typist::wordsOf(const QString &name) const
{
    QString spaced;
    for (const QChar c : name)
        spaced += c.isLetterOrNumber() ? c.toLower() : QChar(u' ');
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

int Typist::namesWithWord(const QString &word) const
{
    int n = 0;
    for (const QString &name : m_names) {
        const QStringList words = wordsOf(name);
        n += std::any_of(words.begin(), words.end(), [&](const QString &w) { return w.startsWith(word); });
    }
    return n;
}

// The word a rider remembers of a name: the one fewest names share, the longest of those.
QString Typist::distinctiveWord(const QString &name, bool innerOnly) const
{
    const QStringList words = wordsOf(name);
    QString best;
    int bestShared = INT_MAX;
    for (qsizetype i = innerOnly ? 1 : 0; i < words.size(); ++i) {
        const QString &w = words.at(i);
        if (w.size() < 3)
            continue;
        const int shared = namesWithWord(w);
        if (shared < bestShared || (shared == bestShared && w.size() > best.size())) {
            best = w;
            bestShared = shared;
        }
    }
    return best;
}

QStringList Typist::wrongLayoutOfAWord(const QString &name) const
{
    const QString word = distinctiveWord(name, false);
    if (word.isEmpty() || wordsOf(name).size() < 2)
        return {};
    QString typed = name.toLower();
    typed.remove(u'"');
    return {typed.replace(word, onLatinKeys(word))};
}

QStringList Typist::slips(const QString &name, int seed) const
{
    static const QStringList rows = {u"йцукенгшщзхъ"_qs, u"фывапролджэ"_qs, u"ячсмитьбю"_qs};
    const auto neighbour = [](QChar c, QRandomGenerator &random) {
        for (const QString &row : rows)
            if (const qsizetype at = row.indexOf(c); at >= 0) {
                const qsizetype next = at == 0 ? 1 : at == row.size() - 1 ? at - 1 : at + (random.bounded(2) ? 1 : -1);
                return row.at(next);
            }
        return c;
    };
    const QStringList words = wordsOf(name);
    const auto longest = std::max_element(words.cbegin(), words.cend(),
                                          [](const QString &a, const QString &b) { return a.size() < b.size(); });
    const qsizetype target = longest - words.cbegin();
    if (longest->size() < 5)
        return {};
    QRandomGenerator random{quint32(seed)};
    QStringList out;
    for (int kind = 0; kind < 4; ++kind) {
        QString w = *longest;
        const qsizetype at = random.bounded(int(w.size() - 1));
        if (kind == 0)
            w.remove(at, 1);
        else if (kind == 1)
            w.insert(at + 1, neighbour(w.at(at), random));
        else if (kind == 2)
            w[at] = neighbour(w.at(at), random);
        else if (w.at(at) != w.at(at + 1))
            std::swap(w[at], w[at + 1]);
        QStringList typed = words;
        typed[target] = w;
        out << typed.join(u' ');
    }
    return out;
}

// Two slips of the kinds above, apart, in the longest word when it has nine letters or more.
QStringList Typist::twoSlips(const QString &name, int seed) const
{
    const QStringList words = wordsOf(name);
    if (std::none_of(words.begin(), words.end(), [](const QString &w) { return w.size() >= 9; }))
        return {};
    QStringList out;
    for (const QString &once : slips(name, seed))
        out << slips(once, seed + 1).value(seed % 4);
    return out;
}

QStringList Typist::latinWithASlip(const QString &name, int seed) const
{
    QStringList out;
    for (const QString &once : slips(name, seed).mid(seed % 4, 1))
        out << latin(once).value(seed % 3);
    return out;
}

// The first letters of each word, as a rider who types only enough.
QStringList Typist::beginnings(const QString &name) const
{
    QStringList words = wordsOf(name);
    if (words.size() < 2)
        return {};
    for (QString &w : words)
        w.truncate(4);
    return {words.join(u' ')};
}

QStringList Typist::innerWord(const QString &name) const
{
    // A word that other names share ("завод", "Менделеева") means none of them more than
    // another, so only a word of this name alone has a stop meant.
    const QString word = distinctiveWord(name, true);
    return word.isEmpty() || namesWithWord(word) > 1 ? QStringList{} : QStringList{word};
}

QStringList Typist::outOfOrder(const QString &name) const
{
    QStringList words = wordsOf(name);
    if (words.size() < 2)
        return {};
    std::reverse(words.begin(), words.end());
    return {words.join(u' ')};
}

QStringList Typist::careless(const QString &name) const
{
    QString typed;
    for (const QChar c : name.toLower()) {
        if (c == u'ь' || c == u'ъ' || c == u'"' || (!typed.isEmpty() && typed.back() == c))
            continue;
        typed += c == u'э' || c == u'ё' ? QChar(u'е') : c;
    }
    return {typed};
}

}  // namespace

void TestStopFinder::realisticTextsFindTheStopMeant()
{
    const Typist typist(names);
    const std::vector<std::pair<const char *, std::function<QStringList(const QString &, int)>>> kinds = {
        {"whole text on the other layout", [&](const QString &n, int) { return typist.wrongLayout(n); }},
        {"one word on the other layout", [&](const QString &n, int) { return typist.wrongLayoutOfAWord(n); }},
        {"Latin letters, three schemes", [&](const QString &n, int) { return typist.latin(n); }},
        {"one slip in the longest word", [&](const QString &n, int i) { return typist.slips(n, i); }},
        {"two slips in a word of nine or more", [&](const QString &n, int i) { return typist.twoSlips(n, i); }},
        {"Latin letters with a slip", [&](const QString &n, int i) { return typist.latinWithASlip(n, i); }},
        {"the beginnings of the words", [&](const QString &n, int) { return typist.beginnings(n); }},
        {"an inner word", [&](const QString &n, int) { return typist.innerWord(n); }},
        {"the words in reverse order", [&](const QString &n, int) { return typist.outOfOrder(n); }},
        {"careless spelling", [&](const QString &n, int) { return typist.careless(n); }},
    };
    int allFound = 0, allTexts = 0;
    QStringList weak;
    for (const auto &[kind, make] : kinds) {
        int found = 0, texts = 0;
        for (int stop = 0; stop < names.size(); ++stop) {
            for (const QString &typed : make(names.at(stop), stop)) {
                const QList<stopfinder::Match> ranked = finder->find(typed);
                const bool first = !ranked.isEmpty() && ranked.first().stop == stop;
                found += first;
                ++texts;
                if (!first)
                    qInfo().noquote() << "  missed" << kind << ":" << typed << "->"
                                      << (ranked.isEmpty() ? u"nothing"_qs : nameOf(ranked.first().stop))
                                      << "instead of" << names.at(stop);
            }
        }
        qInfo("%-34s %4d of %4d  %5.1f %%", kind, found, texts, 100.0 * found / texts);
        if (found < 0.90 * texts)
            weak << QString::fromLatin1(kind);
        allFound += found;
        allTexts += texts;
    }
    qInfo("%-34s %4d of %4d  %5.1f %%", "all", allFound, allTexts, 100.0 * allFound / allTexts);
    QVERIFY2(weak.isEmpty(), qPrintable(u"under 90 %: "_qs + weak.join(u", ")));
    QVERIFY(allFound >= 0.97 * allTexts);
}

QTEST_GUILESS_MAIN(TestStopFinder)
#include "tst_stopfinder.moc"
