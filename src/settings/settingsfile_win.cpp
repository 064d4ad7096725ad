// The settings file on Windows, through the wide-character API only, so folder
// names in any letters work (C:\Users\Иван Петров\…).
#include "settingsfile_p.h"

#include <QDir>

#include <algorithm>
#include <vector>

#include <qt_windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace settings::file {

namespace {

class Handle
{
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h)
    {
        close();
        h_ = h;
    }
    void close()
    {
        if (valid())
            ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// A folder at path (followed where it is a link to one).
bool isFolder(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A file being swapped by another copy of the program is, for a moment, open without sharing or
// pending deletion; both read as these errors and pass.
bool isBusy(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// CreateFileW, tried again for a second while the file is busy.
HANDLE openPatiently(const std::wstring &path, DWORD access, DWORD flags)
{
    for (int attempt = 0;; ++attempt) {
        HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE || attempt == 40 || !isBusy(::GetLastError()))
            return h;
        ::Sleep(25);
    }
}

quint64 ticks(FILETIME t)
{
    return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Calls fn with the name and last write time of each plain file beside target named as a
// temporary file of a write to it.
template <typename Fn>
void forEachLeftover(const QString &target, Fn fn)
{
    const QString base = nameOf(target);
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = wide(besideOf(target, base + QStringLiteral(".*")));
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
            && isTempName(name, base, Qt::CaseInsensitive))
            fn(name, ticks(found.ftLastWriteTime));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A write under way holds its temporary file open without sharing, so a second copy of the
// program writing at this moment keeps its own: only a file nobody has open goes. One taken
// away between its writer's flush and its move makes that writer start again.
void removeLeftovers(const QString &target)
{
    forEachLeftover(target, [&](const QString &name, quint64) {
        const Handle h(::CreateFileW(wide(besideOf(target, name)).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    });
}

bool writeAll(HANDLE h, const QByteArrayList &pieces)
{
    return writePieces(pieces, [h](const char *data, qsizetype count) {
        DWORD written = 0;
        if (!::WriteFile(h, data, DWORD(std::min<qsizetype>(count, 1 << 20)), &written, nullptr))
            return qsizetype(-1);
        return qsizetype(written);
    });
}

// What a replacement keeps of the file it replaces, where this process may give it: the
// attributes the user sets (hidden, system, not indexed) and the access rights.
class Kept
{
public:
    static Kept of(const std::wstring &path)
    {
        Kept kept;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            kept.attributes_ = attributes & kKeptAttributes;
        DWORD size = 0;
        ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
        kept.security_.resize(size);
        if (size == 0
            || !::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, kept.security_.data(), size, &size))
            kept.security_.clear();
        return kept;
    }

    // On the written temporary file, before it takes the old one's place. What is refused (a file
    // system without access rights) stays as for a new file: the folder's.
    void giveTo(HANDLE h) const
    {
        if (!security_.empty())
            ::SetKernelObjectSecurity(h, DACL_SECURITY_INFORMATION, PSECURITY_DESCRIPTOR(security_.data()));
        if (attributes_ == 0)
            return;
        FILE_BASIC_INFO info{};
        info.FileAttributes = attributes_;
        ::SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
    }

private:
    static constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                                             | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes_ = 0;
    std::vector<char> security_;
};

// What stands at path: nothing, a disk file, or something else (a folder, a device).
enum class Kind { Missing, DiskFile, Other, Unknown };

Kind kindOf(const std::wstring &path)
{
    if (isFolder(path))
        return Kind::Other;
    const Handle h(openPatiently(path, 0, 0));
    if (!h.valid())
        return isMissing(::GetLastError()) ? Kind::Missing : Kind::Unknown;
    return ::GetFileType(h.get()) == FILE_TYPE_DISK ? Kind::DiskFile : Kind::Other;
}

// One write: a new temporary file, its contents flushed to the disk, then the swap. Empty when
// the temporary file was gone at the swap, which is worth another round.
std::optional<bool> writeAndPlace(const QString &target, const QString &base, const Kept &kept,
                                  const QByteArrayList &pieces)
{
    const std::wstring native = wide(target);
    std::wstring temp;
    Handle h;
    for (int attempt = 0; attempt < 100 && !h.valid(); ++attempt) {
        temp = wide(besideOf(target, tempName(base)));
        h.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
        if (!h.valid() && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (!h.valid())
        return false;
    const bool written = writeAll(h.get(), pieces) && ::FlushFileBuffers(h.get());
    if (written)
        kept.giveTo(h.get());
    h.close();
    if (!written) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    // A reader holding the old file open without sharing its deletion (another copy of the
    // program, an editor, a virus scanner) makes the swap fail for a moment: try again, for up
    // to five seconds. The rename over the old file is one step (NTFS, Wine), so there is never a
    // moment without the file; ReplaceFileW is not, and leaves its own rfXXXX.tmp when refused.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (attempt > 0)
            ::Sleep(25);
        if (::MoveFileExW(temp.c_str(), native.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if (::GetFileAttributesW(temp.c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::nullopt;
        if (!isBusy(error))
            break;
    }
    ::DeleteFileW(temp.c_str());
    return false;
}

}  // namespace

Contents read(const QString &path, qsizetype limit)
{
    const std::wstring native = wide(path);
    if (isFolder(native))
        return {Found::NotRegular, {}};
    const Handle h(openPatiently(native, GENERIC_READ, FILE_ATTRIBUTE_NORMAL));
    if (!h.valid())
        return {isMissing(::GetLastError()) ? Found::Missing : Found::Unreadable, {}};
    // Only a disk file is read: a device or a pipe could wait for ever.
    if (::GetFileType(h.get()) != FILE_TYPE_DISK)
        return {Found::NotRegular, {}};
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h.get(), &size))
        return {Found::Unreadable, {}};
    return readBounded(size.QuadPart, limit, [&h](char *buffer, qsizetype count) {
        DWORD n = 0;
        if (!::ReadFile(h.get(), buffer, DWORD(count), &n, nullptr))
            return qsizetype(-1);
        return qsizetype(n);
    });
}

// A symbolic link is replaced where it points, so it stays a link.
std::optional<QString> replacedBy(const QString &path)
{
    const std::wstring native = wide(path);
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const Handle h(::CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return std::nullopt;
    wchar_t buffer[32768];
    const DWORD n = ::GetFinalPathNameByHandleW(h.get(), buffer, DWORD(std::size(buffer)), FILE_NAME_NORMALIZED);
    if (n == 0 || n >= std::size(buffer))
        return std::nullopt;
    QString target = QString::fromWCharArray(buffer, int(n));
    if (target.startsWith(u"\\\\?\\UNC\\"))
        target = QStringLiteral("\\\\") + target.mid(8);
    else if (target.startsWith(u"\\\\?\\"))
        target = target.mid(4);
    return QDir::fromNativeSeparators(target);
}

// Writes the pieces to a temporary file beside target, with the old file's attributes and
// access rights, flushes it to the disk and renames it over target.
bool replace(const QString &targetPath, const QByteArrayList &pieces)
{
    const QString target = QDir::fromNativeSeparators(targetPath);
    const std::wstring native = wide(target);
    const Kind old = kindOf(native);
    if (old == Kind::Other || old == Kind::Unknown)
        return false;
    // A read-only file is the user's "do not change": it stays as it is.
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (old == Kind::DiskFile && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const QString base = nameOf(target);
    removeLeftovers(target);
    const Kept kept = old == Kind::DiskFile ? Kept::of(native) : Kept();

    // A second copy cleaning up at the same moment may take the temporary file away between
    // its writing and the swap; the write then starts again with a new one.
    for (int round = 0; round < 5; ++round) {
        const std::optional<bool> done = writeAndPlace(target, base, kept, pieces);
        if (done)
            return *done;
    }
    return false;
}

// A temporary file being written is open without sharing and does not read; one written whole
// and not yet moved in (its writer stopped there) may be taken, and the move without replacing
// leaves a file another copy has put there meanwhile.
bool restoreLeftover(const QString &path, qsizetype limit, const WholeTest &isWhole)
{
    const QString target = QDir::fromNativeSeparators(path);
    QString newest;
    quint64 newestTime = 0;
    forEachLeftover(target, [&](const QString &name, quint64 written) {
        if (!newest.isEmpty() && written < newestTime)
            return;
        const Contents leftover = read(besideOf(target, name), limit);
        if (leftover.found == Found::Regular && isWhole(leftover.bytes)) {
            newest = name;
            newestTime = written;
        }
    });
    return !newest.isEmpty()
           && ::MoveFileExW(wide(besideOf(target, newest)).c_str(), wide(target).c_str(), MOVEFILE_WRITE_THROUGH);
}

// The roaming application-data folder (%APPDATA%), which follows a user between machines.
QString userConfigFolder()
{
    PWSTR folder = nullptr;
    QString result;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder)))
        result = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    ::CoTaskMemFree(folder);
    return result;
}

}  // namespace settings::file
