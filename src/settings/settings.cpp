#include "settings.h"

#include "encoding.h"
#include "initext.h"
#include "settingsfile.h"

#include <QCoreApplication>
#include <QDir>

#include <new>

namespace settings {

std::optional<qint32> parseInt(const QString &value)
{
    return ini::parseInt(value);
}

Snapshot::Snapshot(const QString &path) noexcept
{
    try {
        file::Contents contents = file::read(path, kMaxFileSize);
        if (contents.found == file::Found::Regular)
            m_doc = std::make_shared<const Document>(decode(std::move(contents.bytes)));
    } catch (const std::bad_alloc &) {
        // No memory for the file: as if there were none.
    }
}

std::optional<qint32> Snapshot::integer(const QString &section, const QString &key) const noexcept
{
    if (!m_doc)
        return std::nullopt;
    try {
        return ini::valueIn(*m_doc, section, key);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

qint32 readInteger(const QString &path, const QString &section, const QString &key, qint32 defaultValue)
{
    return Snapshot(path).integer(section, key).value_or(defaultValue);
}

void writeIntegers(const QString &path, const QString &section, const QList<std::pair<QString, qint32>> &values)
{
    const auto failure = [&path] {
        return WriteError((u"Unable to write to "_qs + QDir::toNativeSeparators(path)).toStdString());
    };

    try {
        const std::optional<QString> target = file::replacedBy(path);
        if (!target)
            throw failure();
        // Never replace what is not a regular file, nor a file whose content could
        // not be read: it would be lost.
        file::Contents old = file::read(*target, kMaxFileSize);
        if (old.found != file::Found::Regular && old.found != file::Found::Missing)
            throw failure();

        Document doc = decode(std::move(old.bytes));
        ini::setValues(doc, section, values);
        if (!file::replace(*target, encode(doc)))
            throw failure();
    } catch (const std::bad_alloc &) {
        // Short of memory the file stays as it was, reported as any other failure.
        throw failure();
    }
}

QString optionsPath([[maybe_unused]] bool makeFolder)
{
#ifdef ZELTA_SETTINGS_IN_CONFIG_DIR
    // An installed copy cannot write beside its executable: the user's configuration folder instead.
    const QString config = file::userConfigFolder();
    if (config.isEmpty())  // no home folder at all
        return QDir(QCoreApplication::applicationDirPath()).filePath(u"options.ini"_qs);
    const QString dir = QDir(config).filePath(QCoreApplication::applicationName());
    if (makeFolder)
        QDir().mkpath(dir);
    return QDir(dir).filePath(u"options.ini"_qs);
#else
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"options.ini"_qs);
#endif
}

}  // namespace settings
