#pragma once

#include <QString>
#include <QStringList>

#include <array>

// One stop's record. Slot 0 is never written; slot 1 is the text between the
// name and the first bar; slots 2..count are the route codes in line order.
// Only the filled slots are stored, so an empty record costs almost nothing.
struct ostanovka {
    int count = 0;
    QStringList filled;  // filled[k - 1] is slot k, for k in 1..count

    // Text of slot k, or the empty text for a slot that was never written.
    QString slot(int k) const;
    // Route codes of the stop: slots 2..count, none when count < 2.
    QStringList codes() const;
};

namespace stops {

inline constexpr int kMaxStops = 513;       // records in ostanovki
inline constexpr int kMaxSlot = 512;        // highest slot number of a record
inline constexpr int kMaxNameLength = 512;  // a name ends at the 512th character at the latest

using Table = std::array<ostanovka, kMaxStops>;

// Parses one table line into its stop name and record; fields past slot 512 are dropped.
ostanovka parseLine(const QString &line, QString *name);
// Fills table from lines (records past the last line reset); returns the names.
// Lines past kMaxStops are ignored.
QStringList load(const QStringList &lines, Table &table);
// Lines of the stop table embedded in the program.
QStringList shippedLines();
// The same as load(shippedLines(), table), faster: the names and codes share the embedded text.
QStringList loadShipped(Table &table);

}  // namespace stops
