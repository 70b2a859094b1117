// Acts on message boxes from inside a test: a modal box blocks the test's own
// code, so a timer started beforehand checks for it every few milliseconds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

class ModalPoller : public QObject {
public:
    // act(box) is called once for each new modal box that becomes the active modal widget.
    explicit ModalPoller(std::function<void(QDialog*)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalPoller::poll);
        m_timer.start(5);
    }

    int boxesSeen() const { return m_seen; }

private:
    void poll()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box == m_last || !box->isVisible())
            return;
        m_last = box;
        ++m_seen;
        m_act(box);
    }

    std::function<void(QDialog*)> m_act;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    int m_seen = 0;
};
