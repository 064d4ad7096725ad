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
        // A write stopped before its file took the old one's place leaves it beside: taken when whole.
        if (contents.found == file::Found::Missing && file::restoreLeftover(path, kMaxFileSize, [](QByteArray bytes) {
                return ini::endsWhole(decode(std::move(bytes)));
            }))
            contents = file::read(path, kMaxFileSize);
        m_readable = contents.found == file::Found::Regular || contents.found == file::Found::Missing;
        if (contents.found != file::Found::Regular)
            return;
        auto doc = std::make_shared<const Document>(decode(std::move(contents.bytes)));
        m_readable = doc->encoding != Encoding::Unrecognised;
        if (m_readable)
            m_doc = std::move(doc);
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

WriteError unableToWrite(const QString &path)
{
    return WriteError((u"Unable to write to "_qs + QDir::toNativeSeparators(path)).toStdString());
}

void writeIntegers(const QString &path, const QString &section, const QList<std::pair<QString, qint32>> &values)
{
    const auto failure = [&path] { return unableToWrite(path); };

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
        if (doc.encoding == Encoding::Unrecognised)
            throw failure();
        ini::setValues(doc, section, values);
        const QByteArrayList pieces = encode(doc);
        // Without a mark the zero bytes tell the encoding: a write that would make the file read as
        // another (a value grown by a digit moves the bytes after it) is not made.
        if (!doc.marked && encodingOf(pieces.front()) != doc.encoding)
            throw failure();
        if (!file::replace(*target, pieces))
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
