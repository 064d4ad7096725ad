// The settings file's disk rules common to every platform (settingsfile_p.h); the system calls
// are in settingsfile_unix.cpp and settingsfile_win.cpp.
#include "settingsfile_p.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace settings::file {

namespace {

// Path splitting, temporary names and the read and write loops that both platform files share,
// written once for byte paths and for QString paths. Paths split at the last '/'. readBounded and
// writePieces take the system call as a callback, so the size limit and the failure rules are the
// same on each platform.
constexpr int kTempLetters = 6;

template <typename Path>
qsizetype lastSeparator(const Path &path)
{
    return path.lastIndexOf('/');
}

template <typename Path>
Path folderOfPath(const Path &path)
{
    const qsizetype slash = lastSeparator(path);
    // For example, "options.ini" gives ".", "/options.ini" gives "/", and "a/b/options.ini" gives
    // "a/b".
    return slash < 0 ? Path(".") : slash == 0 ? Path("/") : path.left(slash);
}

template <typename Path>
Path besideOfPath(const Path &path, const Path &name)
{
    // With no slash, lastSeparator is -1, so left(0) is empty and the result is name alone.
    return path.left(lastSeparator(path) + 1) + name;
}

char16_t unitOf(char c)
{
    // Going through uchar maps a byte above 127 to 128–255 instead of sign-extending it.
    return uchar(c);
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The part after base: the dot and the six letters.
template <typename View>
bool hasTempEnding(View name, qsizetype baseSize)
{
    // For example, base "options.ini" (11 units) needs a name of 18 units, with '.' at index 11
    // and six ASCII letters after it.
    return name.size() == baseSize + 1 + kTempLetters && unitOf(name[baseSize]) == u'.'
           && std::all_of(name.end() - kTempLetters, name.end(), [](auto c) { return isAsciiLetter(unitOf(c)); });
}

QByteArray randomLetters()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray letters;
    for (int i = 0; i < kTempLetters; ++i)
        letters += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

}  // namespace

QByteArray folderOf(const QByteArray &path)
{
    return folderOfPath(path);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString nameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QByteArray besideOf(const QByteArray &path, const QByteArray &name)
{
    return besideOfPath(path, name);
}

QString besideOf(const QString &path, const QString &name)
{
    return besideOfPath(path, name);
}

QByteArray tempName(const QByteArray &base)
{
    return base + '.' + randomLetters();
}

QString tempName(const QString &base)
{
    return base + u'.' + QString::fromLatin1(randomLetters());
}

bool isTempName(QByteArrayView name, QByteArrayView base)
{
    return hasTempEnding(name, base.size()) && name.startsWith(base);
}

bool isTempName(QStringView name, QStringView base, Qt::CaseSensitivity cs)
{
    return hasTempEnding(name, base.size()) && name.startsWith(base, cs);
}

Contents readBounded(qint64 size, qsizetype limit, const ReadSome &readSome)
{
    if (size > limit)
        return {Found::TooLarge, {}};
    // One byte beyond the stated size lets the first buffer reach the end of the file without
    // growing. A size of zero or less still gives a buffer of one byte.
    QByteArray data(qsizetype(std::clamp<qint64>(size, 0, limit)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // The buffer only ever reaches limit + 1 bytes, so filling it means the file holds
            // more than limit bytes. For example, with limit 10 and a stated size of 4, a file
            // that grew is caught at 11 bytes.
            if (filled > limit)
                return {Found::TooLarge, {}};
            data.resize(std::min(data.size() * 2, limit + 1));
        }
        const qsizetype n = readSome(data.data() + filled, data.size() - filled);
        if (n < 0)
            return {Found::Unreadable, {}};
        if (n == 0)
            break;
        filled += n;
    }
    data.resize(filled);
    return {Found::Regular, std::move(data)};
}

bool writePieces(const QByteArrayList &pieces, const WriteSome &writeSome)
{
    for (const QByteArray &piece : pieces) {
        const char *p = piece.constData();
        qsizetype left = piece.size();
        while (left > 0) {
            const qsizetype n = writeSome(p, left);
            // A zero return counts as failure, so a stalled write cannot loop for ever.
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
    }
    return true;
}

}  // namespace settings::file
