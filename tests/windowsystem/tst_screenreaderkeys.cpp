// Keys given to a screen reader first: a stand-in reader on a private bus keeps some keys
// and answers some late; the line edit shows only the keys it did not keep, in the order
// they were typed, and none of them before the reader's answer.
#include "app/application.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString controller = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");

// The registry's key listener as a screen reader makes it: keeps the keys whose text is in
// `kept`, answers the first press after `firstAnswerMs`, every other key at once.
class StandInReader : public QDBusVirtualObject {
public:
    QString kept;
    int firstAnswerMs = 0;
    int asked = 0;
    bool answering = true;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("NotifyListenersSync"))
            return false;
        const QDBusArgument deviceEvent = message.arguments().at(0).value<QDBusArgument>();
        quint32 type = 0;
        qint32 symbol = 0, time = 0;
        qint16 code = 0, modifiers = 0;
        QString text;
        bool isText = false;
        deviceEvent.beginStructure();
        deviceEvent >> type >> symbol >> code >> modifiers >> time >> text >> isText;
        deviceEvent.endStructure();
        message.setDelayedReply(true);
        const QDBusMessage reply = message.createReply(!text.isEmpty() && kept.contains(text));
        const int delay = asked++ == 0 ? firstAnswerMs : 0;
        if (answering)
            QTimer::singleShot(delay, [connection, reply] { QDBusConnection(connection).send(reply); });
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

} // namespace

class TestScreenReaderKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keys_data();
    void keys();
    void noAnswer();
    void noReader();

private:
    QPlatformAccessibility* platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    QProcess m_bus;
    StandInReader m_reader;
    std::unique_ptr<QLineEdit> m_edit;
};

void TestScreenReaderKeys::initTestCase()
{
    // A bus of the test's own, as the accessibility bus a screen reader listens on.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    const QString address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("a11y")).isConnected());
    QDBusConnection reader = QDBusConnection::connectToBus(address, QStringLiteral("reader"));
    QVERIFY(reader.registerService(registry));
    QVERIFY(reader.registerVirtualObject(controller, &m_reader));
    QVERIFY(platform());
}

void TestScreenReaderKeys::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    m_bus.terminate();
    m_bus.waitForFinished();
}

void TestScreenReaderKeys::init()
{
    platform()->setActive(true); // as when a screen reader listens
    m_reader.kept.clear();
    m_reader.firstAnswerMs = 0;
    m_reader.asked = 0;
    m_reader.answering = true;
    m_edit = std::make_unique<QLineEdit>();
    m_edit->show();
    m_edit->setFocus();
}

void TestScreenReaderKeys::keys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("firstAnswerMs");
    QTest::addColumn<QString>("shown");

    QTest::newRow("not kept") << "a"
                              << "" << 0 << "a";
    QTest::newRow("kept") << "u"
                          << "u" << 0 << "";
    // Qt's own bridge gives a key to the window once the reader has been silent for 100 ms.
    QTest::newRow("kept, answered after 400 ms") << "u"
                                                 << "u" << 400 << "";
    QTest::newRow("a later key answered first waits") << "ab"
                                                      << "" << 400 << "ab";
    QTest::newRow("one of two kept") << "ub"
                                     << "u" << 400 << "b";
}

void TestScreenReaderKeys::keys()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, firstAnswerMs);
    QFETCH(QString, shown);
    m_reader.kept = kept;
    m_reader.firstAnswerMs = firstAnswerMs;

    QTest::keyClicks(m_edit.get(), typed);
    QCOMPARE(m_edit->text(), QString()); // nothing before the reader has answered
    QTest::qWait(firstAnswerMs + 300);
    QCOMPARE(m_edit->text(), shown);
    QCOMPARE(m_reader.asked, 2 * typed.size()); // every press and release
}

void TestScreenReaderKeys::noAnswer()
{
    m_reader.answering = false;
    QTest::keyClick(m_edit.get(), Qt::Key_A);
    QTest::qWait(1000);
    QCOMPARE(m_edit->text(), QString()); // still waiting for a reader that may be busy
    QTRY_COMPARE_WITH_TIMEOUT(m_edit->text(), QStringLiteral("a"), 3000);
}

void TestScreenReaderKeys::noReader()
{
    platform()->setActive(false);
    QTest::keyClick(m_edit.get(), Qt::Key_A);
    QCOMPARE(m_edit->text(), QStringLiteral("a")); // at once
    QCOMPARE(m_reader.asked, 0);
}

int main(int argc, char** argv)
{
    korvalin::Application app(argc, argv);
    TestScreenReaderKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreaderkeys.moc"
