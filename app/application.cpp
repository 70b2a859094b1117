#include "app/application.h"

#include "app/activationrule.h"
#include "app/processguards.h"
#include "ui/accessibility.h"
#include "ui/noticebox.h"
#include "ui/titles.h"
#include "windowsystem/closewhileblocked.h"
#include "windowsystem/focusfollower.h"
#include "windowsystem/gtkshelldialog.h"
#include "windowsystem/modalreactivation.h"
#include "windowsystem/screenreaderkeys.h"

#include <QCloseEvent>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>

#include <exception>
#include <unistd.h>

namespace korvalin {

Application::Application(int& argc, char** argv) : QApplication(argc, argv), m_title(applicationTitle())
{
    installAccessibility(); // before any widget is asked for its interface
    setApplicationName(QStringLiteral("korvalin"));
    setDesktopFileName(QStringLiteral("korvalin"));
    // No setApplicationDisplayName: Qt would append it to every window title.
    // Only the main window's close ends the program, not the last box closing.
    setQuitOnLastWindowClosed(false);
    // The window is laid out in pixels from the left and its texts are shown as
    // given: a right-to-left layout asked for (-reverse) would put trailing
    // punctuation in front ("!?!? CIK POGODI"). Right-to-left text typed into a
    // cell still reads right to left within itself.
    setLayoutDirection(Qt::LeftToRight);

    guardProcess();
    if (const int fd = terminateSignalDescriptor(); fd >= 0) {
        m_signalNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_signalNotifier, &QSocketNotifier::activated, this, [this, fd] {
            char buffer[16];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            requestTerminate();
        });
    }
    // A signal that came before this object existed is a request all the same.
    if (terminateSignalled())
        m_terminate = true;

    // Log-off through the session manager: agree at once and end.
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { requestTerminate(); });

    m_gtkShellDialogs = std::make_unique<GtkShellDialogs>();
    ModalReactivation::forPlatform(this);
    FocusFollower::forPlatform(this);
    m_readerKeys = std::make_unique<ScreenReaderKeys>();
}

Application::~Application()
{
    m_readerKeys.reset(); // keys still held for a reader go with it; notify() no longer asks it
    delete m_signalNotifier;
    releaseTerminateSignals();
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
    m_closeWhileBlocked.reset();
    m_closeWhileBlocked = std::make_unique<CloseWhileBlocked>(window, [this] { requestTerminate(); });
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
    if (m_readerKeys && m_readerKeys->take(receiver, event))
        return true;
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
        showNoticeText(*this, m_mainWindow, text); // as it is: not through the 8-bit set of the trick's texts
    } catch (...) {
    }
}

} // namespace korvalin
