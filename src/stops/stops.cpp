#include "stops.h"

#include <QFile>

QString ostanovka::slot(int k) const
{
    if (k < 1 || k > count)
        return {};
    return filled.at(k - 1);
}

QStringList ostanovka::codes() const
{
    return count < 2 ? QStringList{} : filled.mid(1, count - 1);
}

namespace stops {

namespace {

constexpr QChar kBar = u'|';

// Position (from 0) where the name ends: the first bar within the first
// kMaxNameLength characters, or the length bound when there is none.
qsizetype nameEnd(const QString &line)
{
    const qsizetype bar = line.left(kMaxNameLength).indexOf(kBar);
    if (bar >= 0)
        return bar;
    return qMin(line.size(), qsizetype(kMaxNameLength));
}

}  // namespace

ostanovka parseLine(const QString &line, QString *name)
{
    const qsizetype j = nameEnd(line);
    if (name)
        *name = line.left(j);

    ostanovka stop;
    qsizetype fieldStart = j;
    for (qsizetype k = j; k < line.size(); ++k) {
        if (line.at(k) != kBar)
            continue;
        stop.filled.append(line.mid(fieldStart, k - fieldStart));
        ++stop.count;
        fieldStart = k + 1;
        // The record has no room past slot kMaxSlot: the rest of the line is dropped.
        if (stop.count == kMaxSlot)
            return stop;
    }
    stop.filled.append(line.mid(fieldStart));
    ++stop.count;
    return stop;
}

QStringList load(const QStringList &lines, Table &table)
{
    table.fill(ostanovka{});
    QStringList names;
    const qsizetype n = qMin(lines.size(), qsizetype(kMaxStops));
    names.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        QString name;
        table[i] = parseLine(lines.at(i), &name);
        names.append(name);
    }
    return names;
}

QStringList shippedLines()
{
    QFile file(QStringLiteral(":/stops/stops.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();  // the newline that ends the file starts no stop
    return lines;
}

}  // namespace stops
