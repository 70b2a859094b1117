// The terminate request from outside: SIGTERM (shutdown), SIGHUP (log-off of
// the terminal) and SIGINT (Ctrl+C) end the program with status 0, idle or with
// a notice open, and a handler waiting in notices still runs to its end.
//
// Each case runs in a child process of this test, because a terminated
// application object cannot be started again.
#include "app/application.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/noticebox.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

// Child: a stand-in main window whose first activation shows three notices.
int runChild(int argc, char** argv, const QByteArray& scenario)
{
    korvalin::Application app(argc, argv);
    QWidget window;
    QLineEdit cell(&window); // the first focus is what activates the window
    int returned = 0;
    const bool withBox = scenario == "box";
    app.setMainWindow(&window, [&] {
        if (!withBox)
            return;
        for (int i = 0; i < 3; ++i) {
            korvalin::ShowNotice(app, &window, "waiting for a signal");
            ++returned;
        }
        say("handler-done");
    });
    NoticeWatcher poller([&](QDialog*) {
        if (poller.boxesSeen() == 1)
            say("ready");
    });
    if (!withBox)
        QTimer::singleShot(0, [] { say("ready"); });
    window.show();
    app.runEventLoop();
    say(!withBox || returned == 3 ? "ended" : "lost");
    return 0;
}

bool waitForLine(QProcess& process, const QByteArray& line)
{
    QDeadlineTimer deadline(30000);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        seen += process.readAllStandardOutput();
        if (seen.contains(line + '\n'))
            return true;
        if (process.state() != QProcess::Running)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

// The signal handlers are in place once the kernel lists the signal as caught.
bool waitForHandler(qint64 pid, int sig)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1)
                    return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class TestTerminate : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheRunWithStatusZero_data();
    void signalEndsTheRunWithStatusZero();
    void programExitsZeroOnSignal_data();
    void programExitsZeroOnSignal();
};

void TestTerminate::signalEndsTheRunWithStatusZero_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<int>("sig");
    for (const char* scenario : {"idle", "box"}) {
        QTest::addRow("%s SIGTERM", scenario) << QByteArray(scenario) << SIGTERM;
        QTest::addRow("%s SIGINT", scenario) << QByteArray(scenario) << SIGINT;
        QTest::addRow("%s SIGHUP", scenario) << QByteArray(scenario) << SIGHUP;
    }
}

void TestTerminate::signalEndsTheRunWithStatusZero()
{
    QFETCH(QByteArray, scenario);
    QFETCH(int, sig);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(scenario)});
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitForLine(child, "ready"), child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), sig);
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.contains("ended\n"), out.constData());
    if (scenario == "box")
        QVERIFY2(out.contains("handler-done\n"), out.constData());
}

void TestTerminate::programExitsZeroOnSignal_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestTerminate::programExitsZeroOnSignal()
{
    QFETCH(int, sig);
    QProcess program;
    program.start(QStringLiteral(KORVALIN_BINARY), {});
    QVERIFY(program.waitForStarted());
    QVERIFY(waitForHandler(program.processId(), sig));
    ::kill(pid_t(program.processId()), sig);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
    TestTerminate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminate.moc"
