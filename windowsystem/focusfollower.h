// Keeps Qt's focused window where the X server has the input focus. Qt's X11
// platform takes a window for focused when it asks the window manager to activate
// it, and for unfocused a tenth of a second after a focused window goes, unless
// the server reports a focus change by then. A window manager that leaves the
// input focus on the main window while the boxes come and go (weston's Xwayland
// on a loaded machine) reports none, and the program would hold no focus at all.
#pragma once

#include <QObject>

class QWindow;

namespace korvalin {

class FocusFollower : public QObject {
    Q_OBJECT
public:
    explicit FocusFollower(QObject* parent = nullptr);

    // One for the application where the platform needs it (X11), else none.
    static FocusFollower* forPlatform(QObject* parent);

private:
    void focusWindowChanged(QWindow* now);
};

} // namespace korvalin
