// Random keys and clicks from a seeded generator, anywhere in the window and on
// any open box, as a restless person would make them. After every event: at
// most one box is open, no trick started but from the again button and no
// reveal but from the guess button, the first activation never came again.
// At the end one ordinary trick still deals and reveals correctly.
//
// A failing run prints its seed; KORVALIN_FUZZ_SEED=<seed> replays it, and a
// seed that once failed belongs in the fixed rows of randomInput_data().
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/programsession.h"

#include "ui/noticebox.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QRandomGenerator>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace korvalin;

namespace {

constexpr int EventsPerRun = 10000;

// Every key Qt has a name for.
QList<int> everyKey()
{
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    QList<int> out;
    for (int i = 0; i < keys.keyCount(); ++i)
        out << keys.value(i);
    return out;
}

// The text a keyboard gives with a key, roughly as X11 does.
QString textOf(int key, Qt::KeyboardModifiers mods)
{
    if (key >= 0x20 && key <= 0xff) {
        if (mods & Qt::ControlModifier && key >= 0x40 && key <= 0x5f)
            return QString(QChar(key - 0x40));
        const QChar c(key);
        return QString(mods & Qt::ShiftModifier ? c : c.toLower());
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        return {};
    }
}

// The widgets that are new since a set was taken, by class and parent.
QString newWidgets(const QWidgetList& before)
{
    QStringList out;
    for (QWidget* w : programWidgets())
        if (!before.contains(w))
            out << QStringLiteral("%1 \"%2\" of type 0x%4 in %3")
                       .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                            w->parentWidget() ? QLatin1String(w->parentWidget()->metaObject()->className())
                                              : QLatin1String("no parent"))
                       .arg(int(w->windowType()), 0, 16);
    return out.join(QStringLiteral(", "));
}

QRect rectInWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

// Sends the events one by one from a chain of zero timers. Each step schedules
// the next before it sends its event: an event that opens a box blocks in the
// box's own loop, and the chain goes on inside that loop, as input would.
class Fuzzer : public QObject {
    Q_OBJECT
public:
    Fuzzer(ProgramSession& session, quint64 seed, int events)
        : m_s(session), m_rng(seed), m_seed(seed), m_events(events), m_keys(everyKey())
    {
        m_s.engine().onStart = [this] { started(); };
        m_s.engine().onReveal = [this] { revealed(); };
        connect(m_s.form().BitBtn2, &QPushButton::pressed, this, [this] { m_againPressedIn = m_delivering; });
        connect(m_s.form().BitBtn1, &QPushButton::pressed, this, [this] { m_guessPressedIn = m_delivering; });
        m_elsewhere.setGeometry(0, 0, 64, 64);
        m_elsewhere.show();
    }
    ~Fuzzer() override
    {
        m_s.engine().onStart = nullptr;
        m_s.engine().onReveal = nullptr;
    }

