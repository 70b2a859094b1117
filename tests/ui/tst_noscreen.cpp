// A platform with no screen at all (linuxfb without a framebuffer): the main
// window and a notice are built and placed without one, where they would look a
// screen up to centre on and to wrap within. Qt itself can neither show nor
// adjust the size of a window there, so the program ends at start-up with a
// message; this is what comes before.
#include "tests/shared/fakes/fakeengine.h"
#include "tests/shared/fakes/fixedshell.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"
#include "ui/screencentre.h"

#include <QScreen>
#include <QtTest>

class TestNoScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!QGuiApplication::primaryScreen(), "this test needs a platform without screens"); }

    void mainWindowIsBuiltWhereItStands()
    {
        FakeEngine engine;
        FixedShell shell;
        Form1 form(engine, shell);
        QCOMPARE(form.pos(), QPoint(0, 0));
    }

    void noticeWrapsAtAFixedWidth()
    {
        korvalin::NoticeBox box(QStringLiteral("title"), QString(QStringLiteral("reci ")).repeated(60), nullptr);
        korvalin::centreOnScreenOnce(&box);
        const korvalin::NoticeText* text = box.textBlock();
        QVERIFY2(text->lines().size() > 1, qPrintable(text->lines().join(u'|')));
        QVERIFY2(text->sizeHint().width() <= 320, qPrintable(QString::number(text->sizeHint().width())));
        QVERIFY2(text->sizeHint().width() > 250, qPrintable(QString::number(text->sizeHint().width())));
        QCOMPARE(box.pos(), QPoint(0, 0));
    }
};

QTEST_MAIN(TestNoScreen)
#include "tst_noscreen.moc"
