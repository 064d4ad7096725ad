#pragma once

// What the settings tests of every platform share: the values they write, and files to set up
// and read back.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace settingstest {

using Values = QList<std::pair<QString, qint32>>;

inline const QString kSection = QStringLiteral("program");
inline const Values kThree = {
    {QStringLiteral("select"), 0}, {QStringLiteral("first"), 10}, {QStringLiteral("second"), 20}};

// Byte string literal that may hold NUL bytes.
template <qsizetype N>
QByteArray raw(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1);
}

// The file written an hour ago, so even the Windows writer takes it for a leftover of an interrupted write.
void writeOldFile(const QString &path, const QByteArray &bytes);

// What stands at path, not following a symbolic link: the content of a regular file, the kind
// of anything else (never opened: a pipe would block).
QByteArray describe(const QString &path);
// Every entry below root with its content, so a comparison shows both a changed file and a
// temporary file left behind.
QMap<QString, QByteArray> snapshot(const QString &root);
// The names in folder, hidden ones included.
QStringList entriesOf(const QString &folder);

// The message of the WriteError that writing values to path throws; empty when the write succeeds.
QString writeError(const QString &path, const Values &values = kThree);
// The message a refused write to path gives.
QString unableToWrite(const QString &path);

// Sets an environment variable (or unsets it, for a null value) for the length of a scope.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value);
    ~EnvironmentValue();
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    void set(bool unset, const QByteArray &value);

    const char *name_;
    QByteArray saved_;
    bool wasSet_;
};

}  // namespace settingstest
