#include "app/processguards.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvalin {

namespace {

// Signal handlers may only write to a descriptor and set a flag; the event loop
// reads the other end.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

constexpr int TerminateSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminateSignal(int)
{
    const int saved = errno;
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// A descriptor 0 to 2 that was closed at exec would be the next one opened:
// the X connection could become "stderr" and a warning would corrupt it.
void openStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) // cannot happen while fd is the lowest free one
            ::close(opened);
    }
}

} // namespace

void guardProcess()
{
    openStandardDescriptors();
    // A write to a reader that has gone (stderr a closed pipe, a dead X server)
    // then fails with EPIPE instead of killing the program; Qt ends with status 1
    // when the X server has gone.
    std::signal(SIGPIPE, SIG_IGN);

    if (signalPipe[0] >= 0)
        return;
    // The handlers first: a signal that comes before the descriptor exists still sets the flag.
    struct sigaction action = {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : TerminateSignals)
        sigaction(sig, &action, nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        // Nothing could wake the event loop: the signals end the program as they would by default.
        signalPipe[0] = signalPipe[1] = -1;
        action.sa_handler = SIG_DFL;
        for (int sig : TerminateSignals)
            sigaction(sig, &action, nullptr);
    }
}

bool terminateSignalled()
{
    return signalled != 0;
}

int terminateSignalDescriptor()
{
    return signalPipe[0];
}

void releaseTerminateSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : TerminateSignals)
        sigaction(sig, &action, nullptr);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    signalled = 0;
}

} // namespace korvalin
