// A cell's context menu is a window of its own, and Tab while it is open gives
// it the keyboard focus. Giving the focus back to the main window is no
// activation, so it must not start a trick, however the menu was closed.
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/programsession.h"

#include <QLineEdit>
#include <QMenu>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace korvalin;

class TestPopupFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void contextMenuGivesFocusBack_data();
    void contextMenuGivesFocusBack();

private:
    std::unique_ptr<ProgramSession> m_session;
};

void TestPopupFocus::initTestCase()
{
    m_session = std::make_unique<ProgramSession>(*static_cast<Application*>(qApp), 3);
    QVERIFY(m_session->start());
}

void TestPopupFocus::contextMenuGivesFocusBack_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("close");
    QTest::newRow("cell of 0, Escape") << 0 << "escape";
    QTest::newRow("cell of 98, Escape") << 98 << "escape";
    QTest::newRow("key cell of 45, click outside") << 45 << "click outside";
    QTest::newRow("cell of 99, Select All") << 99 << "select all";
}

void TestPopupFocus::contextMenuGivesFocusBack()
{
    QFETCH(int, number);
    QFETCH(QString, close);
    TForm1& form = m_session->form();
    RecordingEngine& engine = m_session->engine();
    const int starts = engine.starts();

    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit* cell = form.cellOf(number);
    QWindow* window = form.windowHandle();
    const QPoint at = cell->mapTo(&form, cell->rect().center());
    QTest::mouseClick(window, Qt::RightButton, {}, at);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Tab inside the open menu hands it the keyboard focus.
    QTest::keyClick(window, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), menu);

    if (close == "escape") {
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    } else if (close == "click outside") {
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        QAction* selectAll = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().contains(QLatin1String("Select All")))
                selectAll = a;
        QVERIFY(selectAll);
        selectAll->trigger();
        menu->close();
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCoreApplication::processEvents();
    form.activateWindow(); // as the window manager does when the menu is gone
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCoreApplication::processEvents();

    QCOMPARE(engine.starts(), starts);
    QCOMPARE(m_session->activations(), 1);
}

KORVALIN_APP_TEST_MAIN(TestPopupFocus)
#include "tst_popupfocus.moc"
