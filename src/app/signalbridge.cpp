/*
 * Implements the self-pipe. The constructor opens a non-blocking, close-on-exec pipe and publishes
 * its write end to the handler through writeFd. It watches the read end with a socket notifier and
 * installs onSignal for each signal not already ignored, keeping the old action. drain runs on the
 * event loop, empties the pipe and emits endRequested once per batch. The destructor puts the
 * saved actions back before closing both ends. A second bridge made while one is active does
 * nothing and stays inactive.
 */
#include "signalbridge.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no bridge is active.
std::atomic<int> writeFd{-1};
std::array<struct sigaction, kSignals.size()> saved{};
std::array<bool, kSignals.size()> handled{};

extern "C" void onSignal(int signo)
{
    // errno is restored because write may change it under the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = char(signo);
    // A full pipe drops the byte: the ones already in it ask the same.
    const ssize_t written = ::write(writeFd.load(), &byte, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

bool makePipe(int fds[2])
{
    if (::pipe(fds) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so neither the handler's write nor drain's read loop can wait on the pipe.
        if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fds[i], F_SETFL, O_NONBLOCK) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
    }
    return true;
}

}  // namespace

SignalBridge::SignalBridge(QObject *parent) : QObject(parent)
{
    int fds[2];
    if (writeFd.load() >= 0 || !makePipe(fds))
        return;
    m_readFd = fds[0];
    writeFd.store(fds[1]);
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalBridge::drain);

    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &saved[i]);
        handled[i] = saved[i].sa_handler != SIG_IGN;
        if (!handled[i])
            continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

SignalBridge::~SignalBridge()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (handled[i])
            ::sigaction(kSignals[i], &saved[i], nullptr);
    }
    const int fd = writeFd.exchange(-1);
    ::close(fd);
    ::close(m_readFd);
}

void SignalBridge::drain()
{
    char bytes[64];
    bool any = false;
    ssize_t n;
    while ((n = ::read(m_readFd, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR))
        any = any || n > 0;
    if (any)
        emit endRequested();
}

#else  // no such signals: the bridge stays inactive

SignalBridge::SignalBridge(QObject *parent) : QObject(parent) {}

SignalBridge::~SignalBridge() = default;

void SignalBridge::drain() {}

#endif
