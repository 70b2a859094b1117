// The message box: what it shows for a text, and that every way of closing it
// hands control back to the caller with the focus where it was.
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/accessibility.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using namespace korvalin;

namespace {

// A stand-in for the main window: two cells and a button that counts its clicks.
struct Owner : QWidget {
    // The layout and the three children get this widget as parent, so Qt deletes them with it and
    // the pointers below stay valid as long as the owner lives.
    Owner()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("press"), this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* button;
    int clicks = 0;
};

// Counts the dialogs that are shown anywhere in the application.
struct ShowCounter : QObject {
    // A filter on the application object sees the events of every object in its thread, so a
    // dialog is counted without the test knowing it. Qt drops the filter when the counter is
    // destroyed.
    ShowCounter() { qApp->installEventFilter(this); }
    // Counts show events, so a dialog hidden and shown again counts twice. It returns false to let
    // the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            ++dialogs;
        return false;
    }
    int dialogs = 0;
};

// The wrap limit given to the text blocks built directly in these tests. It needs a primary
// screen, and the division drops a fraction: 1025 pixels give 512.
int halfScreen()
{
    return QGuiApplication::primaryScreen()->geometry().width() / 2;
}

} // namespace

// Most tests here follow one pattern: ShowNotice() does not return until its box is closed, so a
// NoticeWatcher is set up first, and its callback inspects the box and closes it. What the
// callback finds is copied to locals and checked after the return, because the box no longer
// exists then. The prepared-box tests call PrepareNotice() beforehand and look for the hidden box
// among the owner's children.
class TestNoticeBox : public QObject {
    Q_OBJECT
private slots:
    // The interfaces the application installs at start-up.
    void initTestCase() { installAccessibility(); }
    void displayRules_data();
    void displayRules();
    void tabStopsEveryEightAverageWidths();
    void longTextWrapsBetweenWordsWithinHalfTheScreen();
    void boxLooks();
    void boxHoldsTheFocusWhenHandedOverLate();
    void everyWayOfClosingReturns_data();
    void everyWayOfClosingReturns();
    void enterClosesWhenLetGo_data();
    void enterClosesWhenLetGo();
    void threeNoticesInARow();
    void ownerTakesNoInputAndGetsItsFocusBack();
    void terminateRequestShowsNoBox();
    void preparedBoxShownOnlyForItsNotice_data();
    void preparedBoxShownOnlyForItsNotice();
    void preparedBoxGoesWithItsOwner();
    void preparedBoxIsNoAccessibleNode();
};

