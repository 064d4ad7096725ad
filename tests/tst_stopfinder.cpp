/*
 * Checks stopfinder::Finder against the shipped stop table. initTestCase loads the names once into
 * a shared Finder. Most data-driven slots pass rows of typed text to expectFirst, which checks the
 * top-ranked stop and its How tag. Other slots call the folding and phrase helpers directly, or
 * check ranking order, empty results, the result cap, bestGuess, completion, offersMatches and
 * narrowed. The last test builds typed texts from rules in the local Typist class for every
 * shipped name and requires each kind, and all kinds together, to rank the meant stop first often
 * enough.
 */
#include "stopfinder.h"
#include "folding.h"
#include "phrase.h"
#include "slips.h"
#include "stops.h"

#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <functional>
#include <map>

using stopfinder::Finder;
using stopfinder::How;

// Registers How as a metatype so that QTest::addColumn<How> and QFETCH can carry it in data rows;
// without it those templates do not compile.
Q_DECLARE_METATYPE(How)

class TestStopFinder : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before every other slot, so names and finder are filled by the time any test
    // reads them.
    void initTestCase();
    void findsTheStopMeant_data();
    // These three slots and shortFormsBothWays share the typed, first and how columns, so each
    // body just delegates to expectFirst.
    void findsTheStopMeant() { expectFirst(); }
    void forgivesSlips_data();
    void forgivesSlips() { expectFirst(); }
    void findsTheStopInThePhrase_data();
    void findsTheStopInThePhrase() { expectFirst(); }
    void shortFormsBothWays_data();
    void shortFormsBothWays();
    void readsNumberWords_data();
    void readsNumberWords();
    void cutsEndingsAlike_data();
    void cutsEndingsAlike();
    void ordersManyMatches_data();
    void ordersManyMatches();
    void findsNothing_data();
    void findsNothing();
    // Has no data function; it calls find directly with explicit limits.
    void keepsAtMostTheNumberAsked();
    void nonsenseMatchesNothing_data();
    void nonsenseMatchesNothing();
    void guessesAtALooserReach_data();
    void guessesAtALooserReach();
    void completesAsInlineCompletionDoes_data();
    void completesAsInlineCompletionDoes();
    void offersMatchesWhereNoNameBegins_data();
    void offersMatchesWhereNoNameBegins();
    void narrowsToMatchesAndContainment();
    void schemesMeetAtOneKey_data();
    void schemesMeetAtOneKey();
    void realisticTextsFindTheStopMeant();

private:
    // Reads the current row's typed, first and how columns, so it works only inside a slot whose
    // data function called addColumns.
    void expectFirst();
    // A negative stop, such as the -1 that stands for an empty bestGuess, maps to an empty string;
    // an index past the list also gives an empty string through QStringList::value.
    QString nameOf(int stop) const { return stop >= 0 ? names.value(stop) : QString(); }
    // Keeps the ranking order of the matches, so comparisons with it check both which stops were
    // found and their order.
    QStringList namesOf(const QList<stopfinder::Match> &matches) const;

    // Filled by stops::loadShipped in initTestCase; the tests read only the names it returns.
    stops::Table table;
    // The index into this list is the stop number that Match::stop, bestGuess, completion and the
    // Typist seed all use.
    QStringList names;
    // Optional because a Finder can only be built once names are loaded; it is emplaced once and
    // shared by every slot, which dereference it without a check.
    std::optional<Finder> finder;
};

void TestStopFinder::initTestCase()
{
    // The names come back in table order; several rows below expect ties among matches to keep
    // that order.
    names = stops::loadShipped(table);
    // If this comparison fails inside initTestCase, QTest skips the remaining slots, so rows
    // written for this table are never run against a different one.
    QCOMPARE(names.size(), 290);
    // Only the names are passed to the Finder; the tests never hand it the table.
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
    // Values are streamed in the same order as the columns made by addColumns, so the two helpers
    // must change together.
    QTest::newRow(name) << QString::fromUtf16(typed) << QString::fromUtf16(first) << how;
}

// Creates the three columns that expectFirst fetches by name; the names must match the QFETCH
// calls there.
void addColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<How>("how");
}

}  // namespace

