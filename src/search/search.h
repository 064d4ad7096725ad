#pragma once

#include "stops.h"

namespace search {

// Route codes of stop a in slot order; none when a is not a record of the table.
QStringList routesOfStop(const stops::Table &table, int a);
// Every code x of stop a paired with an equal code y of stop b, once per pair,
// in slot order of a, then of b.
QStringList commonRoutes(const stops::Table &table, int a, int b);
// Order of the result list: character by character, by code unit, so the
// same on every locale ("136в" before "2н", "65" before "65 ").
bool routeCodeLess(const QString &x, const QString &y);

}  // namespace search