void TestNoticeBox::displayRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The length is given explicitly because a plain C string would end at the first 0 byte. The
    // row below has 20 characters, the 0 and an X, so 22 bytes, and only the first 20 characters
    // may be shown.
    const auto bytes = [](const char* s, int n) { return QByteArray(s, n); };
    QTest::newRow("byte 0 ends the text")
        << bytes("Zamislili ste znak  \0X", 22) << QStringList{QStringLiteral("Zamislili ste znak  ")};
    // Text cut to nothing still makes one empty line, not an empty list.
    QTest::newRow("nothing after a leading 0") << bytes("\0abc", 4) << QStringList{QString()};
    QTest::newRow("doubled and trailing spaces kept") << bytes("a  b   ", 7) << QStringList{QStringLiteral("a  b   ")};
    QTest::newRow("ampersand drawn as itself")
        << bytes("&Ok && more&", 12) << QStringList{QStringLiteral("&Ok && more&")};
    QTest::newRow("LF ends a line") << bytes("one\ntwo", 7) << QStringList{"one", "two"};
    QTest::newRow("CR ends a line") << bytes("one\rtwo", 7) << QStringList{"one", "two"};
    QTest::newRow("CRLF ends one line") << bytes("one\r\ntwo", 8) << QStringList{"one", "two"};
    // Only CR followed by LF counts as a pair. In the other order LF ends "one" and CR ends an
    // empty line, which gives three lines.
    QTest::newRow("LFCR ends two") << bytes("one\n\rtwo", 8) << QStringList{"one", "", "two"};
    QTest::newRow("empty line kept") << bytes("a\n\nb", 4) << QStringList{"a", "", "b"};
    QTest::newRow("two CRLF") << bytes("a\r\n\r\nb", 6) << QStringList{"a", "", "b"};
    // A line end at the very end of the text opens one more, empty line.
    QTest::newRow("trailing CR") << bytes("a\r", 2) << QStringList{"a", ""};
    QTest::newRow("only CRLF") << bytes("\r\n", 2) << QStringList{"", ""};
    QTest::newRow("spaces kept around line ends") << bytes("  a  \n  b  ", 11) << QStringList{"  a  ", "  b  "};
    QTest::newRow("Windows-1250 letters")
        << bytes("\x8a\xe8\xe6\x9e\xf0", 5) << QStringList{QString::fromUtf8("Ščćžđ")};
    // The byte becomes U+0081, written as C2 81 in the UTF-8 of the expected string. lines() is
    // expected to give this character itself, not a replacement mark.
    QTest::newRow("undefined 0x81 kept as its code")
        << bytes("a\x81z", 3) << QStringList{QString::fromUtf8("a\xc2\x81z")};
    QTest::newRow("reveal with a high symbol")
        << bytes("Zamislili ste znak  \xfe", 21) << QStringList{QString::fromUtf8("Zamislili ste znak  ţ")};
}

// Sends the bytes the whole way through ShowNotice(), so the decoding, the cut at byte 0 and the
// splitting into lines are tested together.
void TestNoticeBox::displayRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    QStringList shown;
    NoticeWatcher poller([&](QDialog* box) {
        shown = box->findChild<NoticeText*>()->lines();
        // Ends the wait inside ShowNotice(); without it the call below would not come back.
        box->accept();
    });
    ShowNotice(shell, nullptr, bytes.toStdString());
    // Checked before the lines, so a notice that never appeared is reported as such and not as a
    // wrong list.
    QCOMPARE(poller.boxesSeen(), 1);
    QCOMPARE(shown, lines);
}

// Measures a tab as the difference between two width hints, so whatever the X and the block itself
// take up cancels out. With an average character width of 6.5 a stop is 52 pixels, and "\tX"
// should be 52 wider than "X".
void TestNoticeBox::tabStopsEveryEightAverageWidths()
{
    NoticeText withTab(QStringLiteral("\tX"), halfScreen());
    NoticeText plain(QStringLiteral("X"), halfScreen());
    NoticeText twoTabs(QStringLiteral("ab\t\tX"), halfScreen());
    const qreal stop = 8 * QFontMetricsF(withTab.font()).averageCharWidth();
    // Keeps the checks meaningful: a tolerance of 1.5 pixels, there for rounding to whole pixels,
    // says little if the stop itself is tiny.
    QVERIFY(stop > 20);
    QVERIFY2(qAbs(withTab.sizeHint().width() - plain.sizeHint().width() - stop) <= 1.5,
             qPrintable(QStringLiteral("%1 vs %2").arg(withTab.sizeHint().width()).arg(stop)));
    // "ab" stays inside the first stop, so two tabs end at the second.
    QVERIFY(qAbs(twoTabs.sizeHint().width() - plain.sizeHint().width() - 2 * stop) <= 1.5);
}