    // True once all events are sent and whatever they opened is closed again.
    bool run()
    {
        m_s.closer().setEnabled(false);
        QEventLoop loop; // not qWaitFor: it sleeps between rounds, and each event needs one
        m_quit = [&loop] { loop.quit(); };
        QTimer::singleShot(0, this, &Fuzzer::step);
        QTimer::singleShot(4 * 60 * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        m_quit = nullptr;
        m_s.closer().setEnabled(true);
        return m_done;
    }

    QString faults() const { return m_faults.join(QLatin1Char('\n')); }
    int sent() const { return m_sent; }
    int boxesSeen() const { return m_boxes; }

private:
    void step()
    {
        if (m_delivering && m_s.engine().noticesOpen() <= m_noticesAtDelivery) {
            // Called from a loop inside an event still being sent, not from a box it opened: wait.
            QTimer::singleShot(0, this, &Fuzzer::step);
            return;
        }
        if (m_sent >= m_events || !m_faults.isEmpty()) {
            windDown();
            return;
        }
        QTimer::singleShot(0, this, &Fuzzer::step);
        const int id = ++m_sent;
        const int outer = m_delivering;
        const int outerNotices = m_noticesAtDelivery;
        m_delivering = id;
        m_noticesAtDelivery = m_s.engine().noticesOpen();
        sendOne(id);
        m_delivering = outer;
        m_noticesAtDelivery = outerNotices;
        check();
    }

    // After the last event: close what is open, then report.
    void windDown()
    {
        m_s.closer().setEnabled(true);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (m_s.engine().running() == 0 && NoticeWatcher::openNotices().isEmpty() &&
            !QApplication::activePopupWidget()) {
            m_done = true;
            if (m_quit)
                m_quit();
        } else
            QTimer::singleShot(1, this, &Fuzzer::step);
    }

    void sendOne(int id)
    {
        const QList<NoticeBox*> open = NoticeWatcher::openNotices();
        NoticeBox* box = open.isEmpty() ? nullptr : open.first();
        // A window manager gives the focus back to the main window once a box is gone.
        if (!box && !QGuiApplication::focusWindow())
            m_s.form().activateWindow();

        const int what = int(m_rng.bounded(100));
        if (what < 48)
            sendKey(id, box);
        else if (what < 98)
            sendClick(id, box);
        else
            switchAwayAndBack(id, box);
    }

    Qt::KeyboardModifiers randomModifiers()
    {
        Qt::KeyboardModifiers mods;
        for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
            if (m_rng.bounded(4) == 0)
                mods |= m;
        if (m_rng.bounded(20) == 0)
            mods |= Qt::KeypadModifier;
        return mods;
    }

    QPoint pointIn(const QRect& r)
    {
        const QPoint p(r.x() + int(m_rng.bounded(std::max(1, r.width()))),
                       r.y() + int(m_rng.bounded(std::max(1, r.height()))));
        return p.isNull() ? QPoint(1, 1) : p; // Qt Test reads (0, 0) as "the centre"
    }

    void sendKey(int id, NoticeBox* box)
    {
        // Keys go to the box; now and then one is aimed at the blocked main window.
        const QPointer<QWindow> target(box && m_rng.bounded(100) < 85 ? box->windowHandle()
                                                                      : m_s.form().windowHandle());
        const int key = m_keys.at(int(m_rng.bounded(int(m_keys.size()))));
        const Qt::KeyboardModifiers mods = randomModifiers();
        // Now and then a key that types any character below the surrogates.
        const QString text =
            m_rng.bounded(20) == 0 ? QString(QChar(char16_t(m_rng.bounded(0xd800)))) : textOf(key, mods);
        note(id, QStringLiteral("key 0x%1 mods 0x%2 text %3 to %4")
                     .arg(key, 0, 16)
                     .arg(int(mods), 0, 16)
                     .arg(QString::fromLatin1(text.toUtf8().toHex()))
                     .arg(target == m_s.form().windowHandle() ? QStringLiteral("main window") : QStringLiteral("box")));
        qt_handleKeyEvent(target, QEvent::KeyPress, key, mods, text, false, 1);
        if (target) // the press may have closed the box
            qt_handleKeyEvent(target, QEvent::KeyRelease, key, mods, text, false, 1);
    }

    void sendClick(int id, NoticeBox* box)
    {
        TForm1& form = m_s.form();
        QWindow* window = form.windowHandle();
        QPoint pos;
        const int where = int(m_rng.bounded(100));
        if (QWidget* popup = QApplication::activePopupWidget(); popup && where < 50) {
            window = popup->windowHandle();
            pos = pointIn(QRect(QPoint(0, 0), popup->size()));
        } else if (box && where < 50) {
            window = box->windowHandle();
            pos = pointIn(QRect(QPoint(0, 0), box->size()));
        } else if (box && where < 70) {
            window = box->windowHandle();
            pos = pointIn(rectInWindow(box->okButton()));
        } else if (where < 55) {
            pos = pointIn(QRect(QPoint(0, 0), form.size()));
        } else if (where < 70) {
            pos = pointIn(rectInWindow(form.BitBtn2));
        } else if (where < 85) {
            pos = pointIn(rectInWindow(form.BitBtn1));
        } else {
            pos = pointIn(rectInWindow(form.cellOf(int(m_rng.bounded(NumberCount)))));
        }
        const int b = int(m_rng.bounded(10));
        const Qt::MouseButton button = b < 8 ? Qt::LeftButton : b == 8 ? Qt::RightButton : Qt::MiddleButton;
        const Qt::KeyboardModifiers mods = randomModifiers();
        const bool twice = m_rng.bounded(12) == 0;
        note(id, QStringLiteral("%1click %2 at %3,%4 mods 0x%5 on %6")
                     .arg(twice ? QStringLiteral("double ") : QString())
                     .arg(int(button))
                     .arg(pos.x())
                     .arg(pos.y())
                     .arg(int(mods), 0, 16)
                     .arg(window == form.windowHandle() ? QStringLiteral("main window") : window->objectName()));
        QPointer<QWindow> target(window);
        m_time += 1000; // apart from the last click, so never a double click by accident
        for (int i = 0; i < (twice ? 2 : 1) && target; ++i) {
            const QPointF global = target->mapToGlobal(QPointF(pos));
            qt_handleMouseEvent(target, QPointF(pos), global, button, button, QEvent::MouseButtonPress, mods, m_time);
            if (target)
                qt_handleMouseEvent(target, QPointF(pos), global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                                    mods, m_time);
        }
    }

    // The user switches to another application and comes back.
    void switchAwayAndBack(int id, NoticeBox* box)
    {
        note(id, QStringLiteral("to another application and back"));
        m_elsewhere.requestActivate();
        QCoreApplication::processEvents();
        if (box)
            box->activateWindow();
        else
            m_s.form().activateWindow();
    }

    void note(int id, const QString& what)
    {
        m_recent << QStringLiteral("#%1 %2").arg(id).arg(what);
        if (m_recent.size() > 12)
            m_recent.removeFirst();
    }

    void fault(const QString& what)
    {
        if (m_faults.size() < 5)
            m_faults << QStringLiteral("seed %1, event %2: %3; last events:\n  %4")
                            .arg(m_seed)
                            .arg(m_delivering ? m_delivering : m_sent)
                            .arg(what)
                            .arg(m_recent.join(QStringLiteral("\n  ")));
    }

    void started()
    {
        if (m_s.inActivation())
            fault(QStringLiteral("the activation handler ran again and started a trick"));
        else if (!m_delivering)
            fault(QStringLiteral("a trick started outside any input event"));
        else if (m_againPressedIn != m_delivering)
            fault(QStringLiteral("a trick started from an event that did not press the again button"));
        if (m_s.engine().running() > 0)
            fault(QStringLiteral("a trick started while another trick or reveal was still running"));
        m_againPressedIn = 0; // one press, one trick
    }

    void revealed()
    {
        if (!m_delivering || m_guessPressedIn != m_delivering)
            fault(QStringLiteral("a reveal came from an event that did not press the guess button"));
        if (m_s.engine().running() > 0)
            fault(QStringLiteral("a reveal started while a trick or reveal was still running"));
        m_guessPressedIn = 0;
    }

    void check()
    {
        const QList<NoticeBox*> open = NoticeWatcher::openNotices();
        if (open.size() > 1)
            fault(QStringLiteral("%1 boxes are open at once").arg(open.size()));
        if (const auto alive = m_s.form().findChildren<NoticeBox*>(); alive.size() > 1)
            fault(QStringLiteral("%1 boxes exist at once").arg(alive.size()));
        if (!open.isEmpty() && open.first() != m_lastBox) {
            m_lastBox = open.first();
            ++m_boxes;
        } else if (open.isEmpty()) {
            m_lastBox = nullptr;
        }
        if (m_s.activations() != 1)
            fault(QStringLiteral("the activation handler ran %1 times").arg(m_s.activations()));
        if (!m_s.form().isVisible())
            fault(QStringLiteral("the main window is gone"));
        if (static_cast<Application*>(qApp)->terminateRequested())
            fault(QStringLiteral("the program was asked to end"));
    }

    ProgramSession& m_s;
    QRandomGenerator m_rng;
    const quint64 m_seed;
    const int m_events;
    const QList<int> m_keys;
    QWindow m_elsewhere; // another application's window
    int m_sent = 0;
    int m_delivering = 0; // the event being sent right now, innermost
    int m_noticesAtDelivery = 0;
    int m_againPressedIn = 0;
    int m_guessPressedIn = 0;
    int m_boxes = 0;
    const void* m_lastBox = nullptr;
    ulong m_time = 1u << 30;
    bool m_done = false;
    std::function<void()> m_quit;
    QStringList m_faults;
    QStringList m_recent;
};

class TestRandomInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void randomInput_data();
    void randomInput();

private:
    std::unique_ptr<ProgramSession> m_session;
};

