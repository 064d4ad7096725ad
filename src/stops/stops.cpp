#include "stops.h"

#include <QResource>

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
qsizetype nameEnd(QStringView line)
{
    const qsizetype bar = line.left(kMaxNameLength).indexOf(kBar);
    if (bar >= 0)
        return bar;
    return qMin(line.size(), qsizetype(kMaxNameLength));
}

// Splits one line; text(from, length) makes the string of that part of the line.
template <typename Text>
ostanovka parseWith(QStringView line, QString *name, Text text)
{
    const qsizetype j = nameEnd(line);
    if (name)
        *name = text(0, j);

    ostanovka stop;
    // One allocation for the record instead of a growth step every few fields.
    stop.filled.reserve(qMin(line.sliced(j).count(kBar) + 1, qsizetype(kMaxSlot)));
    qsizetype fieldStart = j;
    for (qsizetype k = j; k < line.size(); ++k) {
        if (line.at(k) != kBar)
            continue;
        stop.filled.append(text(fieldStart, k - fieldStart));
        ++stop.count;
        fieldStart = k + 1;
        // The record has no room past slot kMaxSlot: the rest of the line is dropped.
        if (stop.count == kMaxSlot)
            return stop;
    }
    stop.filled.append(text(fieldStart, line.size() - fieldStart));
    ++stop.count;
    return stop;
}

// The embedded table, decoded once and never freed: the shipped records refer to its
// characters instead of each holding a copy of its name and codes.
const QString &shippedText()
{
    static const QString *const text = [] {
        // Decoded straight from the resource's bytes, which are not copied first.
        const QResource resource(QStringLiteral(":/stops/stops.txt"));
        return new QString(resource.isValid() ? QString::fromUtf8(resource.uncompressedData()) : QString());
    }();
    return *text;
}

}  // namespace

ostanovka parseLine(const QString &line, QString *name)
{
    return parseWith(line, name, [&line](qsizetype from, qsizetype length) { return line.mid(from, length); });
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
    QStringList lines = shippedText().split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();  // the newline that ends the file starts no stop
    return lines;
}

QStringList loadShipped(Table &table)
{
    // The lines of shippedLines(), walked in place: the newline that ends the text starts no stop.
    table.fill(ostanovka{});
    const QString &text = shippedText();
    QStringList names;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < kMaxStops && lineStart < text.size(); ++i) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QChar *const at = text.constData() + lineStart;
        QString name;
        table[i] = parseWith(QStringView(at, lineEnd - lineStart), &name, [at](qsizetype from, qsizetype length) {
            return QString::fromRawData(at + from, length);
        });
        names.append(name);
        lineStart = lineEnd + 1;
    }
    return names;
}

}  // namespace stops
