#include "windowsystem/screenreaderkeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QKeyEvent>

namespace korvalin {

namespace {

// Long enough for a reader that is still speaking; GTK's bridge waits as long as it takes.
constexpr int answerTimeoutMs = 2000;

// The key's name as Qt's bridge gives it to readers (they match some keys by it), else its text.
QString keyName(const QKeyEvent& key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backtab:
        return QStringLiteral("Backtab");
    case Qt::Key_Control:
        return QStringLiteral("Control_L");
    case Qt::Key_Left:
        return keypad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
    case Qt::Key_Right:
        return keypad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
    case Qt::Key_Up:
        return keypad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
    case Qt::Key_Down:
        return keypad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Backspace:
        return QStringLiteral("BackSpace");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_PageUp:
        return keypad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
    case Qt::Key_PageDown:
        return keypad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
    case Qt::Key_Home:
        return keypad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
    case Qt::Key_End:
        return keypad ? QStringLiteral("KP_End") : QStringLiteral("End");
    case Qt::Key_Clear:
        if (keypad)
            return QStringLiteral("KP_Begin");
        break;
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_CapsLock:
        return QStringLiteral("Caps_Lock");
    case Qt::Key_NumLock:
        return QStringLiteral("Num_Lock");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    default:
        break;
    }
    return key.text();
}

// AT-SPI's modifier bits (ATSPI_MODIFIER_SHIFT, _CONTROL, _ALT, _META), a key not counted as its own.
qint16 modifierBits(const QKeyEvent& key)
{
    qint16 bits = 0;
    const auto held = [&key](Qt::KeyboardModifier modifier, Qt::Key itself) {
        return (key.modifiers() & modifier) && key.key() != itself;
    };
    if (held(Qt::ShiftModifier, Qt::Key_Shift))
        bits |= 1 << 0;
    if (held(Qt::ControlModifier, Qt::Key_Control))
        bits |= 1 << 2;
    if (held(Qt::AltModifier, Qt::Key_Alt))
        bits |= 1 << 3;
    if (held(Qt::MetaModifier, Qt::Key_Meta))
        bits |= 1 << 4;
    return bits;
}

// The registry's DeviceEvent, (uinnisb): type (0 pressed, 1 released), key symbol, key code,
// modifiers, time, name or text, and whether that is text.
QDBusArgument deviceEvent(const QKeyEvent& key)
{
    const QString name = keyName(key);
    QDBusArgument event;
    event.beginStructure();
    event << quint32(key.type() == QEvent::KeyPress ? 0 : 1) << qint32(key.nativeVirtualKey())
          << qint16(key.nativeScanCode()) << modifierBits(key) << qint32(key.timestamp()) << name << !name.isEmpty();
    event.endStructure();
    return event;
}

} // namespace

ScreenReaderKeys::ScreenReaderKeys(QObject* parent) : QObject(parent) {}

ScreenReaderKeys::~ScreenReaderKeys() = default;

bool ScreenReaderKeys::take(QObject* receiver, QEvent* event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous() ||
        !QAccessible::isActive())
        return false;
    // Qt's own connection to the accessibility bus, made once a reader is listening.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
    call << QVariant::fromValue(deviceEvent(*key));
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, &ScreenReaderKeys::answered);
    // A copy that is not spontaneous: when it goes on, neither this nor Qt's bridge takes it again.
    auto copy = std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                            key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                            key->isAutoRepeat(), key->count());
    copy->setTimestamp(key->timestamp());
    m_held.push_back({receiver, std::move(copy), answer});
    return true;
}

void ScreenReaderKeys::answered()
{
    // Answers come in order; a key whose answer came first still waits for the keys before it.
    while (!m_held.empty() && m_held.front().answer->isFinished()) {
        Held held = std::move(m_held.front());
        m_held.pop_front();
        const QDBusPendingReply<bool> kept = *held.answer;
        held.answer->deleteLater();
        // No answer in time, or none at all: the key goes on, as Qt's bridge lets it.
        if ((!kept.isValid() || !kept.value()) && held.receiver)
            QCoreApplication::postEvent(held.receiver, held.key.release());
    }
}

} // namespace korvalin
