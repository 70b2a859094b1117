// A close of the main window that comes from the window system ends the program
// also while a notice blocks the window, as X11's window managers, Wayland's
// compositors and Qt's own title bars send it; with no notice open it ends it as always. The terminate
// request holds for the rest of a run, so CTest runs each row in a process of its own.
#include "app/application.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/noticebox.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using namespace korvalin;

namespace {

korvalin::Application* app()
{
    return static_cast<korvalin::Application*>(qApp);
}

// Queued, as Qt's X11 and Wayland platforms hand on WM_DELETE_WINDOW, xdg_toplevel.close and
// Qt's own title bar's close button.
void sendClose(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent(window);
}

} // namespace

class TestCloseWhileBlocked : public QObject {
    Q_OBJECT
private slots:
    void closeEndsTheRun_data();
    void closeEndsTheRun();
};

void TestCloseWhileBlocked::closeEndsTheRun_data()
{
    QTest::addColumn<bool>("noticeOpen");
    QTest::newRow("notice open") << true;
    QTest::newRow("no notice") << false;
}

void TestCloseWhileBlocked::closeEndsTheRun()
{
    QFETCH(bool, noticeOpen);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("notice"), &window);
    layout->addWidget(button);
    bool returned = false;
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        ShowNotice(*app(), &window, "a notice");
        returned = true;
    });
    app()->setMainWindow(&window, [] {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool blockedWhenSent = false;
    NoticeWatcher poller([&](QDialog* box) {
        blockedWhenSent = QApplication::activeModalWidget() == box;
        sendClose(window.windowHandle());
        // A close that goes nowhere leaves the box open: the test closes it to report.
        QTimer::singleShot(3000, box, &QDialog::reject);
    });
    if (noticeOpen) {
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        QVERIFY(blockedWhenSent);
        QCOMPARE(poller.boxesSeen(), 1);
    } else {
        sendClose(window.windowHandle());
        QCoreApplication::processEvents();
    }
    QVERIFY2(app()->terminateRequested(), "the close of the main window did not end the run");
}

int main(int argc, char** argv)
{
    korvalin::Application application(argc, argv);
    TestCloseWhileBlocked test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closewhileblocked.moc"
