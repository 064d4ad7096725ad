// One copy at a time on Windows, through Win32 alone: a named mutex says that a copy runs (the
// system lets it go with the process, however that ends), and a message-only window whose class
// is named the same takes the requests of later starts as WM_COPYDATA.
#include "singleinstance.h"
#include "singleinstance_p.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <string>

#include <qt_windows.h>

namespace singleinstance {

QString keyText(const QString &settingsPath)
{
    // Windows compares paths and user names without regard to case.
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(settingsPath).absoluteFilePath()));
    wchar_t user[257];
    DWORD size = DWORD(std::size(user));
    const QString userName = ::GetUserNameW(user, &size) ? QString::fromWCharArray(user, int(size) - 1) : QString();
    return path.toLower() + u'\n' + userName.toLower();
}

}  // namespace singleinstance

namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

bool mutexExists(const std::wstring &name)
{
    const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!mutex)
        return false;
    ::CloseHandle(mutex);
    return true;
}

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return ::DefWindowProcW(window, message, wParam, lParam);
    auto *instance = reinterpret_cast<SingleInstance *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    if (instance && data && data->cbData <= 4096) {
        const QByteArray text(static_cast<const char *>(data->lpData), qsizetype(data->cbData));
        // The sender waits inside SendMessage: it is answered at once, the window is shown after.
        QMetaObject::invokeMethod(
            instance, [instance, text] { singleinstance::deliver(*instance, text); }, Qt::QueuedConnection);
    }
    // The answer is who took the request, so the sender may wait for that process to end.
    return LRESULT(::GetCurrentProcessId());
}

}  // namespace

struct SingleInstance::Private {
    std::wstring mutexName;
    std::wstring className;
    HANDLE mutex = nullptr;  // held while this copy runs
    HWND window = nullptr;
    bool registered = false;

    // The running copy's window, looked for again while its mutex says it is starting.
    HWND find(QDeadlineTimer deadline) const;
    // Sends message to target; the process that took it, or 0.
    static DWORD send(HWND target, const QByteArray &message, QDeadlineTimer deadline);
};

SingleInstance::SingleInstance(const QString &settingsPath, QObject *parent)
    : QObject(parent),
      m_name(nameFor(settingsPath)),
      d(std::make_unique<Private>())
{
    // Local: this logon session's namespace, the one a program of the session may always use.
    d->mutexName = wide(u"Local\\"_qs + m_name);
    d->className = wide(m_name);
}

SingleInstance::~SingleInstance()
{
    if (d->window)
        ::DestroyWindow(d->window);
    if (d->registered)
        ::UnregisterClassW(d->className.c_str(), ::GetModuleHandleW(nullptr));
    if (d->mutex)
        ::CloseHandle(d->mutex);
}

bool SingleInstance::claim()
{
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, d->mutexName.c_str());
    if (!mutex)
        return true;  // no such object to be had: run unguarded rather than not at all
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    d->mutex = mutex;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = receive;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = d->className.c_str();
    d->registered = ::RegisterClassW(&windowClass) != 0;
    d->window = ::CreateWindowExW(0, d->className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    if (d->window)
        ::SetWindowLongPtrW(d->window, GWLP_USERDATA, LONG_PTR(this));
    return true;
}

bool SingleInstance::claimed() const
{
    return d->mutex != nullptr;
}

HWND SingleInstance::Private::find(QDeadlineTimer deadline) const
{
    for (;;) {
        if (const HWND target = ::FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr))
            return target;
        if (deadline.hasExpired() || !mutexExists(mutexName))
            return nullptr;
        ::Sleep(50);
    }
}

DWORD SingleInstance::Private::send(HWND target, const QByteArray &message, QDeadlineTimer deadline)
{
    COPYDATASTRUCT data = {};
    data.cbData = DWORD(message.size());
    data.lpData = const_cast<char *>(message.constData());
    DWORD_PTR answer = 0;
    const UINT timeout = UINT(qMax<qint64>(deadline.remainingTime(), 1));
    if (!::SendMessageTimeoutW(target, WM_COPYDATA, 0, LPARAM(&data), SMTO_ABORTIFHUNG, timeout, &answer))
        return 0;
    return DWORD(answer);
}

bool SingleInstance::askToShow(const QByteArray &token)
{
    const QDeadlineTimer deadline(3000);
    const HWND target = d->find(deadline);
    if (!target)
        return false;
    // Only a process the foreground one allows may bring its window to the front.
    DWORD process = 0;
    ::GetWindowThreadProcessId(target, &process);
    ::AllowSetForegroundWindow(process);
    return Private::send(target, singleinstance::showMessage(token), deadline) != 0;
}

bool SingleInstance::askToQuit(int timeoutMs)
{
    if (!mutexExists(d->mutexName))
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    if (const HWND target = d->find(deadline)) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(target, &id);
        const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
        if (Private::send(target, singleinstance::quitMessage(), deadline) != 0 && process)
            ::WaitForSingleObject(process, DWORD(qMax<qint64>(deadline.remainingTime(), 0)));
        if (process)
            ::CloseHandle(process);
    }
    // The mutex goes with the process: when it is gone, so is the copy.
    while (mutexExists(d->mutexName)) {
        if (deadline.hasExpired())
            return false;
        ::Sleep(50);
    }
    return true;
}
