#pragma once

#include <QString>
#include <QStringView>

// The letter rules the stop finder compares by. Every function works on characters,
// whatever the script; none of them keeps punctuation or spaces unless it says so.
namespace stopfinder::folding {

// Lower case, «ё» as «е».
QChar foldChar(QChar c);
// Letters and digits of text, folded; punctuation, quotes and spaces dropped.
QString folded(QStringView text);
// A folded word with «э» as «е» and «ь», «ъ» dropped: what slips are counted on.
QString lean(QStringView foldedWord);
// The lean word with doubled letters single:
// what a hurried rider's spelling and the name's still share.
QString skeleton(QStringView foldedWord);
// A folded word, Cyrillic or Latin or both, as a sound key in Latin letters that most
// transliteration schemes reach alike («Бахметьева», "bakhmeteva" and "bahmetjeva"
// all give "bahmeteva").
QString latinKey(QStringView foldedWord);
// The same key with doubled letters kept: what slips in Latin letters are counted on.
QString latinLeanKey(QStringView foldedWord);
// The key of a Latin word cut short where its last letter may begin a letter pair ("k" of
// "kh") or a glide ("i" of "ia"), as that pair would key; empty for any other last letter.
QString latinKeyOfUnfinished(QStringView foldedWord);
// The key of a Latin word with every "c" outside "ch" read as "k" ("cafe" for «кафе»);
// empty when the word has no such "c".
QString latinKeyWithHardC(QStringView foldedWord);
// Text typed on the Latin (QWERTY) layout read as the keys of the Russian (ЙЦУКЕН) one;
// characters off those keys stay as they are.
QString latinKeysAsCyrillic(QStringView text);
// The reverse: Cyrillic letters read as the Latin keys they sit on.
QString cyrillicKeysAsLatin(QStringView text);
bool isLatinLetter(QChar c);
bool isCyrillicLetter(QChar c);

}  // namespace stopfinder::folding
