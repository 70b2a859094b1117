// Lets the window manager's close request reach the shell while a message box
// is open: Qt drops close requests for windows that a modal box blocks, but
// closing the main window must end the program in every state.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace korvalin {

class BlockedCloseWatcher : public QAbstractNativeEventFilter {
public:
    // Installs itself when running on X11; does nothing on other platforms.
    BlockedCloseWatcher(QWidget* mainWindow, std::function<void()> onClose);
    ~BlockedCloseWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_mainWindow;
    std::function<void()> m_onClose;
    std::uint32_t m_wmProtocols = 0;
    std::uint32_t m_wmDeleteWindow = 0;
};

} // namespace korvalin