void TestNoticeBox::longTextWrapsBetweenWordsWithinHalfTheScreen()
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("rec%1 ").arg(i);
    NoticeText block(text, halfScreen());
    const QStringList lines = block.lines();
    QVERIFY(lines.size() > 2);
    QVERIFY(block.sizeHint().width() <= halfScreen());
    QVERIFY(block.sizeHint().width() > halfScreen() * 3 / 4); // as wide as it needs, no narrower
    const QFontMetrics metrics(block.font());
    for (const QString& line : lines)
        QVERIFY2(line.endsWith(QLatin1Char(' ')) || line == lines.last(), qPrintable(line)); // broken between words
    // Joining without a separator must give the text back, so wrapping may neither drop the space
    // at a break nor add a character.
    QCOMPARE(lines.join(QString()), text);
    // The height is exactly the line count times the font height, with no extra space between
    // lines.
    QCOMPARE(block.sizeHint().height(), lines.size() * metrics.height());

    // A single word wider than the limit still does not widen the box.
    NoticeText oneWord(QString(400, QLatin1Char('W')), halfScreen());
    // There is no space to break at, so the word itself has to be split: the width stays within
    // the limit and more than one line results.
    QVERIFY(oneWord.sizeHint().width() <= halfScreen());
    QVERIFY(oneWord.lines().size() > 1);
}

// Collects the properties of the open box in flags and checks them after it has closed. A failing
// QVERIFY inside the callback would return from the callback alone, before accept(), and leave the
// box open.
void TestNoticeBox::boxLooks()
{
    Owner owner;
    owner.show();
    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    QString title, buttonText;
    bool isDefault = false, fixed = false, noMinMax = false, transient = false, centred = false, noIcon = false;
    QPixmap appIcon(16, 16);
    appIcon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(appIcon)); // the box must not take the application's
    int buttons = 0;
    NoticeWatcher poller([&](QDialog* box) {
        title = box->windowTitle();
        const auto all = box->findChildren<QPushButton*>();
        buttons = int(all.size());
        buttonText = all.value(0)->text();
        isDefault = all.value(0)->isDefault() && all.value(0)->hasFocus();
        // Equal minimum and maximum sizes mean the user cannot resize the box.
        fixed = box->minimumSize() == box->maximumSize();
        noMinMax = !(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) &&
                   (box->windowFlags() & Qt::WindowCloseButtonHint);
        // The box must belong to the owner at window level, which is what keeps it above the
        // owner.
        transient = box->windowHandle()->transientParent() == owner.windowHandle();
        const QRect screen = box->screen()->geometry();
        // One pixel of leeway, because a box of even width cannot sit exactly in the middle of a
        // screen of odd width.
        centred = qAbs(box->frameGeometry().center().x() - screen.center().x()) <= 1 &&
                  qAbs(box->frameGeometry().center().y() - screen.center().y()) <= 1;
        const QImage icon = box->windowIcon().pixmap(QSize(16, 16)).toImage();
        // Starts true only if there is an image, then stays true only while the pixels are fully
        // transparent. A widget without an icon of its own reports the application's, so the red
        // one set above would fail here.
        noIcon = !icon.isNull();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                noIcon = noIcon && qAlpha(icon.pixel(x, y)) == 0;
        box->accept();
    });
    ShowNotice(shell, &owner, "Zamisli jedan dvocifreni broj...");
    // Put back before the first check, because a failing check leaves the function and later tests
    // would inherit the red icon.
    QApplication::setWindowIcon(QIcon());
    QVERIFY(noIcon);
    QCOMPARE(title, shell.title());
    QCOMPARE(buttons, 1);
    QCOMPARE(buttonText, QStringLiteral("OK"));
    QVERIFY(isDefault);
    QVERIFY(fixed);
    QVERIFY(noMinMax);
    QVERIFY(transient);
    QVERIFY(centred);
}

// The active window and the focus are read as soon as the callback runs, since a key sent by then
// must already reach the OK button. The sleep handles no events, so the watcher cannot fire during
// it.
void TestNoticeBox::boxHoldsTheFocusWhenHandedOverLate()
{
    Owner owner;
    owner.show();
    FixedShell shell;
    bool active = false, okFocused = false;
    NoticeWatcher poller([&](QDialog* box) {
        active = box->isActiveWindow();
        okFocused = box->findChild<QPushButton*>()->hasFocus();
        box->accept();
    });
    // A busy machine: the watcher's timer is overdue by the time the box is shown.
    QTest::qSleep(50);
    ShowNotice(shell, &owner, "text");
    QCOMPARE(poller.boxesSeen(), 1);
    QVERIFY(active);
    QVERIFY(okFocused);
}

