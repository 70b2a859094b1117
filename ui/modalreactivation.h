// Keeps an open modal box the window that takes the keyboard. X window
// managers mostly hand the focus to a modal box when its parent is clicked or
// picked from a task bar; a Wayland compositor that knows nothing of the box's
// modality, and KWin for the task manager's activation of an Xwayland window,
// activate the parent, where Qt then blocks every key.
#pragma once

#include <QObject>
#include <QTimer>

namespace korvalin {

class ModalReactivation : public QObject {
    Q_OBJECT
public:
    explicit ModalReactivation(QObject* parent = nullptr);

private:
    void reactivate();

    QTimer m_again;
    int m_tries = 0;
};

} // namespace korvalin
