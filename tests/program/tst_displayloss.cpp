// The X server dies under the running program (a killed Xvfb, a display that
// is shut down): the program must end by itself, promptly, and not by a crash
// that dumps core. Qt's xcb plugin ends the process with exit(1) once it sees
// the connection broken, also when a write reaches the dead socket first (the
// program ignores SIGPIPE, so that write fails instead of killing it). Each row
// has its own Xvfb and openbox.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

constexpr int StartTimeoutMs = 30000; // a loaded machine starts X slowly
constexpr int EndTimeoutMs = 15000;   // a hang bound, not a speed goal

// A private X server with a window manager, brought up by the e2e harness's
// xdisplay command, which prints the display and the server's pid once both are up.
class PrivateDisplay {
public:
    ~PrivateDisplay() { stop(); }

    // Empty once the server and openbox are up; otherwise what went wrong.
    QString start()
    {
        m_helper.start(qEnvironmentVariable("KORVALIN_XDISPLAY"),
                       {QStringLiteral("--window-manager"), QStringLiteral("openbox")});
        if (!m_helper.waitForStarted(StartTimeoutMs))
            return QStringLiteral("xdisplay did not start");
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!out.contains('\n') && clock.elapsed() < StartTimeoutMs && m_helper.state() == QProcess::Running) {
            m_helper.waitForReadyRead(100);
            out += m_helper.readAllStandardOutput();
        }
        const QList<QByteArray> words = out.simplified().split(' ');
        bool ok = words.size() == 2;
        if (ok)
            m_serverPid = words[1].toLongLong(&ok);
        if (!ok)
            return QStringLiteral("xdisplay brought up no display: %1")
                .arg(QString::fromLocal8Bit(m_helper.readAllStandardError().simplified()));
        m_display = QString::fromLatin1(words[0]);
        return {};
    }

    void kill(int signal) { ::kill(pid_t(m_serverPid), signal); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private:
    void stop()
    {
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.terminate(); // it stops the server and the window manager
            if (!m_helper.waitForFinished(10000)) {
                m_helper.kill();
                m_helper.waitForFinished(5000);
            }
        }
        m_serverPid = 0;
    }

public:
    // The standard output of an X client run on this display.
    QByteArray query(const QString& program, const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return p.readAllStandardOutput();
    }

    bool boxVisible() const
    {
        // The boxes carry the application title, with single spaces; the main window has doubled ones.
        return !query(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^KORVALIN ver 1.0 by ")})
                    .trimmed()
                    .isEmpty();
    }

    void pressReturn() const { query(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}); }

private:
    QProcess m_helper;
    qint64 m_serverPid = 0;
    QString m_display;
};

} // namespace

class TestDisplayLoss : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void serverDies_data();
    void serverDies();

private:
    QString m_program;
};

void TestDisplayLoss::initTestCase()
{
    m_program = qEnvironmentVariable("KORVALIN_PROGRAM");
    QVERIFY2(QFileInfo(m_program).isExecutable(), "KORVALIN_PROGRAM names no program");
    QVERIFY2(QFileInfo(qEnvironmentVariable("KORVALIN_XDISPLAY")).isExecutable(), "KORVALIN_XDISPLAY names no command");
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
}

void TestDisplayLoss::serverDies_data()
{
    QTest::addColumn<bool>("boxOpen");
    QTest::addColumn<int>("signal");
    QTest::newRow("killed while the first box is open") << true << int(SIGKILL);
    QTest::newRow("killed while the program waits for the user") << false << int(SIGKILL);
    QTest::newRow("shut down while the first box is open") << true << int(SIGTERM);
    QTest::newRow("shut down while the program waits for the user") << false << int(SIGTERM);
}

void TestDisplayLoss::serverDies()
{
    QFETCH(bool, boxOpen);
    QFETCH(int, signal);

    PrivateDisplay display;
    const QString failed = display.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QProcess program;
    program.setProcessEnvironment(display.environment());
    program.start(m_program, {});
    QVERIFY(program.waitForStarted(StartTimeoutMs));
    QVERIFY2(QTest::qWaitFor([&] { return display.boxVisible(); }, StartTimeoutMs), "the first box did not come up");
    if (!boxOpen) {
        // Close the first trick's three boxes, as the user would.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!display.boxVisible())
                             return true;
                         display.pressReturn();
                         return false;
                     },
                     StartTimeoutMs),
                 "the first trick's boxes did not close");
    }
    QCOMPARE(program.state(), QProcess::Running);

    QElapsedTimer clock;
    clock.start();
    display.kill(signal);
    const bool ended = program.waitForFinished(EndTimeoutMs);
    const qint64 ms = clock.elapsed();
    const QByteArray said = program.readAllStandardError();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end after the display went away");
    qInfo("display loss: the program ended %lld ms after the server, %s %d, saying: %s", qlonglong(ms),
          program.exitStatus() == QProcess::NormalExit ? "exit status" : "killed by signal", program.exitCode(),
          said.simplified().constData());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the program died of signal %1").arg(program.exitCode())));
    QCOMPARE(program.exitCode(), 1); // Qt's xcb plugin: exit(1) once the connection is broken
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"
