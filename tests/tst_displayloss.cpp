// The X server dies under the running program (a killed Xvfb, a display that
// is shut down): the program must end by itself, promptly, with a normal exit
// rather than a crash, so that it neither hangs nor leaves a core dump. Qt's
// xcb plugin ends the process with exit(1) once the connection is gone, so the
// exit status here is 1. Each row runs on its own Xvfb and openbox.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

constexpr int StartTimeoutMs = 30000; // a loaded machine starts X slowly
constexpr int EndTimeoutMs = 15000;   // a hang bound, not a speed goal

// A private X server on a display number it picks itself, with a window manager.
class PrivateDisplay {
public:
    ~PrivateDisplay()
    {
        for (QProcess* p : {&m_wm, &m_server})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QString start()
    {
        // -displayfd 1: Xvfb takes a free display and writes its number once it accepts clients.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(StartTimeoutMs))
            return QStringLiteral("Xvfb did not start");
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!out.contains('\n') && clock.elapsed() < StartTimeoutMs && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display number");
        m_display = QStringLiteral(":%1").arg(number);

        m_wm.setProcessEnvironment(environment());
        m_wm.start(QStringLiteral("openbox"), {});
        if (!m_wm.waitForStarted(StartTimeoutMs))
            return QStringLiteral("openbox did not start");
        // Windows mapped before the window manager is up are never managed.
        if (!QTest::qWaitFor(
                [this] {
                    return query(QStringLiteral("xprop"),
                                 {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains("window id");
                },
                StartTimeoutMs))
            return QStringLiteral("openbox did not come up on %1 (%2): %3")
                .arg(m_display,
                     m_wm.state() == QProcess::Running ? QStringLiteral("running")
                                                       : QStringLiteral("ended with %1").arg(m_wm.exitCode()),
                     QString::fromLocal8Bit(m_wm.readAllStandardError().simplified()));
        return {};
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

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

    void kill(int signal) { ::kill(pid_t(m_server.processId()), signal); }

private:
    QProcess m_server;
    QProcess m_wm;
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
    qInfo("display loss: the program ended %lld ms after the server, status %d, saying: %s", qlonglong(ms),
          program.exitCode(), said.simplified().constData());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("the program died of signal %1 instead of ending").arg(program.exitCode())));
    QCOMPARE(program.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"