// Each row checks only the top match and its How, not the rest of the list; the rows run from
// exact names through prefixes, inner words, loose spelling, the other keyboard layout and Latin
// letters.
void TestStopFinder::findsTheStopMeant_data()
{
    addColumns();
    addRow("whole name", u"Бахметьева", u"Бахметьева", How::WholeName);
    // Case, leading and trailing spaces and runs of spaces are expected not to change a WholeName
    // match.
    addRow("whole name, other case and spacing", u"  бульвар   ПОБЕДЫ ", u"Бульвар Победы", How::WholeName);
    addRow("whole name, tab", u"бульвар\tпобеды", u"Бульвар Победы", How::WholeName);
    addRow("whole name, no-break space", u"бульвар\u00a0победы", u"Бульвар Победы", How::WholeName);
    addRow("whole name, quotes omitted", u"гостиница брно", u"Гостиница \"БРНО\"", How::WholeName);
    // This row and the next expect the slash to count both as nothing and as a word break, with
    // WholeName either way.
    addRow("whole name, slash as nothing", u"жд техникум", u"Ж/Д техникум", How::WholeName);
    addRow("whole name, slash as a break", u"ж д техникум", u"Ж/Д техникум", How::WholeName);
    addRow("whole name, hyphen as nothing", u"югозападный район", u"Юго-западный район", How::WholeName);
    addRow("whole name, number", u"9 января", u"9 Января", How::WholeName);
    addRow("whole name, abbreviation", u"вгу", u"ВГУ", How::WholeName);
    // NamePrefix is expected when the text begins the whole name; WordPrefix is expected when it
    // begins a later word of the name.
    addRow("prefix of the name", u"бахм", u"Бахметьева", How::NamePrefix);
    addRow("prefix of the name, hyphen as a break", u"юго западный р", u"Юго-западный район", How::NamePrefix);
    addRow("two letters", u"жу", u"Жукова", How::NamePrefix);
    addRow("word inside the name", u"Пешестрелецкая", u"Ателье \"Березка\" (Пешестрелецкая)", How::WordPrefix);
    addRow("word beginnings in any order", u"березка пешестр", u"Ателье \"Березка\" (Пешестрелецкая)", How::WordPrefix);
    addRow("words out of order", u"патриотов танк", u"Танк (Проспект Патриотов)", How::WordPrefix);
    addRow("word after a full stop without a space", u"энгельса", u"Ф.Энгельса", How::WordPrefix);
    addRow("abbreviation written out", u"площадь ленина", u"пл. Ленина", How::WordPrefix);
    addRow("inner word of a run-together name", u"опт", u"ХимОптТорг", How::WordPrefix);
    // LooseLetters covers spellings that differ from the name by joined words, a dropped soft
    // sign, a single letter for a doubled one, or е for э.
    addRow("words typed apart that the name runs together", u"пед институт", u"Пединститут", How::LooseLetters);
    addRow("soft sign dropped", u"бахметева", u"Бахметьева", How::LooseLetters);
    addRow("doubled letter single", u"комисаржевская", u"Комиссаржевская", How::LooseLetters);
    addRow("е for э", u"експоцентр", u"Экспоцентр", How::LooseLetters);
    // Latin keys pressed on the Russian layout; the punctuation keys count as well, since they
    // stand for Cyrillic letters.
    addRow("other layout", u",f[vtnmtdf", u"Бахметьева", How::OtherLayout);
    addRow("other layout, capitals and quotes", u"Ujcnbybwf @<HYJ@", u"Гостиница \"БРНО\"", How::OtherLayout);
    addRow("other layout of one word", u"fntkmt gtitcnhtktw", u"Ателье \"Березка\" (Пешестрелецкая)", How::OtherLayout);
    addRow("other layout, slash key", u";/l gjkbrkbybrf", u"Ж/Д поликлиника", How::OtherLayout);
    // The reverse direction: Cyrillic keys typed for a name written in Latin letters.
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
    // A Latin name typed in Cyrillic letters is also expected to report Latin.
    addRow("Latin name in Cyrillic", u"метро", u"ТЦ \"METRO\"", How::Latin);
    // The script can change inside one word; whether the second part counts as the other layout or
    // as Latin sets the expected How.
    addRow("mixed in one word, layout switched midway", u"бахмtnmtdf", u"Бахметьева", How::OtherLayout);
    addRow("mixed in one word, Latin ending", u"бахmetjeva", u"Бахметьева", How::Latin);
}

// OneSlip covers one dropped, added or replaced letter or one pair of swapped neighbours; TwoSlips
// is expected only in a word of nine letters. findsNothing below expects nothing from a slip in a
// four-letter word or from three slips in nine letters.
void TestStopFinder::forgivesSlips_data()
{
    addColumns();
    addRow("slip: letter dropped", u"бахмтьева", u"Бахметьева", How::OneSlip);
    addRow("slip: letter added", u"бахметьрева", u"Бахметьева", How::OneSlip);
    addRow("slip: letter replaced", u"бахметьнва", u"Бахметьева", How::OneSlip);
    addRow("slip: neighbours swapped", u"бахмтеьва", u"Бахметьева", How::OneSlip);
    addRow("slip in a word of five", u"грмши", u"Грамши", How::OneSlip);
    // A dropped letter is forgiven when the name's word has five letters, even though the typed
    // word has only four.
    addRow("a letter dropped from a word of five", u"взак", u"ВЗСАК", How::OneSlip);
    addRow("slip in a prefix", u"пешеср", u"Ателье \"Березка\" (Пешестрелецкая)", How::OneSlip);
    addRow("two slips in a word of nine", u"пешестрклецкя", u"Ателье \"Березка\" (Пешестрелецкая)", How::TwoSlips);
    addRow("slip in Latin", u"bakhmetvea", u"Бахметьева", How::OneSlip);
    // A slip made while on the wrong layout is expected to report OneSlip, not OtherLayout.
    addRow("slip on the other layout", u",f[vnmtdf", u"Бахметьева", How::OneSlip);
}

