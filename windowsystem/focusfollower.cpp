#include "windowsystem/focusfollower.h"

#include "windowsystem/inputfocus.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace korvalin {

FocusFollower::FocusFollower(QObject* parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FocusFollower::focusWindowChanged);
}

FocusFollower* FocusFollower::forPlatform(QObject* parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return new FocusFollower(parent);
}

void FocusFollower::focusWindowChanged(QWindow* now)
{
    if (now)
        return;
    // Focus gone to another client, or to nobody: nothing of ours to give it back to.
    QWidget* holder = inputFocusHolder();
    if (!holder)
        return;
    QWidget* box = QApplication::activeModalWidget();
    // Asked again, Qt takes the window for focused once more; the window manager sees
    // a request for a window that already has the input focus, or the box over it.
    (box && box->isVisible() ? box : holder)->activateWindow();
}

} // namespace korvalin
