#include "app/activationrule.h"

#include <QApplication>
#include <QDialog>

namespace korvalin {

ActivationRule::ActivationRule(QWidget* mainWindow, QObject* parent) : QObject(parent), m_mainWindow(mainWindow)
{
    // Qt's own WindowActivate comes after every box, every switch back and every
    // restore, so the rule follows the focus instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void ActivationRule::focusChanged(QWidget* now)
{
    if (!now)
        return; // the focus left the program: nothing to note
    QWidget* window = now->window();
    if (qobject_cast<QDialog*>(window) || window->windowType() == Qt::Popup)
        return; // a message box or a cell's context menu keeps the window it was opened over
    if (window == m_lastFocusWindow)
        return;
    m_lastFocusWindow = window;
    if (window == m_mainWindow)
        emit activated();
}

} // namespace korvalin
