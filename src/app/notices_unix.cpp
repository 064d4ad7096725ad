#include "notices.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace notices {

namespace {

// The system's Qt (Debian's libqt6core6, whose record covers the whole of its qtbase source) and
// the licence texts that record points to.
struct Place {
    const char *title;
    const char *folder;
    const char *pattern;  // a file name, or the package folder's name with its ABI suffix left open
    const char *file;
};
constexpr Place kPlaces[] = {
    {"Qt %1: авторы и лицензии", "/usr/share/doc", "libqt6core6*", "copyright"},
    {"GNU Lesser General Public License, версия 3", "/usr/share/common-licenses", "LGPL-3", nullptr},
    {"GNU General Public License, версия 3", "/usr/share/common-licenses", "GPL-3", nullptr},
};

}  // namespace

QString place()
{
    return QStringLiteral("/usr/share/doc");
}

QList<Notice> installed()
{
    QList<Notice> found;
    const QString version = QLibraryInfo::version().toString();
    for (const Place &p : kPlaces) {
        const QDir dir(QString::fromLatin1(p.folder));
        const QStringList names = dir.entryList({QString::fromLatin1(p.pattern)}, QDir::AllEntries, QDir::Name);
        for (const QString &name : names) {
            const QString path = p.file ? dir.filePath(name + u'/' + QString::fromLatin1(p.file)) : dir.filePath(name);
            if (QFileInfo(path).isFile()) {
                found.append({QString::fromUtf8(p.title).replace(QStringLiteral("%1"), version), path});
                break;
            }
        }
    }
    return found;
}

}  // namespace notices
