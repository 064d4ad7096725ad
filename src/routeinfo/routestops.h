#pragma once

#include "stops.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace routeinfo {

// The stops one route calls at, as positions in the stop table (the indices of ostanovki and of
// the stop boxes), each once and in the table's order. The table does not know the order of the
// stops along a route, so this list is never the route's course. stops.size() is how many.
struct RouteStops {
    QString code;
    QList<int> stops;
};

// Stops of the route whose code equals code exactly (every character counts: "65 " is not "65");
// an empty list for a code no stop has.
RouteStops stopsOfRoute(const stops::Table &table, const QString &code);
// The stops of every route that some stop has, in one pass, ordered as routeCodes(table).
QList<RouteStops> stopsOfEveryRoute(const stops::Table &table);
// Every route code the table's stops have, each once, in the result list's order.
QStringList routeCodes(const stops::Table &table);

}  // namespace routeinfo
