// The application object: the title, the main window, the terminate request,
// and the guard that turns an exception escaping a handler into an error box.
#pragma once

#include "ui/shellservices.h"

#include <QApplication>
#include <QPointer>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace korvalin {

class ActivationRule;
class CloseWhileBlocked;
class GtkShellDialogs;
class ScreenReaderKeys;

class Application : public QApplication, public ShellServices {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    QString title() const override { return m_title; }
    bool terminateRequested() const override { return m_terminate; }

    // The first window made; its first keyboard focus calls onActivate, its
    // close ends the program.
    void setMainWindow(QWidget* window, std::function<void()> onActivate);

    // Sets the terminate request: open boxes close, the running handler runs
    // to its end, then the event loop ends.
    void requestTerminate();

    // Runs the event loop until the terminate request is set.
    void runEventLoop();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFailure(const QString& text);

    const QString m_title;
    QPointer<QWidget> m_mainWindow;
    ActivationRule* m_activation = nullptr;
    std::unique_ptr<CloseWhileBlocked> m_closeWhileBlocked;
    // Wayland (GNOME): the boxes as the compositor's modal dialogs.
    std::unique_ptr<GtkShellDialogs> m_gtkShellDialogs;
    // Keys go to a screen reader first, and on only when it does not keep them.
    std::unique_ptr<ScreenReaderKeys> m_readerKeys;
    QSocketNotifier* m_signalNotifier = nullptr;
    bool m_terminate = false;
    bool m_inEventLoop = false;
    bool m_askedForFocus = false;
};

} // namespace korvalin
