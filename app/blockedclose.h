// Catches the window manager's close request for the main window while a
// message box blocks it: Qt drops that request, yet the main window must close
// in every state.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace korvalin {

class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    // onClose runs for a close request that reaches window while a modal box is open.
    BlockedCloseFilter(QWidget* window, std::function<void()> onClose);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onClose;
    std::uint32_t m_wmProtocols = 0;
    std::uint32_t m_wmDeleteWindow = 0;
};

} // namespace korvalin
