#pragma once

// The disk rules both platform files follow (settingsfile.cpp); only the system calls differ.
// Unix paths are the file system's own bytes, Windows paths Qt strings with '/' between names.

#include "settingsfile.h"

#include <QByteArrayView>
#include <QStringView>

#include <functional>

namespace settings::file {

// The folder a path names a file in: "." for a bare name, "/" for a file at the root.
QByteArray folderOf(const QByteArray &path);
// The last name of a path.
QByteArray nameOf(const QByteArray &path);
QString nameOf(const QString &path);
// The path of name in the same folder as path.
QByteArray besideOf(const QByteArray &path, const QByteArray &name);
QString besideOf(const QString &path, const QString &name);

// A fresh temporary name beside a file named base: "options.ini.AbcDef", the name, a dot and six
// random ASCII letters, the form this writer and the one before it gave their temporary files.
QByteArray tempName(const QByteArray &base);
QString tempName(const QString &base);
// Whether name is of that form for base (letters of base in any case where cs says so).
bool isTempName(QByteArrayView name, QByteArrayView base);
bool isTempName(QStringView name, QStringView base, Qt::CaseSensitivity cs);

// Reads at most count bytes into buffer: how many, 0 at the end, negative on failure.
using ReadSome = std::function<qsizetype(char *buffer, qsizetype count)>;
// Writes at most count bytes: how many; 0 or less is a failure.
using WriteSome = std::function<qsizetype(const char *data, qsizetype count)>;

// An open regular file of the given size read whole, to limit bytes at most: a file larger than
// that, or one that grows past it while read, is TooLarge whatever its size said before.
Contents readBounded(qint64 size, qsizetype limit, const ReadSome &readSome);
// Every piece written, in order; false at the first failure.
bool writePieces(const QByteArrayList &pieces, const WriteSome &writeSome);

}  // namespace settings::file
