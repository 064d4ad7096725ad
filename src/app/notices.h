#pragma once

#include <QList>
#include <QString>

#include <functional>

// The notices of the other people's code the program runs with: their licences, and where their
// source came from. Where they are is the platform's (notices_unix.cpp, notices_win.cpp): the
// Windows downloads carry them in licenses/ beside the program, the Linux program runs with the
// system's Qt, whose notices are the system's.
namespace notices {

struct Notice {
    QString title;  // what the list shows: the component, its version
    QString path;   // the text file
};

// The notices this copy of the program has, in the order the list shows them.
QList<Notice> installed();

// Where installed() looks, for the rider when it finds nothing.
QString place();

// The notices of a folder as the build writes it: each .txt file one component, its first line
// its title; ordered by title, whatever the case of its letters.
QList<Notice> inFolder(const QString &folder);

// A notice's text with Unix line ends, or empty when it cannot be read.
QString text(const Notice &notice);

// Tests put a folder of their own in place of installed(); an empty function restores it.
using Source = std::function<QList<Notice>()>;
void setSource(Source source);
QList<Notice> shown();

}  // namespace notices