// Words around the name, such as stop words, house numbers and directions, are dropped, and the
// match still reports WholeName; declined forms report WordForm, except the Latin rows, which
// report Latin.
void TestStopFinder::findsTheStopInThePhrase_data()
{
    addColumns();
    // words around a name
    addRow("«остановка» before", u"остановка Цирк", u"Цирк", How::WholeName);
    addRow("«ост.» before", u"ост. Бахметьева", u"Бахметьева", How::WholeName);
    addRow("«ул.» run into the name", u"ул.Ворошилова", u"Ворошилова", How::WholeName);
    addRow("a house number after", u"Кольцовская 36", u"Кольцовская", How::WholeName);
    addRow("«конечная» after", u"Таврово конечная", u"Таврово", How::WholeName);
    addRow("a direction after", u"Цирк в сторону Шинного завода", u"Цирк", How::WholeName);
    addRow("«в центр» after", u"Театральная в центр", u"Театральная", How::WholeName);
    addRow("«проспект» where the name has none", u"проспект Жукова", u"Жукова", How::WholeName);
    addRow("«проспект» where the name has it", u"проспект труда", u"Проспект Труда", How::WholeName);
    // Here the stop word is part of the name itself, so it must stay in the text for the match to
    // be whole.
    addRow("«ост.» that is part of the name", u"беговая после ост геологоразведка",
           u"Беговая (после ост. Геологоразведка)", How::WholeName);
    // Unlike the house number after a street, a trailing number that the name contains must be
    // kept.
    addRow("a number that is part of the name", u"детская больница 2", u"Детская больница 2", How::WholeName);
    addRow("Latin «ostanovka»", u"ostanovka tsirk", u"Цирк", How::Latin);
    // word forms: a declined word of the name, and the name's word declined
    addRow("genitive of a noun", u"у Цирка", u"Цирк", How::WordForm);
    addRow("genitive of an adjective", u"до Кольцовской", u"Кольцовская", How::WordForm);
    addRow("adjective and noun", u"от Шинного завода", u"Шинный завод", How::WordForm);
    addRow("feminine adjective and noun", u"около Областной больницы", u"Областная больница", How::WordForm);
    addRow("a fleeting vowel", u"до Авторынка", u"Авторынок", How::WordForm);
    addRow("a plural «-ов»", u"у Ближних садов", u"Ближние сады", How::WordForm);
    // The reverse case: the name holds a declined word and the rider types its nominative.
    addRow("the name's declined word in the nominative", u"Лидия Рябцева", u"Лидии Рябцевой", How::WordForm);
    addRow("a hyphenated word declined", u"у Юго-западного рынка", u"Юго-западный рынок", How::WordForm);
    addRow("declined in Latin", u"u tsirka", u"Цирк", How::Latin);
    // Latin: the scholarly schemes' marks, phones' letters, apostrophes
    addRow("ISO 9 ž", u"Žukova", u"Жукова", How::Latin);
    addRow("ISO 9 š", u"Šiškova", u"Шишкова", How::Latin);
    addRow("ISO 9 č and ë", u"Čërnavskij most", u"Чернавский мост", How::Latin);
    addRow("ISO 9 â and prime", u"Kolʹcovskaâ", u"Кольцовская", How::Latin);
    addRow("ISO 9 ŝ", u"Tekstilʹŝikov", u"Текстильщиков", How::Latin);
    addRow("scientific x inside a word", u"krasnyx zor'", u"Красных зорь", How::Latin);
    addRow("phone w for ш", u"Wiwkova", u"Шишкова", How::Latin);
    addRow("phone j for ж", u"jukova", u"Жукова", How::Latin);
    addRow("phone q for я", u"Lidii Rqbcevoj", u"Лидии Рябцевой", How::Latin);
    addRow("apostrophe for ь", u"Hol'zunova", u"Хользунова", How::Latin);
}

