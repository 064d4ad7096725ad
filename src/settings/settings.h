#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace settings {

// Thrown by writeIntegers; what() is "Unable to write to " and the file's native path, in UTF-8.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest settings file read or replaced, far above any real one: a larger file reads as no
// file and is never replaced (writing throws WriteError), so reading and writing stay within memory.
inline constexpr qsizetype kMaxFileSize = 32 * 1024 * 1024;

struct Document;

// The file at path read once, for the lookup of several keys. Never throws: a file that is missing,
// not a regular file, too large or cannot be read (memory included) gives no values.
class Snapshot
{
public:
    explicit Snapshot(const QString &path) noexcept;
    // Value of key in the first section named section (ASCII case ignored), none when missing or not an integer.
    std::optional<qint32> integer(const QString &section, const QString &key) const noexcept;
    // False when a file was there but could not be read (held open by another program, no access,
    // not a regular file, too large): what the program then writes must not replace it.
    bool readable() const noexcept { return m_readable; }

private:
    std::shared_ptr<const Document> m_doc;
    bool m_readable = true;
};

// Reads a value text as a 32-bit integer: spaces trimmed, at most 2047 characters, optional sign, decimal or hex after
// "$", "x", "X", "0x", "0X".
std::optional<qint32> parseInt(const QString &value);
// Value of key in the first section named section (ASCII case ignored), or defaultValue when missing or not an integer.
// Anything but a regular file at path (a pipe, a device, a folder, a link another user planted in a shared folder)
// reads as no file, and is never opened to wait.
qint32 readInteger(const QString &path, const QString &section, const QString &key, qint32 defaultValue);
// Sets the keys in section in the given order, keeping the rest of the file, its encoding, owner and mode, and
// replaces the file atomically and durably (through a symbolic link, its target); throws WriteError, also when
// the path is anything but a regular file or the file is larger than kMaxFileSize, which then stays as it was.
void writeIntegers(const QString &path, const QString &section, const QList<std::pair<QString, qint32>> &values);
// The error writeIntegers throws for path, for a caller that may not write it either.
WriteError unableToWrite(const QString &path);
// "options.ini" beside the running executable (an installed build: in the per-user configuration folder,
// made where missing unless makeFolder is false, for a caller that must write nothing).
QString optionsPath(bool makeFolder = true);

}  // namespace settings
