/*
 * Reads the embedded tab-separated table of route descriptions and looks descriptions up by exact
 * code. Also builds a route page address by writing a code's Cyrillic letters in Latin.
 */
#include "routeinfo.h"

#include <QResource>

#include <algorithm>

namespace routeinfo {

QList<Entry> parseTable(const QString &text)
{
    QList<Entry> table;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            continue;
        // Only the first TAB splits, so a description may hold more tabs; a CR before the LF stays
        // at the end of the description.
        table.append({line.left(tab), line.mid(tab + 1)});
    }
    return table;
}

const QList<Entry> &shippedTable()
{
    // Parsed once, on the first call, and kept; a missing resource gives an empty table, so every
    // lookup then finds nothing.
    static const QList<Entry> table = [] {
        const QResource resource(QStringLiteral(":/routeinfo/routes.txt"));
        return resource.isValid() ? parseTable(QString::fromUtf8(resource.uncompressedData())) : QList<Entry>{};
    }();
    return table;
}

std::optional<QString> lookup(const QList<Entry> &table, const QString &code)
{
    // With duplicate keys, the first in table order wins.
    for (const Entry &entry : table) {
        if (entry.key == code)
            return entry.description;
    }
    return std::nullopt;
}

std::optional<QString> lookup(const QString &code)
{
    return lookup(shippedTable(), code);
}

QString routePageAddress(const QString &siteBase, const QString &code)
{
    return siteBase + QStringLiteral("/list/") + translit(code);
}

}  // namespace routeinfo

QString translit(const QString &code)
{
    static const struct {
        QChar cyrillic;
        const char *latin;
    } letters[] = {
        {u'а', "a"}, {u'б', "b"}, {u'в', "v"}, {u'д', "d"}, {u'к', "k"},
        {u'м', "m"}, {u'н', "n"}, {u'с', "s"}, {u'т', "t"}, {u'ш', "sh"},
    };
    QString latin;
    // The two extra characters leave room for two-letter Latin replacements.
    latin.reserve(code.size() + 2);
    for (const QChar c : code) {
        // Only the listed lowercase letters map, so "136в" becomes "136v".
        const auto *hit = std::find_if(std::begin(letters), std::end(letters),
                                       [c](const auto &l) { return l.cyrillic == c; });
        if (hit != std::end(letters))
            latin += QLatin1String(hit->latin);
        else
            latin += c;
    }
    return latin;
}
