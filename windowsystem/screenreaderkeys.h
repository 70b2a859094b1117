// Gives each key to the screen reader first and holds it until the reader has said whether
// it keeps the key, as GTK's bridge does. Qt's own bridge waits 100 ms and then gives the key
// to the window: Orca, still reading after a key of its own, answers later, and its next key
// (flat review's, where-am-I's) reached the focused cell or button.
#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QDBusPendingCallWatcher;
class QKeyEvent;

namespace korvalin {

class ScreenReaderKeys : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderKeys(QObject* parent = nullptr);
    ~ScreenReaderKeys() override;

    // True when the key was taken: it reaches its receiver later, unless the reader keeps it.
    // Anything but a key from the window system, or a key with no reader listening, is not taken.
    bool take(QObject* receiver, QEvent* event);

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> key;
        QDBusPendingCallWatcher* answer;
    };
    void answered();

    std::deque<Held> m_held; // in the order the keys came, which is the order they go on in
};

} // namespace korvalin