namespace {
QtMessageHandler testLog = nullptr;

// The offscreen platform says so at every context menu, and the font lookup of
// random characters at every script no font covers: noise here.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support")) ||
                                 message.contains(QLatin1String("OpenType support missing"))))
        return;
    testLog(type, context, message);
}
} // namespace

void TestRandomInput::initTestCase()
{
    testLog = qInstallMessageHandler(quietHandler);
    m_session = std::make_unique<ProgramSession>(*static_cast<Application*>(qApp), 1);
    QVERIFY(m_session->start());
}

void TestRandomInput::randomInput_data()
{
    QTest::addColumn<quint64>("seed");
    bool pinned = false;
    const quint64 fresh = qEnvironmentVariableIsSet("KORVALIN_FUZZ_SEED")
                              ? qgetenv("KORVALIN_FUZZ_SEED").toULongLong(&pinned)
                              : QRandomGenerator::system()->generate64();
    QTest::newRow(pinned ? "seed from KORVALIN_FUZZ_SEED" : "fresh seed") << fresh;
    QTest::newRow("seed 1") << quint64(1);
    // Its first context menu made Qt's stand-in widget for the screen, which the
    // widget count once took for a leak.
    QTest::newRow("seed 4586928856455101937") << quint64(4586928856455101937ull);
    // Tab inside a cell's context menu, then a click beside it: the focus came
    // back from the menu as if for the first time and started a trick.
    QTest::newRow("seed 9583782908852774515") << quint64(9583782908852774515ull);
}

