#include "ui/modalreactivation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace korvalin {

ModalReactivation::ModalReactivation(QObject* parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalReactivation::focusWindowChanged);
}

void ModalReactivation::focusWindowChanged(QWindow* now)
{
    QWidget* box = QApplication::activeModalWidget();
    if (!now || !box || !box->isVisible() || box->windowHandle() == now)
        return;
    // The box asks to be activated from the window that has just been: on
    // Wayland Qt's platform takes an xdg-activation token for it on that
    // window, on X11 the request comes from the active application. Either way
    // the desktop grants it as it granted the activation behind it.
    box->activateWindow();
}

} // namespace korvalin
