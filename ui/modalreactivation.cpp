#include "ui/modalreactivation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace korvalin {

namespace {
// A desktop still busy with the activation behind the box can pass over a
// request that comes meanwhile (KWin takes it for the box that it still has
// active); the box asks again a few times, until the desktop has heard it.
constexpr int Tries = 4;
constexpr int TryInterval = 250; // milliseconds
} // namespace

ModalReactivation::ModalReactivation(QObject* parent) : QObject(parent)
{
    m_again.setSingleShot(true);
    m_again.setInterval(TryInterval);
    connect(&m_again, &QTimer::timeout, this, &ModalReactivation::reactivate);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        m_tries = 0;
        reactivate();
    });
}

void ModalReactivation::reactivate()
{
    QWidget* box = QApplication::activeModalWidget();
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !box || !box->isVisible() || box->windowHandle() == focus)
        return;
    // The box asks to be activated from the window that has just been: on
    // Wayland Qt's platform takes an xdg-activation token for it on that
    // window, on X11 the request comes from the active application. Either way
    // the desktop grants it as it granted the activation behind it.
    box->activateWindow();
    if (++m_tries < Tries)
        m_again.start();
}

} // namespace korvalin
