#include "routestops.h"

#include "search.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace routeinfo {

namespace {

// Adds stop to a list filled in table order, unless the stop's record named the route already.
void addOnce(QList<int> &list, int stop)
{
    if (list.isEmpty() || list.constLast() != stop)
        list.append(stop);
}

}  // namespace

RouteStops stopsOfRoute(const stops::Table &table, const QString &code)
{
    RouteStops route{code, {}};
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[i].codes().contains(code))
            route.stops.append(i);
    }
    return route;
}

QList<RouteStops> stopsOfEveryRoute(const stops::Table &table)
{
    QList<RouteStops> all;
    QHash<QString, qsizetype> position;  // code -> its entry in all
    for (int i = 0; i < int(table.size()); ++i) {
        const ostanovka &stop = table[i];
        // Slots 2..count are the codes; walked in place rather than through a copied list.
        for (int k = 2; k <= stop.count; ++k) {
            const QString &code = stop.filled.at(k - 1);
            auto at = position.constFind(code);
            if (at == position.constEnd()) {
                at = position.insert(code, all.size());
                all.append({code, {}});
            }
            addOnce(all[*at].stops, i);
        }
    }
    std::sort(all.begin(), all.end(),
              [](const RouteStops &x, const RouteStops &y) { return search::routeCodeLess(x.code, y.code); });
    return all;
}

QStringList routeCodes(const stops::Table &table)
{
    QSet<QString> seen;
    QStringList codes;
    for (const ostanovka &stop : table) {
        for (const QString &code : stop.codes()) {
            if (!seen.contains(code)) {
                seen.insert(code);
                codes.append(code);
            }
        }
    }
    std::sort(codes.begin(), codes.end(), search::routeCodeLess);
    return codes;
}

}  // namespace routeinfo
