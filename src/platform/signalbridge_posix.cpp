// The bridge on a POSIX system: SIGTERM, SIGINT and SIGHUP through a pipe.
#include "signalbridge.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; -1 while nothing catches the signals. The handler only reads writeFd.
std::atomic<int> writeFd{-1};
int readFd = -1;
std::array<struct sigaction, kSignals.size()> saved{};
std::array<bool, kSignals.size()> handled{};
// The bridge that watches the pipe, if one does.
SignalBridge *owner = nullptr;

// How long the event loop has to take a request to end before the program ends without it.
constexpr unsigned kGraceSeconds = 4;
struct sigaction savedAlarm {
};

extern "C" void onSignal(int signo)
{
    const int savedErrno = errno;
    const char byte = char(signo);
    // A full pipe drops the byte: the ones already in it ask the same.
    const ssize_t written = ::write(writeFd.load(), &byte, 1);
    static_cast<void>(written);
    // A loop that never comes to read the pipe (a start stuck for want of memory) must not
    // keep the program from ending: the alarm ends it, unless the loop takes the request first.
    ::alarm(kGraceSeconds);
    errno = savedErrno;
}

extern "C" void onGraceOver(int)
{
    static constexpr char kLine[] = "ЗЕЛТА Воронеж: asked to end while unable to close its window; ended\n";
    const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    static_cast<void>(written);
    ::_exit(1);
}

constexpr std::array kFaults{SIGSEGV, SIGBUS, SIGABRT};

extern "C" void onFault(int)
{
    static constexpr char kLine[] = "ЗЕЛТА Воронеж: not enough memory to run: a library failed for want of it\n";
    const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    static_cast<void>(written);
    ::_exit(1);
}

void catchAlarm()
{
    struct sigaction action {
    };
    action.sa_handler = onGraceOver;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &savedAlarm);
}

bool makePipe(int fds[2])
{
    if (::pipe(fds) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fds[i], F_SETFL, O_NONBLOCK) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
    }
    return true;
}

bool startCatching()
{
    if (writeFd.load() >= 0)
        return true;
    int fds[2];
    if (!makePipe(fds))
        return false;
    readFd = fds[0];
    writeFd.store(fds[1]);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &saved[i]);
        handled[i] = saved[i].sa_handler != SIG_IGN;
        if (!handled[i])
            continue;
        struct sigaction action {
        };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, nullptr);
    }
    catchAlarm();
    return true;
}

void stopCatching()
{
    ::alarm(0);
    ::sigaction(SIGALRM, &savedAlarm, nullptr);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (handled[i])
            ::sigaction(kSignals[i], &saved[i], nullptr);
    }
    ::close(writeFd.exchange(-1));
    ::close(readFd);
    readFd = -1;
}

}  // namespace

void SignalBridge::catchEarly()
{
    startCatching();
}

void SignalBridge::endOnFault(bool on)
{
    for (const int signo : kFaults)
        std::signal(signo, on ? onFault : SIG_DFL);
}

SignalBridge::SignalBridge(QObject *parent) : QObject(parent)
{
    if (owner || !startCatching())
        return;
    owner = this;
    m_notifier = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalBridge::drain);
    // What arrived before the bridge was made is reported once the event loop runs.
}

SignalBridge::~SignalBridge()
{
    if (owner != this)
        return;
    delete m_notifier;
    owner = nullptr;
    stopCatching();
}

void SignalBridge::drain()
{
    ::alarm(0);  // the loop runs: the request goes the usual way, however long closing takes
    char bytes[64];
    bool any = false;
    ssize_t n;
    while ((n = ::read(readFd, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR))
        any = any || n > 0;
    if (any)
        emit endRequested();
}
