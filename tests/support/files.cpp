/*
 * File helpers for tests: reading never fails, writing fails the test, and removing clears a file
 * or a folder.
 */
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace testfiles {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY2 returns from this function, so nothing is written.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

void removeAll(const QString &path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
}

}  // namespace testfiles