// Contractions and full words are expected to meet in both directions, and numbers in digits,
// words, ordinals, Roman numerals and with a number sign; the How each row expects depends on how
// the rest of the text lines up with the name.
void TestStopFinder::shortFormsBothWays_data()
{
    addColumns();
    // contractions typed for a long word of the name
    addRow("пр-т", u"Танк пр-т Патриотов", u"Танк (Проспект Патриотов)", How::WordPrefix);
    addRow("б-р", u"б-р Победы", u"Бульвар Победы", How::ShortForm);
    addRow("пр-д", u"Монтажный пр-д", u"Монтажный проезд", How::ShortForm);
    addRow("р-н", u"Юго-западный р-н", u"Юго-западный район", How::ShortForm);
    addRow("мкр.", u"мкр. Дубрава", u"Микрорайон \"Дубрава\"", How::ShortForm);
    addRow("к/т", u"к/т Спартак", u"Кинотеатр \"Спартак\"", How::ShortForm);
    addRow("з-д", u"з-д Калинина", u"Завод Калинина", How::ShortForm);
    addRow("ин-т", u"ин-т искусств", u"Институт искусств", How::ShortForm);
    addRow("ж/д for «Ж/Д»", u"ж/д поликлиника", u"Ж/Д поликлиника", How::WholeName);
    // long forms typed for a short word of the name
    addRow("Дом культуры for ДК", u"Дом культуры Кирова", u"ДК Кирова", How::WholeName);
    addRow("торговый центр for ТЦ", u"торговый центр Метро", u"ТЦ \"METRO\"", How::Latin);
    addRow("железнодорожный for Ж/Д", u"железнодорожный техникум", u"Ж/Д техникум", How::WholeName);
    addRow("железнодорожная for Ж/Д, declined", u"железнодорожная поликлиника", u"Ж/Д поликлиника", How::WordForm);
    addRow("площадь for пл.", u"площадь Заставы", u"пл. Заставы", How::WordPrefix);
    addRow("имени for им.", u"санаторий имени Горького", u"Санаторий им. Горького", How::WordPrefix);
    addRow("универсам for У-м", u"универсам Молодежный", u"У-м \"Молодежный\"", How::WholeName);
    addRow("театр юного зрителя for ТЮЗ", u"театр юного зрителя", u"ТЮЗ", How::WholeName);
    // numbers as riders write them
    addRow("ordinal ending «-й»", u"15-й квартал", u"15 квартал (ТЦ Московский проспект)", How::NamePrefix);
    addRow("ordinal ending «-го»", u"5-го декабря", u"5 декабря", How::WholeName);
    addRow("ordinal ending where the name has one", u"60-й армии", u"60-й Армии", How::WholeName);
    addRow("anniversary «-летия»", u"ДК 50-летия Октября", u"ДК 50 лет Октября", How::WordPrefix);
    addRow("an ordinal in words", u"пятого декабря", u"5 декабря", How::ShortForm);
    addRow("a number of two words", u"сорок пятой стрелковой дивизии",
           u"Московский проспект (ул. 45 Стрелковой дивизии)", How::WordPrefix);
    addRow("a number of two words, hundreds", u"триста третьей стрелковой дивизии", u"303 стрелковой дивизии",
           How::WholeName);
    addRow("an anniversary in words", u"пятидесятилетия октября", u"ДК 50 лет Октября", How::ShortForm);
    addRow("«номер»", u"больница номер 8", u"Больница 8", How::WholeName);
    addRow("«№» apart", u"больница № 8", u"Больница 8", How::WholeName);
    addRow("1 for I", u"Вокзал Воронеж 1", u"Вокзал Воронеж I", How::WholeName);
    addRow("I for I", u"Вокзал Воронеж I", u"Вокзал Воронеж I", How::WholeName);
    addRow("a number run into the word", u"Воронеж-1", u"Вокзал Воронеж I", How::WordPrefix);
}

void TestStopFinder::shortFormsBothWays()
{
    // Fetches the same columns as the inline slots.
    expectFirst();
}

// Cardinal, ordinal, declined, teen, tens, hundreds and anniversary forms map to their value;
// words that only begin like a number word, and digit strings, give nothing.
void TestStopFinder::readsNumberWords_data()
{
    QTest::addColumn<QString>("word");
    // The test maps an empty result to 0 with value_or, so 0 in a row means no number was read.
    QTest::addColumn<int>("value");  // 0: not a number word

    QTest::newRow("cardinal") << u"пять"_qs << 5;
    QTest::newRow("ordinal, genitive") << u"пятого"_qs << 5;
    QTest::newRow("teen before its unit") << u"пятнадцатый"_qs << 15;
    QTest::newRow("tens, soft sign") << u"шестьдесят"_qs << 60;
    QTest::newRow("tens, ordinal") << u"шестидесятой"_qs << 60;
    QTest::newRow("hundreds") << u"триста"_qs << 300;
    QTest::newRow("ordinal with «ь»") << u"третьей"_qs << 3;
    QTest::newRow("anniversary") << u"двадцатилетия"_qs << 20;
    QTest::newRow("a word that begins like one") << u"пятерочка"_qs << 0;
    QTest::newRow("a name that begins like one") << u"семилукские"_qs << 0;
    QTest::newRow("digits are no word") << u"15"_qs << 0;
}

