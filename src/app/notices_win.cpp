#include "notices.h"

#include <QCoreApplication>
#include <QDir>

namespace notices {

// The downloads carry a notice for each component they ship, written by the build (dist.py).
QString place()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/licenses"));
}

QList<Notice> installed()
{
    return inFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/licenses"));
}

}  // namespace notices
