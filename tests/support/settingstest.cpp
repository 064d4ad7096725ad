/*
 * Helpers for the settings tests. They age a written file, describe an entry without opening
 * anything special, and snapshot a tree through describe. They also turn the writer's exception
 * into text and hold an environment variable for a scope.
 */
#include "settingstest.h"

#include "files.h"
#include "settings.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace settingstest {

void writeOldFile(const QString &path, const QByteArray &bytes)
{
    testfiles::writeAll(path, bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The file is opened because setting its time needs an open file. The time set is one hour
    // before now.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

QByteArray describe(const QString &path)
{
    const QFileInfo entry(path);
    // Checked first, because exists and isDir would follow the link to its target.
    if (entry.isSymbolicLink())
        return "<link to " + QFile::encodeName(entry.symLinkTarget()) + ">";
    if (!entry.exists())
        return "<missing>";
    if (entry.isDir())
        return "<dir>";
    // A named pipe, a device, a socket.
    if (!entry.isFile())
        return "<not a file>";
    return testfiles::readAll(path);
}

QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    // Hidden and system entries are listed too, so a dot file or a broken link left behind
    // appears. Keys are paths relative to root.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(root).relativeFilePath(path), describe(path));
    }
    return entries;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString writeError(const QString &path, const Values &values)
{
    try {
        // Only WriteError is caught; any other exception reaches the running test.
        settings::writeIntegers(path, kSection, values);
    } catch (const settings::WriteError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString unableToWrite(const QString &path)
{
    // Native separators give backslashes on Windows, as the message there is compared against a
    // native path.
    return u"Unable to write to "_qs + QDir::toNativeSeparators(path);
}

// The earlier value and whether the variable existed at all are taken before set. The destructor
// can then tell an unset variable from one set to an empty value.
EnvironmentValue::EnvironmentValue(const char *name, const QByteArray &value)
    : name_(name),
      saved_(qgetenv(name)),
      wasSet_(qEnvironmentVariableIsSet(name))
{
    set(value.isNull(), value);
}

EnvironmentValue::~EnvironmentValue()
{
    set(!wasSet_, saved_);
}

void EnvironmentValue::set(bool unset, const QByteArray &value)
{
    if (unset)
        qunsetenv(name_);
    else
        qputenv(name_, value);
}

}  // namespace settingstest
