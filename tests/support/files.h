#pragma once

#include <QByteArray>
#include <QString>

namespace testfiles {

// The whole file, or "<no file>" when it cannot be read, so a comparison shows which.
QByteArray readAll(const QString &path);
// Replaces the file's content with bytes; fails the running test when it cannot.
void writeAll(const QString &path, const QByteArray &bytes);
// Removes whatever is at path, a file or a whole folder.
void removeAll(const QString &path);

}  // namespace testfiles
