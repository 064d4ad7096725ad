/*
 * Reads the route codes of stops by record index, and orders codes by plain code-unit comparison.
 */
#include "search.h"

namespace search {

QStringList routesOfStop(const stops::Table &table, int a)
{
    if (a < 0 || a >= int(table.size()))
        return {};
    return table[a].codes();
}

QStringList commonRoutes(const stops::Table &table, int a, int b)
{
    const QStringList first = routesOfStop(table, a);
    const QStringList second = routesOfStop(table, b);
    QStringList common;
    // Duplicates are kept: a code that stop a has twice and stop b once appears twice.
    for (const QString &x : first) {
        for (const QString &y : second) {
            if (x == y)
                common.append(x);
        }
    }
    return common;
}

bool routeCodeLess(const QString &x, const QString &y)
{
    return QString::compare(x, y, Qt::CaseSensitive) < 0;
}

}  // namespace search
