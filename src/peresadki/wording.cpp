/*
 * Picks the Russian plural form a number asks for and joins the number to the matching form of a
 * noun, with "в" before the row noun.
 */
#include "wording.h"

namespace wording {

int formOf(int n)
{
    const int tens = n % 100, units = n % 10;
    // 11–14 come before the units: for 112 the units are 2, but the tens 12 give form 2.
    if (tens >= 11 && tens <= 14)
        return 2;
    if (units == 1)
        return 0;
    return units >= 2 && units <= 4 ? 1 : 2;
}

QString noun(int n, Noun noun)
{
    // The rows follow the order of Noun, since the enum's value picks the row.
    static const char *const forms[][3] = {
        {"вариант", "варианта", "вариантов"},
        {"маршрут", "маршрута", "маршрутов"},
        {"остановка", "остановки", "остановок"},
        {"строке", "строках", "строках"},
    };
    return QString::fromUtf8(forms[int(noun)][formOf(n)]);
}

QString counted(int n, Noun noun)
{
    const QString text = QString::number(n) + u' ' + wording::noun(n, noun);
    return noun == Noun::InRows ? QStringLiteral("в ") + text : text;
}

}  // namespace wording