// The ways travel through the table as int and are cast back to NoticeWatcher::Way in the test.
void TestNoticeBox::everyWayOfClosingReturns_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Enter") << int(NoticeWatcher::EnterKey);
    QTest::newRow("Return") << int(NoticeWatcher::ReturnKey);
    QTest::newRow("Escape") << int(NoticeWatcher::EscapeKey);
    QTest::newRow("Space on OK") << int(NoticeWatcher::SpaceKey);
    QTest::newRow("click on OK") << int(NoticeWatcher::ClickOk);
    QTest::newRow("close button") << int(NoticeWatcher::CloseButton);
}

void TestNoticeBox::everyWayOfClosingReturns()
{
    QFETCH(int, way);
    Owner owner;
    owner.show();
    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    NoticeWatcher poller{NoticeWatcher::Way(way)};
    ShowNotice(shell, &owner, "text");
    QCOMPARE(poller.boxesSeen(), 1);
    QCOMPARE(poller.closed(), 1);
    // Counts every top-level widget in the application, so the owner must be the only one; a
    // widget left over from an earlier test would fail this too.
    QVERIFY(QApplication::topLevelWidgets().size() == 1); // the box is gone, not hidden
}

void TestNoticeBox::enterClosesWhenLetGo_data()
{
    // Keys as the OK button gets them: R/r Return pressed/let go, E/e keypad Enter,
    // + and - a held key's repeated press and release, F the window's focus lost (and
    // given back), T the focus moved on to another widget.
    QTest::addColumn<QString>("keys");
    // How many times the box is accepted, not just whether it is, so closing twice on one key
    // would show.
    QTest::addColumn<int>("accepted");
    QTest::newRow("Return pressed and let go") << "Rr" << 1;
    QTest::newRow("keypad Enter pressed and let go") << "Ee" << 1;
    QTest::newRow("Return still held") << "R" << 0;
    // A release counts only after a press that the button itself received.
    QTest::newRow("let go of the key that opened the box") << "r" << 0;
    QTest::newRow("held, repeating") << "R-+-+-+" << 0;
    // The releases marked - belong to the keyboard's repeat and must not close the box; only the
    // final r does, so the count is 1 and not 4.
    QTest::newRow("held, repeating, then let go") << "R-+-+-+r" << 1;
    QTest::newRow("the window's focus dropped and back while held") << "RFr" << 1;
    QTest::newRow("the focus moved on while held") << "RTr" << 0;
}

// Return and Enter close the box when they come up: closed on the press, the next box
// was open before the release, which then reached a screen reader in the new box.
void TestNoticeBox::enterClosesWhenLetGo()
{
    QFETCH(QString, keys);
    QFETCH(int, accepted);
    // Shown with show(), which returns at once, so the test can send the events itself and look at
    // the box between and after them.
    NoticeBox box(QStringLiteral("title"), QStringLiteral("text"), nullptr);
    int closes = 0;
    connect(&box, &QDialog::accepted, &box, [&] { ++closes; });
    box.show();
    QPushButton* ok = box.okButton();
    for (const QChar k : keys) {
        if (k == u'F' || k == u'T') {
            // Only the reason tells the two cases apart: the window losing activation must keep
            // the pending press, while Tab to another widget must drop it. The event is sent by
            // hand, so the real focus does not move.
            QFocusEvent out(QEvent::FocusOut, k == u'F' ? Qt::ActiveWindowFocusReason : Qt::TabFocusReason);
            QApplication::sendEvent(ok, &out);
            continue;
        }
        // Whatever is not a press here is a release, so r, e and - fall through to KeyRelease.
        // Repeats use the Return key, as only E and e select the keypad's Enter.
        const bool press = k == u'R' || k == u'E' || k == u'+';
        const int key = k == u'E' || k == u'e' ? Qt::Key_Enter : Qt::Key_Return;
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // The last argument marks the event as a repeat, the one thing that separates + from R and
        // - from r.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QStringLiteral("\r"),
                        k == u'+' || k == u'-');
        QApplication::sendEvent(ok, &event);
    }
    QCOMPARE(closes, accepted);
    QCOMPARE(box.isVisible(), accepted == 0);
}