// Calls phrase::numberWord directly, apart from any Finder.
void TestStopFinder::readsNumberWords()
{
    QFETCH(QString, word);
    QFETCH(int, value);
    QCOMPARE(stopfinder::phrase::numberWord(word).value_or(0), value);
}

// Each row says whether the name's word and a typed form reduce to the same stem.
void TestStopFinder::cutsEndingsAlike_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("alike");

    QTest::newRow("noun, genitive") << u"цирк"_qs << u"цирка"_qs << true;
    QTest::newRow("noun, dative") << u"цирк"_qs << u"цирку"_qs << true;
    QTest::newRow("adjective, feminine genitive") << u"кольцовская"_qs << u"кольцовской"_qs << true;
    QTest::newRow("adjective, masculine genitive") << u"шинный"_qs << u"шинного"_qs << true;
    QTest::newRow("noun in «-ия»") << u"станция"_qs << u"станции"_qs << true;
    QTest::newRow("soft sign") << u"площадь"_qs << u"площади"_qs << true;
    // Both words pass through latinKey before stemming, so the ending rule works on the shared key
    // and covers a Latin form too.
    QTest::newRow("Latin, the same rule") << u"цирк"_qs << u"tsirka"_qs << true;
    QTest::newRow("different words") << u"мира"_qs << u"мирная"_qs << false;
    QTest::newRow("too short to cut") << u"ту"_qs << u"та"_qs << false;
}

// Runs the same chain for both words: folded, then latinKey, then stemOfKey.
void TestStopFinder::cutsEndingsAlike()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, alike);
    using namespace stopfinder;
    const QString a = phrase::stemOfKey(folding::latinKey(folding::folded(name)));
    const QString b = phrase::stemOfKey(folding::latinKey(folding::folded(form)));
    // Requiring a non-empty stem means two words that both reduce to nothing never count as alike.
    QCOMPARE(!a.isEmpty() && a == b, alike);
}

// Shared body of the data-driven slots that use addColumns.
void TestStopFinder::expectFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(How, how);
    const QList<stopfinder::Match> found = finder->find(typed);
    // QVERIFY2 returns from expectFirst on failure, so found.first() below is never read from an
    // empty list.
    QVERIFY2(!found.isEmpty(), "nothing found");
    QCOMPARE(nameOf(found.first().stop), first);
    QCOMPARE(found.first().how, how);
}

// The whole returned list is compared, so an extra, missing or reordered match fails the row.
void TestStopFinder::ordersManyMatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("whole name, then prefix, then word")
        << u"беговая"_qs
        << QStringList{u"Беговая"_qs, u"Беговая (после ост. Геологоразведка)"_qs, u"Магазин \"Провиант\" (Беговая)"_qs};
    // When many names share the typed word equally, the expected order is their order in the
    // table.
    QTest::newRow("a word of many names, table order")
        << u"января"_qs << QStringList{u"9 Января"_qs, u"Пятерочка (9 Января)"_qs, u"Торпедо (9 Января)"_qs};
    QTest::newRow("exact words before loose letters") << u"березов"_qs << QStringList{u"Березовая Роща"_qs};
    // Text on the wrong layout expects a single name; the row title ranks exact matches ahead of
    // the other layout, and that ahead of slips.
    QTest::newRow("exact before the other layout before slips") << u"ltgj"_qs << QStringList{u"Депо Отрожка"_qs};
    QTest::newRow("every word in another order before some words")
        << u"труда проспект"_qs << QStringList{u"Проспект Труда"_qs, u"Випласт (Проспект Труда)"_qs};
    // The plain word is expected to give only the name that holds it, not a name where a
    // contraction would be written out to it.
    QTest::newRow("a cut-short word is not written out alone")
        << u"плацдарм"_qs << QStringList{u"Чижовский плацдарм"_qs};
    QTest::newRow("whole name before a slip of a longer one")
        << u"садовод"_qs << QStringList{u"Магазин \"Садовод\""_qs};
}

// Compares names rather than indices, so a failure prints readable lists.
void TestStopFinder::ordersManyMatches()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QCOMPARE(namesOf(finder->find(typed)), expected);
}

// Each row must yield an empty list: nonsense, text too short, blanks, a slip in a short word, a
// text where one word matches nothing, and too many slips.
void TestStopFinder::findsNothing_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("no such stop") << u"кукарача"_qs;
    QTest::newRow("one letter") << u"б"_qs;
    QTest::newRow("one Latin letter") << u"b"_qs;
    QTest::newRow("one letter and punctuation") << u"ж/"_qs;
    // A null QString, which find must accept as well as an empty one.
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << u"   "_qs;
    QTest::newRow("a slip in a short word") << u"цмрк"_qs;
    // One matching word is not enough: every typed word has to match, or nothing is returned.
    QTest::newRow("one word matches, the other does not") << u"бахметьева кукарача"_qs;
    QTest::newRow("three slips in a word of nine") << u"бхамтеьав"_qs;
}

