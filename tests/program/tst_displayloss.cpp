// The X server dies under the running program (a killed Xvfb, a display that
// is shut down): the program must end by itself, promptly, and not by a crash
// that dumps core. Qt's xcb plugin ends the process with exit(1) once it sees
// the connection broken, also when a write reaches the dead socket first (the
// program ignores SIGPIPE, so that write fails instead of killing it). Each row
// has its own Xvfb and openbox.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

constexpr int StartTimeoutMs = 30000; // a loaded machine starts X slowly
constexpr int EndTimeoutMs = 15000;   // a hang bound, not a speed goal

// A private X server on a display number it picks itself, with a window manager.
class PrivateDisplay {
public:
    ~PrivateDisplay() { stop(); }

    // Empty once the server and openbox are up; otherwise what went wrong.
    QString start()
    {
        QString failed;
        // Servers started side by side race for numbers; the loser tries again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            failed = startOnce();
            if (failed.isEmpty())
                return {};
            stop();
        }
        return failed;
    }

    void kill(int signal) { ::kill(pid_t(m_serverPid), signal); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(m_number));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private:
    // Two servers started side by side can end up answering for one number;
    // a screen height of its own tells this server from any other.
    bool ownsDisplay() const
    {
        return m_server.state() == QProcess::Running &&
               query(QStringLiteral("xwininfo"), {QStringLiteral("-root")})
                   .contains(QStringLiteral("Height: %1\n").arg(m_height).toLatin1());
    }

    QString startOnce()
    {
        // -displayfd 1: Xvfb takes a free display and writes its number once it accepts clients.
        m_height = 600 + int(QRandomGenerator::global()->bounded(400));
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x%1x24").arg(m_height), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(StartTimeoutMs))
            return QStringLiteral("Xvfb did not start");
        m_serverPid = m_server.processId();
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!out.contains('\n') && clock.elapsed() < StartTimeoutMs && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
        }
        bool ok = false;
        m_number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display number");
        if (!ownsDisplay())
            return QStringLiteral("Xvfb lost display :%1 to another server").arg(m_number);

        m_wm.setProcessEnvironment(environment());
        m_wm.start(QStringLiteral("openbox"), {});
        if (!m_wm.waitForStarted(StartTimeoutMs))
            return QStringLiteral("openbox did not start");
        // Windows mapped before the window manager is up are never managed.
        const bool up = QTest::qWaitFor(
            [this] {
                return m_wm.state() != QProcess::Running ||
                       query(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains("window id");
            },
            StartTimeoutMs);
        if (!up || m_wm.state() != QProcess::Running || !ownsDisplay())
            return QStringLiteral("openbox did not come up on :%1: %2")
                .arg(m_number)
                .arg(QString::fromLocal8Bit(m_wm.readAllStandardError().simplified()));
        return {};
    }

    void stop()
    {
        for (QProcess* p : {&m_wm, &m_server})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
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
    QProcess m_server;
    QProcess m_wm;
    qint64 m_serverPid = 0;
    int m_number = -1;
    int m_height = 0;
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
