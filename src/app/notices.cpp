/*
 * The platform-independent half of notices. It reads a folder of .txt notices and reads one
 * notice's text. shown() picks, on each call, between installed() and a source set by setSource.
 */
#include "notices.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace notices {

namespace {

Source &source()
{
    static Source current;
    return current;
}

}  // namespace

QList<Notice> inFolder(const QString &folder)
{
    QList<Notice> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString title = QString::fromUtf8(file.readLine()).trimmed();
        // A file whose first line is blank is listed by its file name, such as "x.txt".
        found.append({title.isEmpty() ? name : title, file.fileName()});
    }
    std::sort(found.begin(), found.end(),
              [](const Notice &a, const Notice &b) { return a.title.compare(b.title, Qt::CaseInsensitive) < 0; });
    return found;
}

QString text(const Notice &notice)
{
    QFile file(notice.path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The downloads' notices have Windows line ends; the text shows none of them.
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void setSource(Source s)
{
    source() = std::move(s);
}

QList<Notice> shown()
{
    // An empty std::function tests false, so a restored source falls back to installed().
    return source() ? source()() : installed();
}

}  // namespace notices