void TestStopFinder::findsNothing()
{
    QFETCH(QString, typed);
    QCOMPARE(namesOf(finder->find(typed)), QStringList());
}

// The second argument caps the number of matches. Called without it, find is expected to return
// exactly 10 here, so the default cap is reached for this word; a cap of 0 gives an empty list.
void TestStopFinder::keepsAtMostTheNumberAsked()
{
    QCOMPARE(finder->find(u"магазин", 4).size(), 4);
    QVERIFY(finder->find(u"магазин").size() == 10);
    QCOMPARE(finder->find(u"магазин", 0).size(), 0);
}

// Each row must give nothing from both find and the looser bestGuess.
void TestStopFinder::nonsenseMatchesNothing_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("a run of one letter") << u"ааааааа"_qs;
    QTest::newRow("a run of a vowel that begins names") << u"оооооо"_qs;
    QTest::newRow("hard signs") << u"ъъъъ"_qs;
    QTest::newRow("soft and hard signs in words") << u"ъъ ьь"_qs;
    QTest::newRow("one letter spaced") << u"ё ё ё ё"_qs;
    QTest::newRow("one Latin letter over and over") << u"zzzzzz"_qs;
    QTest::newRow("signs only") << u"!!!!"_qs;
    QTest::newRow("only words riders add") << u"остановка у"_qs;
    QTest::newRow("a direction alone") << u"в сторону центра"_qs;
    // A real name beside a junk word is still rejected, as in findsNothing.
    QTest::newRow("a name beside a run of one letter") << u"Цирк ааааа"_qs;
}

void TestStopFinder::nonsenseMatchesNothing()
{
    QFETCH(QString, typed);
    QCOMPARE(namesOf(finder->find(typed)), QStringList());
    // value_or(-1) turns an empty guess into -1, which nameOf maps to an empty string, the value
    // compared here.
    QCOMPARE(nameOf(finder->bestGuess(typed).value_or(-1)), QString());
}

// bestGuess reaches further than find: three slips in nine letters are expected to give a guess,
// while find returns nothing for the same text. Text far from every name still gives no guess.
void TestStopFinder::guessesAtALooserReach_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("guess");

    QTest::newRow("three slips in a word of nine") << u"бхамтеьав"_qs << u"Бахметьева"_qs;
    QTest::newRow("two slips in a word of eight") << u"масолвак"_qs << u"Масловка"_qs;
    QTest::newRow("one word far from every name") << u"бахметьева кукарача"_qs << QString();
    QTest::newRow("far from every name") << u"абвгдежзик"_qs << QString();
    QTest::newRow("one letter") << u"б"_qs << QString();
    // Words riders add are dropped before guessing, just as find drops them.
    QTest::newRow("a guess past the words riders add") << u"остановка масолвак"_qs << u"Масловка"_qs;
    // The repeated text is nine characters, so kMaxSlipText / 9 + 1 copies give more than
    // kMaxSlipText characters; with a limit of 100, that is 12 copies and 108 characters, past the
    // length where a guess is tried.
    QTest::newRow("past the longest text a slip is forgiven in")
        << u"масолвак "_qs.repeated(stopfinder::kMaxSlipText / 9 + 1) << QString();
}

// An empty expected guess matches only an empty bestGuess, through nameOf(-1).
void TestStopFinder::guessesAtALooserReach()
{
    QFETCH(QString, typed);
    QFETCH(QString, guess);
    QCOMPARE(nameOf(finder->bestGuess(typed).value_or(-1)), guess);
}

// A completion must begin the whole name, ignoring case, and goes to the first such name in table
// order. One letter completes, though find rejects one letter; inner words and the other layout
// never complete.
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
    // completion returns a stop index; nameOf maps whatever index is returned to its name for the
    // comparison.
    QCOMPARE(nameOf(finder->completion(typed)), completed);
    // isNamePrefix must agree with completion: true exactly when some name begins with the text.
    QCOMPARE(finder->isNamePrefix(typed), !completed.isEmpty());
}

// offersMatches is expected to be true when no name begins with the text, including nonsense, so
// that a list can appear and report that nothing matched. It is false when a prefix completes
// instead, for a single character, and for blanks.
void TestStopFinder::offersMatchesWhereNoNameBegins_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("offered");

    QTest::newRow("a word inside a name") << u"пешестр"_qs << true;
    QTest::newRow("nonsense: the list says so") << u"ъъъъ"_qs << true;
    QTest::newRow("signs only: the list says so") << u"!!"_qs << true;
    QTest::newRow("a prefix completes instead") << u"Бах"_qs << false;
    QTest::newRow("one character") << u"щ"_qs << false;
    QTest::newRow("spaces") << u"   "_qs << false;
}

void TestStopFinder::offersMatchesWhereNoNameBegins()
{
    QFETCH(QString, typed);
    QFETCH(bool, offered);
    QCOMPARE(finder->offersMatches(typed), offered);
}

