#pragma once

// The INI text rules, the same for a file of bytes and one of UTF-16 units: where a section and
// a key are, how a value reads as a number, and how a value is set with the rest left as it was.

#include "encoding.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace settings::ini {

// A value text as a 32-bit integer: blanks trimmed, at most 2047 characters, optional sign, decimal or hex after "$",
// "x", "X", "0x", "0X".
std::optional<qint32> parseInt(QStringView value);
// Value of key in the first section named section (ASCII case ignored); none when missing or not an integer.
std::optional<qint32> valueIn(const Document &doc, const QString &section, const QString &key);
// Sets the keys in section in the given order: a key's value in place, a missing key after the
// section's last line, a missing section at the end; new lines take the file's first line ending.
void setValues(Document &doc, const QString &section, const QList<std::pair<QString, qint32>> &values);
// Whether the text could be a whole write of this program: it ends with a line end (each write ends
// the file with one, or as the old file ended, and a new file with the last key's line) and holds no
// NUL (what a write cut short by a crash reads as). A write cut at a line end keeps every line it has.
bool endsWhole(const Document &doc);

}  // namespace settings::ini
