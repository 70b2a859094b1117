#include "windowsystem/modalreactivation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace korvalin {

ModalReactivation::ModalReactivation(QObject* parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalReactivation::focusWindowChanged);
}

ModalReactivation* ModalReactivation::forPlatform(QObject* parent)
{
    // On X11 the keyboard stays with the box, whatever the window manager shows as active.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    return new ModalReactivation(parent);
}

void ModalReactivation::focusWindowChanged(QWindow* now)
{
    QWidget* box = QApplication::activeModalWidget();
    if (!now || !box || !box->isVisible() || box->windowHandle() == now)
        return;
    // Qt's Wayland platform asks for an xdg-activation token on the window
    // that has just been activated and hands it to the box: the compositor
    // activates the box as it activated the window behind it.
    box->activateWindow();
}

} // namespace korvalin
