// The application object: its title, the one first activation of the main
// window, and failures in handlers turned into an error box.
#include "app/application.h"
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"
#include "ui/titles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <stdexcept>

using namespace korvalin;

namespace {

// What the window system says when the focus leaves for another application, or
// comes back (QApplication::setActiveWindow is deprecated from Qt 6.5, Debian 13).
void systemActivates(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0) // renamed in Qt 6.7; Debian 13 has 6.8
    QWindowSystemInterface::handleFocusWindowChanged<QWindowSystemInterface::SynchronousDelivery>(
        handle, Qt::ActiveWindowFocusReason);
#else
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        handle, Qt::ActiveWindowFocusReason);
#endif
}

korvalin::Application* app()
{
    return static_cast<korvalin::Application*>(qApp);
}

// A stand-in for the main window: a cell, a button that opens a notice, and a handler that fails.
struct StandIn : QWidget {
    StandIn()
    {
        auto* layout = new QVBoxLayout(this);
        cell = new QLineEdit(this);
        notice = new QPushButton(QStringLiteral("notice"), this);
        layout->addWidget(cell);
        layout->addWidget(notice);
        connect(notice, &QPushButton::clicked, this, [this] { ShowNotice(*app(), this, "a notice"); });
    }
    void fail()
    {
        ++throws;
        throw std::runtime_error(failure);
    }
    QLineEdit* cell;
    QPushButton* notice;
    int throws = 0;
    std::string failure; // UTF-8, as what() texts are
};

void clickThroughWindow(QWidget* button)
{
    QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(button->window(), button->rect().center()));
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void titles();
    void activationComesOnceOnTheFirstFocus();
    void exceptionInAHandlerShowsAnErrorBoxAndTheLoopGoesOn_data();
    void exceptionInAHandlerShowsAnErrorBoxAndTheLoopGoesOn();
};

void TestShell::titles()
{
    const QString title = app()->title();
    QCOMPARE(title, QStringLiteral("KORVALIN ver 1.0 by TARLOX software - ") + QLatin1String(ContactPhone));
    QVERIFY(!title.contains(QStringLiteral("  ")));
    QString caption = mainWindowCaption();
    QVERIFY(caption.contains(QStringLiteral("  by  ")));
    QCOMPARE(caption.replace(QStringLiteral("  by  "), QStringLiteral(" by ")), title);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{3}/\\d{3}-\\d{4}$")).match(QLatin1String(ContactPhone)).hasMatch());
    // A display name would be appended by Qt to every window's title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
}

void TestShell::activationComesOnceOnTheFirstFocus()
{
    StandIn window;
    int activations = 0;
    app()->setMainWindow(&window, [&] { ++activations; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(activations, 1);
    QCOMPARE(QApplication::focusWidget(), window.cell);

    // A notice closing hands the focus back: no activation.
    NoticeWatcher poller([](QDialog* box) { box->accept(); });
    window.notice->setFocus();
    clickThroughWindow(window.notice);
    QCOMPARE(poller.boxesSeen(), 1);
    window.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), window.notice);

    // Another application takes the focus, then the user comes back.
    systemActivates(nullptr);
    QTRY_VERIFY(!QApplication::focusWidget());
    systemActivates(&window);
    QTRY_COMPARE(QApplication::focusWidget(), window.notice);

    // Minimise and restore.
    window.showMinimized();
    systemActivates(nullptr);
    window.showNormal();
    systemActivates(&window);
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);

    // Let any activation that was wrongly queued arrive before counting.
    QCoreApplication::processEvents();
    QCOMPARE(activations, 1);
}

void TestShell::exceptionInAHandlerShowsAnErrorBoxAndTheLoopGoesOn_data()
{
    QTest::addColumn<QString>("failure"); // thrown as UTF-8, as what() texts are
    QTest::newRow("ASCII") << QStringLiteral("Neocekivana greska u rukovaocu");
    QTest::newRow("Serbian letters") << QStringLiteral("Neo\u010dekivana gre\u0161ka \u0110");
    QTest::newRow("beyond Windows-1250") << QStringLiteral("\u0413\u0440\u0435\u0448\u043a\u0430 \u2717");
}

void TestShell::exceptionInAHandlerShowsAnErrorBoxAndTheLoopGoesOn()
{
    QFETCH(QString, failure);
    StandIn window;
    window.failure = failure.toStdString();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString title, text;
    NoticeWatcher poller([&](QDialog* box) {
        title = box->windowTitle();
        text = box->findChild<NoticeText*>()->text();
        box->accept();
    });
    // Thrown from a queued call, the way the first activation reaches its handler.
    // (Thrown from a click, Qt's own frames above the handler are skipped by the
    // unwinding and leak the copied mouse event; the box and the loop behave the same.)
    QMetaObject::invokeMethod(&window, &StandIn::fail, Qt::QueuedConnection);
    QTRY_COMPARE(window.throws, 1);
    QTRY_COMPARE(poller.boxesSeen(), 1);
    QCOMPARE(title, app()->title());
    QCOMPARE(text, failure); // character for character, not its UTF-8 bytes read as Windows-1250

    // The loop and the window go on: the next click is handled as usual.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    clickThroughWindow(window.notice);
    QCOMPARE(poller.boxesSeen(), 2);
    QVERIFY(!app()->terminateRequested());
}

KORVALIN_APP_TEST_MAIN(TestShell)

#include "tst_shell.moc"
