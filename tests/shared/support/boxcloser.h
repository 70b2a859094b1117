// Closes every message box the program opens with Enter, as a user would, and
// notes each box's title and text. It polls: a box runs its own nested loop, so
// the test's code is blocked inside the call that opened it.
#pragma once

#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QApplication>
#include <QList>
#include <QTest>
#include <QTimer>

#include <functional>

class BoxCloser : public QObject {
public:
    struct Box {
        QString title;
        QString text;
    };

    // Only boxes over owner, when one is given, so that two windows' closers never share a box.
    explicit BoxCloser(QWidget* owner = nullptr) : m_owner(owner)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &BoxCloser::poll);
        m_timer.start();
    }

    QList<Box> seen;
    // Runs when a box is found open, before it is closed.
    std::function<void(korvalin::NoticeBox*)> onOpen;

private:
    void poll()
    {
        auto* box = qobject_cast<korvalin::NoticeBox*>(QApplication::activeModalWidget());
        // Boxes live on the stack, so the next one may have the same address: mark each.
        if (!box || !box->isVisible() || box->property("closerSaw").toBool())
            return;
        if (m_owner && box->parentWidget() != m_owner)
            return;
        box->setProperty("closerSaw", true);
        seen.append({box->windowTitle(), box->textBlock()->text()});
        if (onOpen)
            onOpen(box);
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
    }

    QWidget* m_owner;
    QTimer m_timer;
};