void TestRandomInput::randomInput()
{
    QFETCH(quint64, seed);
    qInfo("random input: seed %llu, %d events", qulonglong(seed), EventsPerRun);
    ProgramSession& s = *m_session;
    TForm1& form = s.form();
    RecordingEngine& engine = s.engine();

    // Every row starts from the same place, so that a seed replays alone.
    s.random().pin(seed);
    QGuiApplication::clipboard()->clear();
    form.activateWindow();
    form.BitBtn1->setFocus();
    const qsizetype topLevels = QApplication::topLevelWidgets().size();
    const QWidgetList widgets = programWidgets();
    const int tricks = engine.tricksDone();
    const int reveals = engine.revealsDone();

    int sent = 0;
    {
        Fuzzer fuzzer(s, seed, EventsPerRun);
        QVERIFY2(fuzzer.run(), qPrintable(QStringLiteral("seed %1: the run did not end").arg(seed)));
        QVERIFY2(fuzzer.faults().isEmpty(), qPrintable(fuzzer.faults()));
        sent = fuzzer.sent();
        qInfo("random input: seed %llu, %d events, %d boxes, %d tricks, %d reveals", qulonglong(seed), sent,
              fuzzer.boxesSeen(), engine.tricksDone() - tricks, engine.revealsDone() - reveals);
    }
    QCOMPARE(sent, EventsPerRun);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed context menus
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    QVERIFY2(programWidgets().size() == widgets.size(), qPrintable(newWidgets(widgets)));

    // One ordinary trick and reveal afterwards.
    form.activateWindow();
    const int before = engine.tricksDone();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(engine.tricksDone(), before + 1);
    QCOMPARE(s.cellMismatch(), QString());
    QString disagreement;
    const QString keyCells = s.keyCellsText(&disagreement);
    QCOMPARE(disagreement, QString());
    QCOMPARE(form.focusWidget(), form.BitBtn1);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(s.nonEmptyCell(), QString());
    QCOMPARE(s.revealMismatch(keyCells), QString()); // the symbol the key cells showed
}

KORVALIN_APP_TEST_MAIN(TestRandomInput)
#include "tst_randominput.moc"