void TestStopFinder::narrowsToMatchesAndContainment()
{
    // A Finder can be built from any list of names; narrowed returns indices into that list.
    const Finder route({u"Цирк"_qs, u"Кольцовская"_qs, u"Плехановская"_qs, u"Шинный завод"_qs});
    // A declined form still narrows to its name, as it does in find.
    QCOMPARE(route.narrowed(u"у Цирка"), QList<int>{0});
    QCOMPARE(route.narrowed(u"ш"), QList<int>{3});            // one letter: the names that hold it
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(route.narrowed(u"овская"), (QList<int>{1, 2}));  // held inside words, in the names' order
    // Nonsense narrows to an empty list rather than to every name.
    QCOMPARE(route.narrowed(u"ъъъъ"), QList<int>{});
}

// Each row pairs a Cyrillic word with a Latin spelling that latinKey must fold to the same key as
// the Cyrillic.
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
    // A word that switches script partway must still give the same key.
    QTest::newRow("mixed in one word") << u"бахметьева"_qs << u"бахmetjeva"_qs;
}

void TestStopFinder::schemesMeetAtOneKey()
{
    QFETCH(QString, cyrillic);
    QFETCH(QString, latin);
    using namespace stopfinder::folding;
    // Compares only the keys, so this checks the folding alone without any Finder.
    QCOMPARE(latinKey(folded(latin)), latinKey(folded(cyrillic)));
}

namespace {

// What a rider types, made from the rules of each kind, never from a list of answers.
class Typist
{
public:
    // The names are kept only so that namesWithWord can count how many of them share a word.
    explicit Typist(const QStringList &names) : m_names(names) {}

