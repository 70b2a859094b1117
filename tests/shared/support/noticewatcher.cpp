#include "tests/shared/support/noticewatcher.h"

#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using korvalin::NoticeBox;

NoticeWatcher::NoticeWatcher(Way way, QWidget* owner) : m_way(way), m_owner(owner)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &NoticeWatcher::poll);
    m_timer.start();
}

// Any dialog, not only the program's notices: the error box of a handler that failed is one too.
NoticeWatcher::NoticeWatcher(std::function<void(QDialog*)> act) : NoticeWatcher(LeaveOpen)
{
    onOpen = std::move(act);
    m_anyDialog = true;
}

QList<NoticeBox*> NoticeWatcher::openNotices()
{
    QList<NoticeBox*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<NoticeBox*>(w); box && box->isVisible())
            open << box;
    return open;
}

QDialog* NoticeWatcher::findBox() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (m_anyDialog)
        return qobject_cast<QDialog*>(modal);
    auto* box = qobject_cast<NoticeBox*>(modal);
    if (!box && m_onScreenOnly && !openNotices().isEmpty())
        box = openNotices().first();
    if (box && m_onScreenOnly && (!box->windowHandle() || !box->windowHandle()->isExposed()))
        return nullptr;
    return box;
}

void NoticeWatcher::poll()
{
    if (!m_enabled)
        return;
    QDialog* box = findBox();
    if (!box || !box->isVisible() || (m_owner && box->parentWidget() != m_owner))
        return;
    m_handled.removeAll(nullptr);
    if (m_handled.contains(box))
        return;
    // Shown boxes are activated and exposed through the window system's queue,
    // which the loop may empty after its timers: a timer overdue by the time the
    // box is shown (a slow or busy machine) would find it before it holds the
    // focus. So a box is taken at a second look, posted for the next loop pass,
    // by when that queue has been delivered.
    if (m_firstSeen != box) {
        m_firstSeen = box;
        QMetaObject::invokeMethod(this, &NoticeWatcher::poll, Qt::QueuedConnection);
        return;
    }
    m_handled.append(box);
    ++m_boxesSeen;
    if (m_keepOnlyLast)
        seen.clear();
    if (auto* notice = qobject_cast<NoticeBox*>(box))
        seen.append({notice->windowTitle(), notice->textBlock()->text()});
    if (onOpen)
        onOpen(box);
    if (m_way == LeaveOpen || !box->isVisible())
        return;
    const Way way = m_rotating ? Way(m_closed % LeaveOpen) : m_way;
    ++m_closed;
    close(box, way);
}

void NoticeWatcher::close(QDialog* box, Way way)
{
    auto* notice = qobject_cast<NoticeBox*>(box);
    QWidget* ok = notice ? static_cast<QWidget*>(notice->okButton()) : box;
    QWidget* focus = box->focusWidget() ? box->focusWidget() : ok;
    switch (way) {
    case ClickOk:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case ReturnKey:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case EnterKey:
        QTest::keyClick(focus, Qt::Key_Enter);
        break;
    case EscapeKey:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case SpaceKey:
        QTest::keyClick(ok, Qt::Key_Space);
        break;
    case CloseButton:
        // What the title-bar button and Alt+F4 ask of the window, through the window system.
        if (box->windowHandle())
            box->windowHandle()->close();
        else
            box->close();
        break;
    case LeaveOpen:
        break;
    }
}
