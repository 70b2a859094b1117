// When the main window's activation event comes: once, the first time the main
// window takes the keyboard focus. Message boxes hand the focus back without
// it, and so does coming back from another application or from minimised.
#pragma once

#include <QObject>
#include <QPointer>

#include <QWidget>

namespace korvalin {

class ActivationRule : public QObject {
    Q_OBJECT
public:
    explicit ActivationRule(QWidget* mainWindow, QObject* parent = nullptr);

signals:
    // The main window's OnActivate.
    void activated();

private:
    void focusChanged(QWidget* now);

    QPointer<QWidget> m_mainWindow;
    // The program's window that last held the focus, message boxes not counted.
    QPointer<QWidget> m_lastFocusWindow;
};

} // namespace korvalin
