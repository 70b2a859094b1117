// The main window with the real application object: its first activation
// deals exactly one trick, which ends with the focus on the guess button, and
// nothing later starts another by itself. The functions run in order on the one
// window of the run, as the program has.
#include "app/application.h"
#include "tests/shared/fakes/fakeengine.h"
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/form1.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#ifndef KORVALIN_DESKTOP_FILE
#error "KORVALIN_DESKTOP_FILE names the desktop entry in the source tree"
#endif

using namespace korvalin;

namespace {

Application& app()
{
    return *static_cast<Application*>(QCoreApplication::instance());
}

QString desktopEntry(const QString& key)
{
    QFile file(QStringLiteral(KORVALIN_DESKTOP_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

enum Later { AnotherWindow, MinimiseRestore, RevealBoxCloses, AgainButton };

} // namespace

class TestFirstActivation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstActivationStartsOneTrick();
    void laterFocusStartsNoTrick_data();
    void laterFocusStartsNoTrick();
    void desktopIdentity();
    void cleanupTestCase();

private:
    bool bringBack();

    FakeEngine m_engine;
    std::unique_ptr<Form1> m_form;
    NoticeWatcher m_boxes{NoticeWatcher::ReturnKey}; // every box: the main window is the only owner in this run
    // What the window looked like when the first box opened.
    bool m_visibleAtFirstBox = false;
    bool m_emptyAtFirstBox = false;
    QWidget* m_focusAtFirstBox = nullptr;
};

void TestFirstActivation::initTestCase()
{
    m_form = std::make_unique<Form1>(m_engine, app());
    Form1* form = m_form.get();
    app().setMainWindow(form, [form] { form->FormActivate(); });
    m_boxes.onOpen = [this](QDialog*) {
        if (m_boxes.seen.size() != 1)
            return;
        m_visibleAtFirstBox = m_form->isVisible();
        m_focusAtFirstBox = m_form->focusWidget();
        m_emptyAtFirstBox = true;
        for (QLineEdit* cell : m_form->findChildren<QLineEdit*>())
            m_emptyAtFirstBox = m_emptyAtFirstBox && cell->text().isEmpty();
    };
}

bool TestFirstActivation::bringBack()
{
    // After a box the offscreen platform leaves nothing active until asked.
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        return false;
    QCoreApplication::processEvents(); // the activation signal is queued
    return !QApplication::activeModalWidget();
}

void TestFirstActivation::firstActivationStartsOneTrick()
{
    QCOMPARE(m_engine.starts, 0); // creating the window starts nothing
    m_form->show();
    QTRY_COMPARE(m_engine.finishedStarts, 1);

    QCOMPARE(m_engine.starts, 1);
    QCOMPARE(m_boxes.seen.size(), 3);
    for (const NoticeWatcher::Box& box : m_boxes.seen)
        QCOMPARE(box.title, app().title());
    QVERIFY(m_visibleAtFirstBox);
    QVERIFY(m_emptyAtFirstBox);
    // The press in code did not move the focus: it is still where activation put it.
    QCOMPARE(m_focusAtFirstBox, m_form->cellOf(0));
    for (int n = 0; n < 100; ++n)
        QCOMPARE(m_form->cellOf(n)->text(), QString::fromStdString(FakeEngine::dealtText(n)));
    // The trick's last focus move wins over the cell of 0 that the activation focused.
    QCOMPARE(m_form->focusWidget(), m_form->BitBtn1);
    QVERIFY(bringBack());
    QCOMPARE(QApplication::focusWidget(), m_form->BitBtn1);
    QCOMPARE(m_engine.starts, 1);
    QCOMPARE(m_boxes.seen.size(), 3);
}

void TestFirstActivation::laterFocusStartsNoTrick_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("newTricks");
    QTest::newRow("focus to another window and back") << int(AnotherWindow) << 0;
    QTest::newRow("minimised and restored") << int(MinimiseRestore) << 0;
    QTest::newRow("the reveal box closes") << int(RevealBoxCloses) << 0;
    QTest::newRow("the again button, for comparison") << int(AgainButton) << 1;
}

void TestFirstActivation::laterFocusStartsNoTrick()
{
    QFETCH(int, what);
    QFETCH(int, newTricks);
    const int before = m_engine.starts;

    switch (what) {
    case AnotherWindow: {
        QWidget other; // takes no focus itself, as another application's window
        other.setWindowTitle(QStringLiteral("another application"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!m_form->isActiveWindow());
        break;
    }
    case MinimiseRestore:
        m_form->showMinimized();
        QTRY_VERIFY(m_form->isMinimized());
        m_form->showNormal();
        QTRY_VERIFY(!m_form->isMinimized());
        break;
    case RevealBoxCloses:
        QTest::keyClick(m_form->BitBtn1, Qt::Key_Return);
        QCOMPARE(m_engine.reveals, 1);
        break;
    case AgainButton:
        QTest::mouseClick(m_form->BitBtn2, Qt::LeftButton);
        break;
    }
    QVERIFY(bringBack());
    QCOMPARE(m_engine.starts - before, newTricks);
    QCOMPARE(m_engine.finishedStarts, m_engine.starts);
}

void TestFirstActivation::desktopIdentity()
{
    // Task managers tie the window to its desktop entry by these names.
    QCOMPARE(QGuiApplication::desktopFileName(), QFileInfo(QStringLiteral(KORVALIN_DESKTOP_FILE)).completeBaseName());
    QCOMPARE(desktopEntry(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
    QCOMPARE(desktopEntry(QStringLiteral("Icon")), QCoreApplication::applicationName());
    const QIcon icon = QApplication::windowIcon();
    for (int size : {32, 64})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(m_form->windowIcon().availableSizes(), icon.availableSizes());
}

void TestFirstActivation::cleanupTestCase()
{
    m_form.reset();
}

KORVALIN_APP_TEST_MAIN(TestFirstActivation)

#include "tst_form1activation.moc"
