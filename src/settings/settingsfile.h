#pragma once

// What the settings code needs of the disk: the rules common to every platform in
// settingsfile.cpp, the system calls one file a platform (settingsfile_unix.cpp,
// settingsfile_win.cpp); the build picks the file.
// Paths are Qt paths; nothing here is a platform type.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

namespace settings::file {

enum class Found {
    Regular,  // read whole into bytes
    Missing,
    NotRegular,  // a pipe, a device, a folder, a link that may not be followed: never opened to wait
    Unreadable,
    TooLarge,  // larger than the limit given: not read
};

struct Contents {
    Found found = Found::Missing;
    QByteArray bytes;
};

// The bytes of the regular file at path (links followed as the platform allows),
// at most limit of them; a larger file, or one that grows past it while read, is TooLarge.
Contents read(const QString &path, qsizetype limit);

// The file a write to path replaces: path itself, or where its chain of links
// ends, so links stay links. None for a loop, an unreadable link, or a link the
// platform would not follow here.
std::optional<QString> replacedBy(const QString &path);

// Replaces target (a regular file or nothing) by the pieces, atomically and
// durably: target is always the old file or the whole new one, on disk too. An
// existing file's owner and mode are kept where this process may keep them.
// Leftovers of interrupted earlier writes beside target are removed first.
// False when it cannot, target then unchanged; also when target is there but
// not a regular file.
bool replace(const QString &target, const QByteArrayList &pieces);

// Where nothing stands at path but a temporary file of an interrupted write lies beside it that
// isWhole takes for a whole one (from its bytes, at most limit of them), puts the newest such in
// path's place: whether it did. Only a writer stopped between its steps leaves one.
using WholeTest = std::function<bool(const QByteArray &bytes)>;
bool restoreLeftover(const QString &path, qsizetype limit, const WholeTest &isWhole);

// The user's own configuration folder (absolute), where an installed copy keeps its folder.
QString userConfigFolder();

}  // namespace settings::file
