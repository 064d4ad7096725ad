// Any bytes as a settings file: reading never fails, and whatever stood in the
// file, writing the three values and reading them back gives those values; the
// file keeps its byte-order mark, and a second write of the same values changes
// nothing. A file whose encoding cannot be told (zero bytes of no clear UTF-16
// order), or that a write would turn into another, is refused and stays as it was.
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

QByteArray markOf(const QByteArray &bytes)
{
    for (const char *mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        if (bytes.startsWith(mark))
            return mark;
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each write syncs to disk: in memory where the system has such a folder, runs stay fast.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_settings-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_settings-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    settings::parseInt(QString::fromLatin1(bytes));
    const QString section = QStringLiteral("program");
    const qint32 first = settings::readInteger(path, section, QStringLiteral("first"), 7);
    const qint32 second = first ^ qint32(size);
    const QList<std::pair<QString, qint32>> values = {
        {QStringLiteral("select"), 1}, {QStringLiteral("first"), first}, {QStringLiteral("second"), second}};
    try {
        settings::writeIntegers(path, section, values);
    } catch (const settings::WriteError &) {
        if (contentOf(path) != bytes)
            std::abort();
        return 0;
    }
    if (settings::readInteger(path, section, QStringLiteral("select"), 0) != 1
        || settings::readInteger(path, section, QStringLiteral("first"), 0) != first
        || settings::readInteger(path, section, QStringLiteral("second"), 0) != second)
        std::abort();
    const QByteArray written = contentOf(path);
    if (!written.startsWith(markOf(bytes)))
        std::abort();
    settings::writeIntegers(path, section, values);
    if (contentOf(path) != written)
        std::abort();
    return 0;
}