void TestNoticeBox::threeNoticesInARow()
{
    Owner owner;
    owner.show();
    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    const QList<NoticeWatcher::Way> ways = {NoticeWatcher::EscapeKey, NoticeWatcher::CloseButton,
                                            NoticeWatcher::EnterKey};
    QStringList texts;
    NoticeWatcher poller([&](QDialog* box) {
        texts << box->findChild<NoticeText*>()->text();
        // The box is already counted when the callback runs, so the first one, with a count of 1,
        // takes entry 0 (Escape), the second the close button and the third Enter.
        NoticeWatcher::close(box, ways.value(poller.boxesSeen() - 1));
    });
    int returned = 0;
    for (const char* text : {"one", "two", "three"}) {
        ShowNotice(shell, &owner, text);
        ++returned;
    }
    QCOMPARE(returned, 3);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(texts, (QStringList{"one", "two", "three"}));
}

void TestNoticeBox::ownerTakesNoInputAndGetsItsFocusBack()
{
    Owner owner;
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    // The second field, not the first, so that getting the focus back cannot be confused with the
    // focus merely going to the first field by default.
    owner.second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), owner.second);

    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    bool blocked = false;
    NoticeWatcher poller([&](QDialog* box) {
        // Through the window system, as real input comes, so modality applies.
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, owner.button->geometry().center());
        QTest::keyClick(owner.windowHandle(), Qt::Key_A);
        // Read before the box closes, so it tells whether the click and the key got through while
        // the box was open.
        blocked = owner.clicks == 0 && owner.second->text().isEmpty();
        box->accept();
    });
    ShowNotice(shell, &owner, "blocked?");
    QVERIFY(blocked);
    owner.activateWindow(); // offscreen: nothing is active after a modal box until asked
    QTRY_COMPARE(QApplication::focusWidget(), owner.second);
    QTest::keyClick(owner.windowHandle(), Qt::Key_A);
    QCOMPARE(owner.second->text(), QStringLiteral("a"));
    // The same click at the same place now counts, which shows that the earlier one was held back
    // by the box and had not simply missed the button.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, owner.button->geometry().center());
    QCOMPARE(owner.clicks, 1);
}

