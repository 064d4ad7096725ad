#pragma once

#include <QString>

// What this build was configured with, so that tests follow any site, forum or version.
namespace buildconfig {

// The project's web site: scheme and host, no trailing slash.
QString siteBase();
// The discussion forum: scheme and host, no trailing slash.
QString forumBase();
// The program's version as it shows it ("major.minor").
QString version();
// An address's host alone, as a rider writes it ("example.org" of "https://example.org").
QString hostOf(const QString &base);

}  // namespace buildconfig
