/*
 * Hands tests the site, forum and version strings fixed by the build's configuration header, and a
 * host cut from an address.
 */
#include "buildconfig.h"

#include "config.h"

#include <QUrl>

namespace buildconfig {

QString siteBase()
{
    return QStringLiteral(ZELTA_SITE_BASE);
}

QString forumBase()
{
    return QStringLiteral(ZELTA_FORUM_BASE);
}

QString version()
{
    return QStringLiteral(ZELTA_VERSION);
}

QString hostOf(const QString &base)
{
    return QUrl(base).host();
}

}  // namespace buildconfig
