#include "noticecloser.h"

#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using korvalin::NoticeBox;

NoticeCloser::NoticeCloser(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &NoticeCloser::poll);
    m_timer.start();
}

QList<NoticeBox*> NoticeCloser::openNotices()
{
    QList<NoticeBox*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<NoticeBox*>(w); box && box->isVisible())
            open << box;
    return open;
}

void NoticeCloser::poll()
{
    if (!m_enabled)
        return;
    auto* box = qobject_cast<NoticeBox*>(QApplication::activeModalWidget());
    if (!box && !openNotices().isEmpty())
        box = openNotices().first(); // a box that failed to be modal must not hang the test
    // Only a box that is on screen: its first paint is part of what is checked.
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
        return;
    const Way way = m_rotating ? Way(m_closed % WayCount) : ClickOk;
    ++m_closed;
    m_lastText = box->textBlock()->text();
    close(box, way);
}

void NoticeCloser::close(NoticeBox* box, Way way)
{
    QWidget* focus = box->focusWidget() ? box->focusWidget() : box->okButton();
    switch (way) {
    case ClickOk:
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        break;
    case ReturnKey:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case EscapeKey:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case SpaceKey:
        QTest::keyClick(box->okButton(), Qt::Key_Space);
        break;
    case CloseButton:
        box->close(); // what the title-bar button and Alt+F4 ask of the window
        break;
    case WayCount:
        break;
    }
}
