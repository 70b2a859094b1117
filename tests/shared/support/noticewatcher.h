// Finds the message boxes a test opens and acts on each one once: reads it,
// hands it to the test, and closes it in a given way or leaves it open. A modal
// box blocks the test's own code inside the box's nested loop, so a timer
// started beforehand looks for one every few milliseconds.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QWidget;

namespace korvalin {
class NoticeBox;
}

class NoticeWatcher : public QObject {
public:
    // The ways a box can be closed, which a rotating watcher takes in turn, and
    // leaving it to the test.
    enum Way { ClickOk, ReturnKey, EnterKey, EscapeKey, SpaceKey, CloseButton, LeaveOpen };

    struct Box {
        QString title;
        QString text;
    };

    // Closes every notice by way; with an owner, only boxes over it, so that
    // two windows' watchers never share a box.
    explicit NoticeWatcher(Way way = ClickOk, QWidget* owner = nullptr);
    // Hands every modal dialog to act, which may close it, read it or leave it open.
    explicit NoticeWatcher(std::function<void(QDialog*)> act);

    void setRotating(bool on) { m_rotating = on; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setInterval(int ms) { m_timer.setInterval(ms); }
    // Only a notice on screen: its first paint is part of what is checked. A
    // notice that failed to be modal is found too, so that it cannot hang the test.
    void setOnScreenOnly(bool on) { m_onScreenOnly = on; }

    // Runs for each box found, before it is closed.
    std::function<void(QDialog*)> onOpen;

    // The title and text of every notice found, in turn; a long run keeps
    // only the last, so that its heap stays flat.
    QList<Box> seen;
    void setKeepOnlyLast(bool on) { m_keepOnlyLast = on; }
    int boxesSeen() const { return m_boxesSeen; }
    int closed() const { return m_closed; }
    // The text of the last notice found.
    QString lastText() const { return seen.isEmpty() ? QString() : seen.last().text; }

    // Every message box that is up right now.
    static QList<korvalin::NoticeBox*> openNotices();
    // Closes box as a user would by way.
    static void close(QDialog* box, Way way);

private:
    void poll();
    QDialog* findBox() const;

    QTimer m_timer;
    Way m_way;
    QWidget* m_owner;
    bool m_rotating = false;
    bool m_enabled = true;
    bool m_anyDialog = false;
    bool m_onScreenOnly = false;
    bool m_keepOnlyLast = false;
    // Boxes live on the stack, so the next one may have the address of the last: each is kept until it is gone.
    QList<QPointer<QDialog>> m_handled;
    QPointer<QDialog> m_firstSeen;
    int m_boxesSeen = 0;
    int m_closed = 0;
};