// No watcher is set up, as no box should appear; if one did, nothing here would close it. The
// counter would catch even a dialog shown and closed at once, the widget count one left behind,
// and the last check an owner left disabled.
void TestNoticeBox::terminateRequestShowsNoBox()
{
    Owner owner;
    owner.show();
    FixedShell shell(QStringLiteral("Test title  with  spaces "));
    shell.terminate = true;
    ShowCounter shows;
    for (int i = 0; i < 3; ++i)
        ShowNotice(shell, &owner, "closes by itself");
    QCOMPARE(shows.dialogs, 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(owner.isEnabled());
}

void TestNoticeBox::preparedBoxShownOnlyForItsNotice_data()
{
    QTest::addColumn<QString>("preparedTitle");
    QTest::addColumn<QByteArray>("preparedText");
    QTest::addColumn<bool>("sameOwner");
    QTest::addColumn<bool>("taken");

    const QString title = QStringLiteral("Test title  with  spaces ");
    QTest::newRow("its notice") << title << QByteArray("Zamisli jedan broj") << true << true;
    // Differs by one trailing space, so the texts must match exactly for the prepared box to be
    // used.
    QTest::newRow("another text") << title << QByteArray("Zamisli jedan broj ") << true << false;
    QTest::newRow("another title") << QStringLiteral("Other") << QByteArray("Zamisli jedan broj") << true << false;
    // The box is prepared for the other owner and must not be shown for this one, though title and
    // text match.
    QTest::newRow("another owner") << title << QByteArray("Zamisli jedan broj") << false << false;
}

// Prepares a box from the row, then always asks for the same notice on the first owner. Only a
// match in title, text and owner may show the prepared box; otherwise a new one is built and the
// prepared one destroyed.
void TestNoticeBox::preparedBoxShownOnlyForItsNotice()
{
    QFETCH(QString, preparedTitle);
    QFETCH(QByteArray, preparedText);
    QFETCH(bool, sameOwner);
    QFETCH(bool, taken);

    Owner owner;
    Owner other;
    owner.show();
    PrepareNotice(FixedShell(preparedTitle), sameOwner ? &owner : &other, preparedText.toStdString());
    // Found through the owner it was prepared for, whose child it is. The QPointer turns null when
    // the box is deleted, which the checks at the end rely on.
    const QPointer<NoticeBox> prepared = (sameOwner ? &owner : &other)->findChild<NoticeBox*>();
    QVERIFY(prepared);
    // Built and laid out, but hidden and without a native window: show() makes that.
    QVERIFY(prepared->isHidden());
    QVERIFY(!prepared->testAttribute(Qt::WA_WState_Created));
    // The size already equals the hint, so the layout work is done before the notice is asked for.
    QCOMPARE(prepared->size(), prepared->sizeHint());

    QPointer<QDialog> shown;
    QString shownText;
    bool wasPrepared = false;
    NoticeWatcher poller([&](QDialog* box) {
        shown = box;
        shownText = box->findChild<NoticeText*>()->text();
        // Compares the objects, since a new box with the same text would look no different.
        wasPrepared = box == prepared.data();
        box->accept();
    });
    ShowNotice(FixedShell(QStringLiteral("Test title  with  spaces ")), &owner, "Zamisli jedan broj");
    QCOMPARE(poller.boxesSeen(), 1);
    QCOMPARE(shownText, QStringLiteral("Zamisli jedan broj"));
    QCOMPARE(wasPrepared, taken);
    QVERIFY(shown.isNull());    // destroyed before the notice returned
    QVERIFY(prepared.isNull()); // shown and destroyed, or dropped
    QVERIFY(!owner.findChild<NoticeBox*>());
    // Holds for the row with the other owner too: a notice on one owner also clears away what was
    // prepared for another.
    QVERIFY(!other.findChild<NoticeBox*>());
}

void TestNoticeBox::preparedBoxGoesWithItsOwner()
{
    // On the heap, so the test can destroy it between preparing and showing.
    auto owner = std::make_unique<Owner>();
    PrepareNotice(FixedShell(), owner.get(), "text");
    owner.reset(); // the prepared box with it; nothing may refer to it any more

    Owner next;
    next.show();
    FixedShell shell;
    NoticeWatcher poller([&](QDialog* box) { box->accept(); });
    // Title and text equal those of the destroyed box, so only the owner differs; this is the
    // nearest a leftover record could come to a match.
    ShowNotice(shell, &next, "text");
    QCOMPARE(poller.boxesSeen(), 1);
}

// Compares child counts from before and after preparing, taken from the same two interfaces, so
// other children of the window or application do not matter.
void TestNoticeBox::preparedBoxIsNoAccessibleNode()
{
    Owner owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&owner);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(window && application);
    const int windowChildren = window->childCount();
    const int applicationChildren = application->childCount();

    PrepareNotice(FixedShell(), &owner, "text");
    // Makes sure a box was really prepared, as unchanged counts would otherwise prove nothing.
    QVERIFY(owner.findChild<NoticeBox*>());
    // Until it is shown, a screen reader sees neither a new window nor a new child.
    QCOMPARE(window->childCount(), windowChildren);
    QCOMPARE(application->childCount(), applicationChildren);
}

QTEST_MAIN(TestNoticeBox)
#include "tst_noticebox.moc"
