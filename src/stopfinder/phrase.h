#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// The rider's phrase around a name: the words riders add, the forms a word takes in a
// sentence, short and long forms, numbers written as words. The finder reads a typed text
// through these before it compares it with the names.
namespace stopfinder::phrase {

// Letters of the ISO 9 and scientific schemes (ž, š, č, ŝ, â, û, è …) as the plain Latin
// letters other schemes write for them; primes and apostrophes (for «ь», «ъ») dropped.
QString plainLatin(QStringView token);
bool hasMarkedLatin(QStringView token);

// A typed token cut where digits meet letters («Автобаза10», «Воронеж1»), the letters after a
// number dropped when they only make it an ordinal («15-й», «5-го», «50-летия»).
QStringList splitNumbers(QStringView token);
// Whether letters after a number only make it an ordinal or an anniversary.
bool isOrdinalEnding(QStringView letters);

// Whether a folded word is one riders put around a name: «остановка», «ост», «ул», «проспект»,
// «конечная», prepositions, «номер». Such a word counts only where the name has it.
bool isFiller(QStringView foldedWord);
// Whether a folded word is a preposition («у», «до», «около» …): the words after it name the
// stop in another of their forms.
bool isPreposition(QStringView foldedWord);
// Whether the words after this one tell where the rider is going, not the stop: «в сторону …».
bool beginsDirection(QStringView foldedWord);

// The long form of a folded contraction («прт» of «пр-т» → «проспект», «кт» of «к/т» →
// «кинотеатр»), empty for any other word.
QString longForm(QStringView foldedWord);
// A name's words (folded) with a short form written out («дк» → «дом культуры», «тц» →
// «торговый центр», «ж», «д» → «железнодорожный», «i» → «1»): every other reading of the name.
std::vector<QStringList> expansions(const QStringList &foldedWords);

// The value of a number word in any of its forms («пятого», «двадцатилетия», «сорок»), or nothing.
std::optional<int> numberWord(QStringView foldedWord);
// Whether a number word of value a may be followed by one of value b in one number («сорок пятой»).
bool numberGoesOn(int a, int b);

// A word's sound key with its ending cut: what the forms of a noun or adjective share
// («tsirk» of «Цирк», «Цирка», «tsirka»). Empty when too little would be left.
QString stemOfKey(QStringView key);
// The stem of a name's word with a fleeting vowel dropped («авторынок» → «авторынк» for
// «Авторынка»), empty when the word has none.
QString fleetingStem(QStringView key);
// The stem with a plural «-ов», «-ев» cut too («садов», «патриотов» → «сад», «патриот»), empty
// when it has none.
QString pluralStem(QStringView key);

}  // namespace stopfinder::phrase
