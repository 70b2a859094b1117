#include "application.h"

#include "activationrule.h"
#include "blockedclose.h"
#include "noticebox.h"
#include "titles.h"

#include <QCloseEvent>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace korvalin {

namespace {

// Signal handlers may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminateSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv), m_title(applicationTitle())
{
    setApplicationName(QStringLiteral("korvalin"));
    setDesktopFileName(QStringLiteral("korvalin"));
    // No setApplicationDisplayName: Qt would append it to every window title.
    // Only the main window's close ends the program, not the last box closing.
    setQuitOnLastWindowClosed(false);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) == 0) {
        m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
            char buffer[16];
            while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            requestTerminate();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminateSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &action, nullptr);
    }
    // A write to an X server that has died then fails with EPIPE, and Qt ends the
    // program with status 1, instead of the signal killing it on some runs.
    std::signal(SIGPIPE, SIG_IGN);

    // Log-off through the session manager: agree at once and end.
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { requestTerminate(); });
}

Application::~Application()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    delete m_signalNotifier;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void Application::setMainWindow(QWidget* window, std::function<void()> onActivate)
{
    // One main window per run; a later call replaces the rule, never adds a second.
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    delete m_activation;
    m_mainWindow = window;
    // The taskbar entry's icon is the window's own, shared, not decoded twice.
    setWindowIcon(window->windowIcon());
    window->installEventFilter(this);
    m_activation = new ActivationRule(window, this);
    m_blockedClose = std::make_unique<BlockedCloseWatcher>(window, [this] { requestTerminate(); });
    // Queued, so the trick's boxes do not nest inside Qt's own focus change.
    connect(m_activation, &ActivationRule::activated, this, std::move(onActivate), Qt::QueuedConnection);
}

void Application::requestTerminate()
{
    if (m_terminate)
        return;
    m_terminate = true;
    if (auto* box = qobject_cast<QDialog*>(activeModalWidget()))
        box->reject();
    if (m_inEventLoop)
        exit(0);
}

void Application::runEventLoop()
{
    if (m_terminate)
        return;
    m_inEventLoop = true;
    exec();
    m_inEventLoop = false;
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Show && !m_askedForFocus && !m_mainWindow->isMinimized()) {
        // A program the user starts asks for the focus once: with no window
        // manager, or one that leaves new windows unfocused, nothing else gives
        // it, and the first trick waits for the first focus.
        m_askedForFocus = true;
        m_mainWindow->activateWindow();
    }
    if (watched == m_mainWindow && event->type() == QEvent::Close) {
        // The main window closes without asking; closing it ends the program.
        event->accept();
        requestTerminate();
        return false;
    }
    return QApplication::eventFilter(watched, event);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        showFailure(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        showFailure(QStringLiteral("Nepoznata greska"));
    }
    return false;
}

void Application::showFailure(const QString& text)
{
    // The failed handler is abandoned; the loop goes on after the box.
    try {
        ShowNotice(*this, m_mainWindow, text.toLocal8Bit().toStdString());
    } catch (...) {
    }
}

} // namespace korvalin