    // Returns a single text: the whole name pushed through onLatinKeys.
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

// Each character found in cyr is replaced by the character at the same index in lat, so the two
// strings must stay equal in length and aligned. Characters missing from cyr, such as digits,
// spaces and Latin letters, pass through unchanged.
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

// Each character is lowercased and looked up in the scheme. A mapping to an empty string drops the
// letter; double quotes are dropped; any other unmapped character, such as a space, digit or
// bracket, is kept in lowercase.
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

// Builds three maps that share the base letters and differ in the rest, then spells the name once
// with each.
QStringList Typist::latin(const QString &name) const
{
    // Three schemes riders use: the passport one, the English one, the chat one.
    const QString base = u"абвгдезиклмнопрстуф"_qs;
    // Aligned by index with base, so both must have the same length (19 here).
    const QStringList baseLatin = {u"a"_qs, u"b"_qs, u"v"_qs, u"g"_qs, u"d"_qs, u"e"_qs, u"z"_qs,
                                   u"i"_qs, u"k"_qs, u"l"_qs, u"m"_qs, u"n"_qs, u"o"_qs, u"p"_qs,
                                   u"r"_qs, u"s"_qs, u"t"_qs, u"u"_qs, u"f"_qs};
    // Fills the base letters first and then applies the per-scheme letters, which would override a
    // base letter given again.
    const auto scheme = [&](std::initializer_list<std::pair<QChar, const char *>> rest) {
        std::map<QChar, QString> s;
        for (qsizetype i = 0; i < base.size(); ++i)
            s[base.at(i)] = baseLatin.at(i);
        for (const auto &[c, l] : rest)
            s[c] = QString::fromLatin1(l);
        return s;
    };
    // Static, so each scheme is built on the first call and reused; the lambda reads base and
    // baseLatin only while building.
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
    // The order is passport, English, chat; latinWithASlip picks one of these three by seed % 3.
    return {transliterate(name, passport), transliterate(name, english), transliterate(name, chat)};
}

// Lowercases the name and treats every character that is not a letter or digit as a break, so a
// slash splits a word in two and quotes and parentheses vanish.
QStringList Typist::wordsOf(const QString &name) const
{
    QString spaced;
    for (const QChar c : name)
        spaced += c.isLetterOrNumber() ? c.toLower() : QChar(u' ');
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

// Counts names that have at least one word beginning with the given text, which is a prefix test,
// not equality; each name adds at most one.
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
    // Words shorter than three letters are skipped, and innerOnly skips the first word. A word
    // always shares at least its own name, so the least count is at least 1. An empty result means
    // no word qualified.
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

// Only for names of two or more words. Every occurrence of the chosen word in the lowercased,
// unquoted name is replaced by its onLatinKeys form, and the rest of the name stays as typed.
QStringList Typist::wrongLayoutOfAWord(const QString &name) const
{
    const QString word = distinctiveWord(name, false);
    if (word.isEmpty() || wordsOf(name).size() < 2)
        return {};
    QString typed = name.toLower();
    typed.remove(u'"');
    return {typed.replace(word, onLatinKeys(word))};
}

// Gives four texts, in order: a letter dropped, a neighbouring key inserted, a letter replaced by
// a neighbouring key, and two neighbours swapped. Each changes only the longest word, and only
// when that word has five letters or more. The seeded generator makes every run repeatable.
QStringList Typist::slips(const QString &name, int seed) const
{
    static const QStringList rows = {u"йцукенгшщзхъ"_qs, u"фывапролджэ"_qs, u"ячсмитьбю"_qs};
    // Finds the key's row and returns a neighbour on that row, the only one at either end and a
    // random side otherwise. A character on no row comes back unchanged, so the insertion kind
    // then doubles it and the replacement kind leaves the word as it was.
    const auto neighbour = [](QChar c, QRandomGenerator &random) {
        for (const QString &row : rows)
            if (const qsizetype at = row.indexOf(c); at >= 0) {
                const qsizetype next = at == 0 ? 1 : at == row.size() - 1 ? at - 1 : at + (random.bounded(2) ? 1 : -1);
                return row.at(next);
            }
        return c;
    };
    const QStringList words = wordsOf(name);
    // max_element keeps the first of several equally long words.
    const auto longest = std::max_element(words.cbegin(), words.cend(),
                                          [](const QString &a, const QString &b) { return a.size() < b.size(); });
    const qsizetype target = longest - words.cbegin();
    if (longest->size() < 5)
        return {};
    QRandomGenerator random{quint32(seed)};
    QStringList out;
    for (int kind = 0; kind < 4; ++kind) {
        QString w = *longest;
        // bounded gives a value in [0, size - 2], so at + 1 is always a valid index for the
        // insertion and the swap; for a ten-letter word, at runs from 0 to 8.
        const qsizetype at = random.bounded(int(w.size() - 1));
        if (kind == 0)
            w.remove(at, 1);
        else if (kind == 1)
            w.insert(at + 1, neighbour(w.at(at), random));
        else if (kind == 2)
            w[at] = neighbour(w.at(at), random);
        else if (w.at(at) != w.at(at + 1))
            std::swap(w[at], w[at + 1]);
        // The other words stay in wordsOf form, lowercased, with punctuation gone, and are joined
        // by single spaces.
        QStringList typed = words;
        typed[target] = w;
        out << typed.join(u' ');
    }
    return out;
}

// Two slips of the kinds above, apart, in the longest word when it has nine letters or more.
QStringList Typist::twoSlips(const QString &name, int seed) const
{
    // The check is on any word, and slips changes the longest, so the slipped word has at least
    // nine letters. Each of the four slipped texts gets a second slip from a new seed, and seed %
    // 4 chooses its kind.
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
    // mid(seed % 4, 1) takes one of the four slipped texts, or none when slips gives nothing. seed
    // % 3 then picks the Latin scheme: for stop 5, the inserted-key slip in the chat scheme.
    for (const QString &once : slips(name, seed).mid(seed % 4, 1))
        out << latin(once).value(seed % 3);
    return out;
}

// The first letters of each word, as a rider who types only enough.
QStringList Typist::beginnings(const QString &name) const
{
    // Each word is cut to four letters, and names of a single word give nothing.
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
    // Passing innerOnly means the first word is never chosen.
    return word.isEmpty() || namesWithWord(word) > 1 ? QStringList{} : QStringList{word};
}

QStringList Typist::outOfOrder(const QString &name) const
{
    // Names of a single word give nothing, since reversing them would change nothing.
    QStringList words = wordsOf(name);
    if (words.size() < 2)
        return {};
    std::reverse(words.begin(), words.end());
    return {words.join(u' ')};
}

// Drops soft and hard signs and quotes, turns э and ё into е, and skips any character equal to the
// last one kept, so a doubled letter such as сс is typed once and runs of spaces collapse.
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

// For every kind, each stop's name and index produce zero or more texts, and a text counts only
// when that stop ranks first. Misses are printed, a kind under 90 % is reported as weak, and the
// total must reach 97 %.
void TestStopFinder::realisticTextsFindTheStopMeant()
{
    const Typist typist(names);
    // Every maker takes the name and the stop index; kinds without randomness ignore the index.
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
            // The stop index serves as the seed, so every run makes the same texts.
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
        // A kind is weak if fewer than 90 % of its texts put the meant stop first; the tally lines
        // above are printed either way.
        if (found < 0.90 * texts)
            weak << QString::fromLatin1(kind);
        allFound += found;
        allTexts += texts;
    }
    qInfo("%-34s %4d of %4d  %5.1f %%", "all", allFound, allTexts, 100.0 * allFound / allTexts);
    // QVERIFY2 returns when any kind is weak, so the overall 97 % check below runs only when every
    // kind passed.
    QVERIFY2(weak.isEmpty(), qPrintable(u"under 90 %: "_qs + weak.join(u", ")));
    QVERIFY(allFound >= 0.97 * allTexts);
}

// Builds main with a QCoreApplication and no GUI; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestStopFinder)
#include "tst_stopfinder.moc"
