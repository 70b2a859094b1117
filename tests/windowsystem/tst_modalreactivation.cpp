// The window that takes the keyboard while a modal box is open: when the
// desktop activates the main window behind the box, the box is activated
// again; with the box closed, or beside a window that is not modal, the
// activated window keeps the keyboard.
#include "windowsystem/modalreactivation.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using namespace korvalin;

class TestModalReactivation : public QObject {
    Q_OBJECT
private slots:
    void activatingTheMainWindow_data();
    void activatingTheMainWindow();
};

void TestModalReactivation::activatingTheMainWindow_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<bool>("boxActive");

    QTest::newRow("a modal box open") << true << false << true;
    QTest::newRow("the modal box closed") << true << true << false;
    QTest::newRow("a window open that is not modal") << false << false << false;
}

void TestModalReactivation::activatingTheMainWindow()
{
    QFETCH(bool, modal);
    QFETCH(bool, closeFirst);
    QFETCH(bool, boxActive);

    ModalReactivation reactivation;
    QWidget main;
    main.resize(300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QDialog box(&main);
    box.setModal(modal);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    if (closeFirst)
        box.hide();

    // What a click on the main window, or the task bar's activation, does on a
    // desktop that knows nothing of the box.
    main.windowHandle()->requestActivate();
    QWindow* const expected = boxActive ? box.windowHandle() : main.windowHandle();
    QTRY_COMPARE(QGuiApplication::focusWindow(), expected);
    // And it stays so: no activation goes back and forth.
    QTest::qWait(100);
    QCOMPARE(QGuiApplication::focusWindow(), expected);
}

QTEST_MAIN(TestModalReactivation)
#include "tst_modalreactivation.moc"
