// Closes every message box soon after it is up, as a person would. The test
// that opened the box is blocked inside the box's own event loop meanwhile, so
// the closer polls QApplication::activeModalWidget() from a timer instead.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace korvalin {
class NoticeBox;
}

class NoticeCloser : public QObject {
    Q_OBJECT
public:
    // The ways a box can be closed; a rotating closer takes them in turn.
    enum Way { ClickOk, ReturnKey, EscapeKey, SpaceKey, CloseButton, WayCount };

    explicit NoticeCloser(QObject* parent = nullptr);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setRotating(bool on) { m_rotating = on; }
    int closed() const { return m_closed; }
    // The text the last box it closed showed.
    QString lastText() const { return m_lastText; }

    // Every message box that is up right now.
    static QList<korvalin::NoticeBox*> openNotices();

private:
    void poll();
    void close(korvalin::NoticeBox* box, Way way);

    QTimer m_timer;
    bool m_enabled = true;
    bool m_rotating = false;
    int m_closed = 0;
    QString m_lastText;
};
