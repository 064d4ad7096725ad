#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace routeinfo {

struct Entry {
    QString key;
    QString description;
};

// Parses "key<TAB>description" lines; lines without a TAB are skipped.
QList<Entry> parseTable(const QString &text);
// The route description table embedded in the program, in table order.
const QList<Entry> &shippedTable();
// Description whose key equals code exactly (every character counts).
std::optional<QString> lookup(const QList<Entry> &table, const QString &code);
std::optional<QString> lookup(const QString &code);

}  // namespace routeinfo

// Writes the Cyrillic letters of a route code in Latin letters; all else passes through.
QString translit(const QString &code);

namespace routeinfo {
// Route list address (site base + "/list/") followed by translit(code).
QString routePageAddress(const QString &siteBase, const QString &code);
}  // namespace routeinfo
