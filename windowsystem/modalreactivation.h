// Keeps an open modal box the window that takes the keyboard on Wayland. An X
// window manager hands the focus to a modal box when its parent is clicked or
// picked from a task bar; a Wayland compositor that knows nothing of the box's
// modality activates the parent, where Qt then blocks every key.
#pragma once

#include <QObject>

class QWindow;

namespace korvalin {

class ModalReactivation : public QObject {
    Q_OBJECT
public:
    explicit ModalReactivation(QObject* parent = nullptr);

    // One for the application where the platform needs it (Wayland), else none.
    static ModalReactivation* forPlatform(QObject* parent);

private:
    void focusWindowChanged(QWindow* now);
};

} // namespace korvalin
