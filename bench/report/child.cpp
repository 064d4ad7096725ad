/*
 * Runs one program as a child with fork and execv, captures its stdout through a pipe, sends its
 * stderr to a file, and waits for it with wait4 to get its exit status and peak memory. run reads
 * nowNs just before fork and again after wait4 returns. Any failed system call in the parent goes
 * to fail, which ends the whole report.
 */
#include "child.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace bench {

void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_report: %s\n", what.c_str());
    std::exit(1);
}

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

namespace {

// In the child, between fork and exec: only what is safe there.
[[noreturn]] void execChild(std::vector<char *> &args, const std::map<std::string, std::string> &env,
                            const int pipeFd[2], const std::string &errPath)
{
    // An empty value unsets the variable; this is how offscreenEnv removes DISPLAY and
    // WAYLAND_DISPLAY.
    for (const auto &[k, v] : env) {
        if (v.empty())
            unsetenv(k.c_str());
        else
            setenv(k.c_str(), v.c_str(), 1);
    }
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) {
        dup2(err, STDERR_FILENO);
        close(err);
    }
    // On a failed execv, _exit skips the inherited stdio buffers and atexit handlers, and status
    // 127 makes exitedNormally false.
    execv(args[0], args.data());
    _exit(127);
}

std::string readAll(int fd)
{
    std::string out;
    char buf[4096];
    for (;;) {
        // A read interrupted by a signal is retried; end of file or any other error ends the loop
        // with what was read so far.
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return out;
}

}  // namespace

Child run(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
          const std::string &errPath)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        fail("pipe: " + std::string(std::strerror(errno)));
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    Child c;
    c.startNs = nowNs();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork: " + std::string(std::strerror(errno)));
    if (pid == 0)
        execChild(args, env, pipeFd, errPath);
    // The parent must close its write end, or readAll never sees end of file. Draining the pipe
    // before wait4 keeps a child with much output from blocking on a full pipe.
    close(pipeFd[1]);
    c.out = readAll(pipeFd[0]);
    close(pipeFd[0]);
    rusage usage{};
    if (wait4(pid, &c.status, 0, &usage) != pid)
        fail("wait4: " + std::string(std::strerror(errno)));
    c.endNs = nowNs();
    c.maxRssKiB = usage.ru_maxrss;
    return c;
}

bool exitedNormally(const Child &c)
{
    return WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
}

std::map<std::string, std::string> offscreenEnv()
{
    return {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
}

}  // namespace bench
