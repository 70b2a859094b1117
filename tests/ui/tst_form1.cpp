// The main window against its design: every control's name, place and size,
// the tab order, the fonts in effect, what the cells show, and what
// the keys do on the buttons and in the cells.
#include "tests/shared/fakes/fakeengine.h"
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/fakes/scriptedrandom.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/form1.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace korvalin;

namespace {

// ---- the design's tables -------------------------------------------------

struct ColumnEdges {
    // Left edge of a label with two digits, such as 11 in column 0 at x = 18. In the columns that
    // also hold a one-digit number this is 5 pixels left of oneDigitLabel, or 6 in column 0's
    // neighbours at most, so both kinds end near the cell.
    int twoDigitLabel;
    // Left edge of the labels 0 to 9, which stand in row 0 only. Column 10 holds -1 because its
    // topmost number is 10, already two digits, so the value is never read.
    int oneDigitLabel;
    // Left edge of the column's cells. It also bounds the labels: a label may reach up to cell -
    // 1.
    int cell;
};
// Indexed by columnOf(), 0 to 10. All x values are in window coordinates, since the controls are
// direct children of the form.
constexpr ColumnEdges DesignColumns[11] = {
    {18, 23, 32},    {79, 84, 92},    {135, 140, 149}, {200, 205, 213}, {256, 261, 269}, {320, 325, 333},
    {376, 381, 389}, {432, 437, 445}, {496, 501, 509}, {552, 557, 565}, {608, -1, 621},
};

struct RowEdges {
    // Top edge of the row's labels, 4 pixels below the top of its cells in each row.
    int label;
    int cell;
};
// Indexed by rowOf(). Rows 0 to 8 hold eleven numbers each, 0 to 98, and row 9 holds 99 alone. The
// steps are 33 or 34 pixels, so the positions have to be listed and cannot be computed from one
// pitch.
constexpr RowEdges DesignRows[10] = {
    {92, 88},   {126, 122}, {160, 156}, {193, 189}, {227, 223},
    {261, 257}, {295, 291}, {328, 324}, {362, 358}, {396, 392},
};

// Shared by all cells. The rightmost column ends at 621 + 41 = 662, inside the 681 pixels of the
// client area.
constexpr int CellWidth = 41;
const QSize ClientSize(681, 506);

// Numbers run along the rows, eleven to a row, so the remainder gives the column: 45 % 11 = 1. The
// number 99 is the exception: its remainder is 0, but it stands in column 5, under 93.
int columnOf(int n)
{
    return n == 99 ? 5 : n % 11;
}
// The quotient gives the row: 45 / 11 = 4 and 98 / 11 = 8. Valid for 0 to 99 only, as the result
// indexes DesignRows.
int rowOf(int n)
{
    return n == 99 ? 9 : n / 11;
}
// The number in a control's name, which counts down the columns while the captions count along the
// rows. 45 is in column 1, row 4, so K = 10 + 4 + 1 = 15; 99 is in column 5, row 9, so K = 60.
int kOf(int n)
{
    const int c = columnOf(n), r = rowOf(n);
    // Column 10 has its own base: the general formula would start it at 101 as well, and the
    // branch spells that out. 98, in row 8, gets 109. With nine rows in a column K skips the other
    // multiples of ten, so 9 is followed by 11.
    return c == 10 ? 101 + r : 10 * c + r + 1;
}
QString cellName(int n)
{
    return QStringLiteral("Edit%1").arg(kOf(n));
}
QString labelName(int n)
{
    return QStringLiteral("Label%1").arg(kOf(n));
}

// The cells in tab order: ascending K.
QStringList cellsInTabOrder()
{
    QList<int> ks;
    for (int n = 0; n < 100; ++n)
        ks.append(kOf(n));
    // Sorted as numbers before the names are made. Sorted as text, Edit11 would come before Edit2.
    std::sort(ks.begin(), ks.end());
    QStringList names;
    for (int k : ks)
        names.append(QStringLiteral("Edit%1").arg(k));
    return names;
}

const QString Label20Caption = QStringLiteral("Dobijeni broj pronadjite u tablici i upamtite znak pored tog broja...");
const QString Label10Caption =
    QStringLiteral("Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak...");

// Tells controls() which checks a row needs. The data table carries it as an int, so the rows cast
// it and the switch compares it as a number.
enum Kind { NumberLabel, Cell, InstructionLine, Button };

// ---- fixtures -------------------------------------------------------------

// A window on the fake engine, shown and active, with a closer for its boxes.
struct Shown {
    // Engine and shell are declared before the form because its constructor takes both, and
    // members are built in declaration order. The watcher comes last, as it needs the form's
    // address.
    FakeEngine engine;
    FixedShell shell;
    Form1 form{engine, shell};
    NoticeWatcher boxes{NoticeWatcher::ReturnKey, &form};

    // Focus and key tests depend on the window being active: without an active window
    // QApplication::focusWidget() is null. False means the wait timed out, so callers check the
    // result.
    bool showActive()
    {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }

    // Looks only at the form's own children, not deeper. The result is null when no child has the
    // name or when it is not a T, so control<QLineEdit>("Label1") gives null too.
    template <class T = QWidget> T* control(const QString& name) const
    {
        return form.findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    // After a box closes, the offscreen platform leaves no window active.
    bool activateAgain()
    {
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    // Deals the fake trick as the again button does; the focus ends on BitBtn1.
    bool deal()
    {
        // finishedStarts is read straight after click(), so the whole start has to be over when
        // click() returns.
        form.BitBtn2->click();
        // The order of the terms matters: the window must be active again before the focus is
        // asked for, or there would be no focus widget to compare.
        return engine.finishedStarts > 0 && activateAgain() && QApplication::focusWidget() == form.BitBtn1;
    }
};

// A window on the real trick, with a scripted generator whose 101st draw, the
// secret, is given; shown and active, with a closer for its boxes.
struct RealTrickShown {
    // The generator function gets a draw's index counted from 0, so index 100 is the 101st draw.
    // The other draws give the letters a to z in turn. A secret outside that range, as both tests
    // here choose, cannot be mistaken for another draw.
    explicit RealTrickShown(int secret) : random(log, [secret](int i) { return i == 100 ? secret : 'a' + i % 26; }) {}
    // Declared before random, which is constructed with it; the chain then goes on through trick
    // to form. Reordering these members would hand out objects that are not built yet.
    std::vector<HostCall> log;
    ScriptedRandom random;
    Trick trick{random};
    FixedShell shell;
    Form1 form{trick, shell};
    NoticeWatcher boxes{NoticeWatcher::ReturnKey, &form};

    bool showActive()
    {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }
};

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not just once per function. The shared window
    // therefore survives from one row of controls() to the next, and is gone before another
    // function opens its own window and needs it to be the active one.
    void init()
    {
        if (QTest::currentTestFunction() != QLatin1String("controls"))
            m_layoutWindow.reset();
    }
    void controls_data();
    void controls();
    void exactlyTheDesignControls();
    void windowSettings();
    void tabOrder_data();
    void tabOrder();
    void fonts_data();
    void fonts();
    void instructionLineWidths_data();
    void instructionLineWidths();
    void setCellText_data();
    void setCellText();
    void keysOnButtons_data();
    void keysOnButtons();
    void twoRevealsInARow();
    void keysInCellsPressNothing_data();
    void keysInCellsPressNothing();
    void typingIntoCellsRunsNothing_data();
    void typingIntoCellsRunsNothing();
    void theEngineNeverReadsTheCells();
    // Needed when controls() is the last function run, since no later init() would then drop the
    // window.
    void cleanupTestCase() { m_layoutWindow.reset(); }

private:
    // Made by the first row of controls() and null at all other times. Rows that share it must not
    // change it, since each expects untouched controls.
    std::unique_ptr<Shown> m_layoutWindow;
};

// Two rows for each number, its label and its cell, then four for the remaining controls: 204 in
// all. The meaning of room depends on the kind: a limit for labels, the exact geometry for
// buttons, unused for cells.
void TestForm1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("room"); // a self-sizing label must stay inside this

    for (int n = 0; n < 100; ++n) {
        const ColumnEdges& col = DesignColumns[columnOf(n)];
        const RowEdges& row = DesignRows[rowOf(n)];
        // Below 10 the caption is one digit and starts further right. For 0 that is (23, 92), for
        // 11 it is (18, 126).
        const QPoint labelAt(n < 10 ? col.oneDigitLabel : col.twoDigitLabel, row.label);
        // Up to its cell's left edge, and within its cell's height.
        const QRect room(labelAt, QPoint(col.cell - 1, row.cell + 20));
        QTest::addRow("%s", qPrintable(labelName(n)))
            << labelName(n) << int(NumberLabel) << labelAt << QString::number(n) << room;
        QTest::addRow("%s", qPrintable(cellName(n)))
            << cellName(n) << int(Cell) << QPoint(col.cell, row.cell) << QString() << QRect();
    }
    // The upper line ends above the lower one, the lower one above the first row of cells.
    QTest::newRow("Label20") << "Label20" << int(InstructionLine) << QPoint(102, 18) << Label20Caption
                             << QRect(QPoint(102, 18), QPoint(680, 49));
    QTest::newRow("Label10") << "Label10" << int(InstructionLine) << QPoint(62, 50) << Label10Caption
                             << QRect(QPoint(62, 50), QPoint(680, 87));
    QTest::newRow("BitBtn1") << "BitBtn1" << int(Button) << QPoint(260, 432) << "CIK POGODI ?!?!"
                             << QRect(260, 432, 185, 57);
    QTest::newRow("BitBtn2") << "BitBtn2" << int(Button) << QPoint(24, 464) << "Ponovo???" << QRect(24, 464, 75, 25);
}

void TestForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, caption);
    QFETCH(QRect, room);

    if (!m_layoutWindow) { // one window for all 204 rows
        m_layoutWindow = std::make_unique<Shown>();
        QVERIFY(m_layoutWindow->showActive());
    }
    // Looked up as a plain QWidget, so a missing name and a wrong type fail separately: the type
    // is checked by the cast in each case below.
    QWidget* w = m_layoutWindow->control(name);
    QVERIFY2(w, qPrintable(name + " is not a direct child of the window"));
    QCOMPARE(w->pos(), topLeft);
    QVERIFY(w->isVisible());

    switch (kind) {
    case NumberLabel:
    case InstructionLine: {
        auto* label = qobject_cast<QLabel*>(w);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        // Plain text has to be set explicitly: a QLabel starts with Qt::AutoText, which may take a
        // caption for rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // Sized to show the whole caption in the font in effect...
        const QFontMetrics metrics(label->font());
        QVERIFY2(label->width() >= metrics.horizontalAdvance(caption), qPrintable(QString::number(label->width())));
        QVERIFY(label->height() >= metrics.height());
        // ...and no bigger than the gap the design leaves it.
        QVERIFY2(room.contains(label->geometry()), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves its room")
                                                                  .arg(name)
                                                                  .arg(label->x())
                                                                  .arg(label->y())
                                                                  .arg(label->width())
                                                                  .arg(label->height())));
        break;
    }
    case Cell: {
        auto* cell = qobject_cast<QLineEdit*>(w);
        QVERIFY(cell);
        QCOMPARE(cell->width(), CellWidth);
        QCOMPARE(cell->height(), QFontMetrics(cell->font()).height() + 8); // its font's line height plus 8
        QVERIFY(cell->text().isEmpty());
        QVERIFY(!cell->isReadOnly());
        QCOMPARE(cell->echoMode(), QLineEdit::Normal);
        QVERIFY(cell->hasFrame());
        // A focus policy is a set of bits, and those that take Tab usually take clicks as well.
        // Only the Tab bit matters here, so it is masked out and not compared as a whole.
        QVERIFY(cell->focusPolicy() & Qt::TabFocus);
        break;
    }
    case Button: {
        auto* button = qobject_cast<QPushButton*>(w);
        QVERIFY(button);
        QCOMPARE(button->geometry(), room);
        QCOMPARE(button->text(), caption);
        // A default button would answer Enter pressed elsewhere in a dialog, which
        // keysInCellsPressNothing() rules out.
        QVERIFY(!button->isDefault());
        QVERIFY(button->icon().isNull());
        QVERIFY(!button->isCheckable());
        QVERIFY(!button->isFlat());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        break;
    }
    }
}

// Looks from the form's side: controls() finds each expected name, while this one fails on
// anything extra.
void TestForm1::exactlyTheDesignControls()
{
    Shown s;
    QSet<QString> expected = {QStringLiteral("Label20"), QStringLiteral("Label10"), QStringLiteral("BitBtn1"),
                              QStringLiteral("BitBtn2")};
    for (int n = 0; n < 100; ++n)
        expected << labelName(n) << cellName(n);
    QCOMPARE(expected.size(), 204);

    QStringList names;
    for (QWidget* child : s.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        names.append(child->objectName());
    // Count and set are both needed. The set alone would hide two controls of one name, and the
    // count alone would accept a wrong name.
    QCOMPARE(names.size(), 204); // no panel, no duplicate, nothing unnamed
    QCOMPARE(QSet<QString>(names.begin(), names.end()), expected);
    // A layout manager would move the controls away from their fixed positions.
    QVERIFY(!s.form.layout());
}

void TestForm1::windowSettings()
{
    Shown s;
    QVERIFY(s.showActive());
    QCOMPARE(s.form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(s.form.metaObject()->className(), "TForm1");
    QVERIFY(s.form.windowTitle().startsWith(QStringLiteral("KORVALIN ver 1.0  by  TARLOX software - ")));
    // Size, minimum and maximum are all the same, which is what makes the window impossible to
    // resize.
    QCOMPARE(s.form.size(), ClientSize);
    QCOMPARE(s.form.minimumSize(), ClientSize);
    QCOMPARE(s.form.maximumSize(), ClientSize);
    const Qt::WindowFlags flags = s.form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    const QIcon icon = s.form.windowIcon();
    for (int size : {32, 64})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    // The 32 pixel image has at most 256 colours.
    const QImage small = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(small.size(), QSize(32, 32));
    // The image has 32 * 32 = 1024 pixels and so could hold up to 1024 colours; the set counts the
    // distinct ones.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colours.insert(small.pixel(x, y));
    QVERIFY2(colours.size() <= 256, qPrintable(QString::number(colours.size())));
    QVERIFY(colours.size() > 16); // drawn, not blank
}

void TestForm1::tabOrder_data()
{
    QTest::addColumn<bool>("forwards");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

// Walks the whole ring of 102 stops from the cell of 0, one key press for each, and compares the
// complete route at once, so a failure shows where it first departs.
void TestForm1::tabOrder()
{
    QFETCH(bool, forwards);
    QStringList order = cellsInTabOrder() << QStringLiteral("BitBtn1") << QStringLiteral("BitBtn2");
    QCOMPARE(order.size(), 102);
    // Columns 0 to 5 supply nine names each before it, 6 * 9 = 54, so Edit60 has index 54 and
    // Edit59, the cell of 93, index 53.
    QCOMPARE(order.indexOf("Edit60"), 54); // 99, right after 93
    QCOMPARE(order.indexOf("Edit59"), 53);

    Shown s;
    QVERIFY(s.showActive());
    // No control is named for the first focus: the cell of 0 takes it.
    QTRY_COMPARE(QApplication::focusWidget(), s.control("Edit1"));

    QStringList visited;
    // Only the part after the first entry is turned round, since the walk starts at Edit1 in both
    // directions.
    if (!forwards)
        std::reverse(order.begin() + 1, order.end()); // Edit1, BitBtn2, BitBtn1, Edit109, ...
    for (int i = 0; i < order.size(); ++i) {
        // The key goes to whatever has the focus at that moment, so every step starts from where
        // the last one really ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forwards ? Qt::NoModifier : Qt::ShiftModifier);
        visited.append(QApplication::focusWidget()->objectName());
    }
    // A name is noted after each press, so the starting cell is missing at the front and comes
    // last, when the ring closes.
    QStringList expected = order.mid(1) << order.first(); // round to the cell of 0 again
    QCOMPARE(visited, expected);
}

void TestForm1::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("families"); // the design's family or a metric twin of Arial
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("heavy");

    const QStringList twins = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    const QStringList window = QStringList{QStringLiteral("MS Sans Serif")} + twins;
    QTest::newRow("window") << "Form1" << window << 11 << false;
    QTest::newRow("number label") << "Label1" << window << 11 << false;
    QTest::newRow("cell") << "Edit109" << window << 11 << false;
    QTest::newRow("again button") << "BitBtn2" << window << 11 << false;
    // Arial Black, or the installed face nearest to its widths, DejaVu Sans Bold.
    const QStringList black = {QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")};
    QTest::newRow("upper instruction") << "Label20" << black << 13 << true;
    QTest::newRow("lower instruction") << "Label10" << black << 13 << true;
    QTest::newRow("guess button") << "BitBtn1" << QStringList{QStringLiteral("Arial")} + twins << 19 << true;
}

// Checks the font that is really used. A QFont only holds the request; QFontInfo tells what the
// system matched to it.
void TestForm1::fonts()
{
    QFETCH(QString, name);
    QFETCH(QStringList, families);
    QFETCH(int, pixelSize);
    QFETCH(bool, heavy);

    Shown s;
    QWidget* w = name == QLatin1String("Form1") ? &s.form : s.control(name);
    QVERIFY(w);
    const QFontInfo info(w->font());
    qInfo("%s: %s %s, %d px, weight %d", qPrintable(name), qPrintable(info.family()), qPrintable(info.styleName()),
          info.pixelSize(), info.weight());
    QVERIFY2(families.contains(info.family()), qPrintable(info.family()));
    QCOMPARE(info.pixelSize(), pixelSize);
    // The face's own style name must say that it is heavy, in addition to the weight checked
    // below. For the light rows both must say no.
    const bool boldFace = info.styleName().contains(QLatin1String("Bold")) ||
                          info.styleName().contains(QLatin1String("Black")) ||
                          info.styleName().contains(QLatin1String("Heavy"));
    QCOMPARE(boldFace, heavy);
    QCOMPARE(info.bold(), heavy);
    QVERIFY(!info.italic());
}

void TestForm1::instructionLineWidths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("designWidth"); // what Arial Black gives the caption
    QTest::newRow("Label20") << "Label20" << 472;
    QTest::newRow("Label10") << "Label10" << 578;
}

// The lines take the design's room: their right ends stand within 20 pixels
// (about 4 %) of where the design puts them. Liberation Sans Bold, 66 and 78
// pixels short, is outside.
void TestForm1::instructionLineWidths()
{
    QFETCH(QString, name);
    QFETCH(int, designWidth);
    constexpr int Tolerance = 20;
    Shown s;
    const QLabel* line = s.control<QLabel>(name);
    QVERIFY(line);
    qInfo("%s: %d px wide, the design %d", qPrintable(name), line->width(), designWidth);
    // The left edge is fixed by controls(), so comparing widths compares the right ends. Label20
    // may be 452 to 492 pixels wide, Label10 558 to 598.
    QVERIFY2(
        std::abs(line->width() - designWidth) <= Tolerance,
        qPrintable(QStringLiteral("%1 is %2 px wide, the design %3").arg(name).arg(line->width()).arg(designWidth)));
}

// The bytes from 128 up are expected to be read as Windows-1250: 0x8A becomes U+0160 and 0xE8
// becomes U+010D. The undefined 0x81 keeps its value as U+0081. The rows also spread over
// different cells, 0 and 99 among them.
void TestForm1::setCellText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("bytes"); // the 8-bit text the engine writes
    QTest::addColumn<QString>("shown");

    // Makes a text of exactly one byte. one(0) is thus a text holding a zero byte, a different
    // case from the empty QByteArray in the next row.
    auto one = [](int code) { return QByteArray(1, char(code)); };
    QTest::newRow("code 0 leaves the cell empty") << 0 << one(0) << QString();
    QTest::newRow("empty text") << 50 << QByteArray() << QString();
    QTest::newRow("code 1") << 10 << one(1) << QString(QChar(1));
    QTest::newRow("code 65") << 54 << one(65) << QStringLiteral("A");
    QTest::newRow("code 127") << 99 << one(127) << QString(QChar(0x7f));
    QTest::newRow("code 128, euro sign") << 45 << one(128) << QString(QChar(0x20ac));
    QTest::newRow("code 0x81, undefined") << 9 << one(0x81) << QString(QChar(0x81));
    QTest::newRow("code 0x8A, S with caron") << 18 << one(0x8a) << QString(QChar(0x160));
    QTest::newRow("code 0x9A, s with caron") << 90 << one(0x9a) << QString(QChar(0x161));
    QTest::newRow("code 0xE8, c with caron") << 27 << one(0xe8) << QString(QChar(0x10d));
    QTest::newRow("code 0xF0, d with stroke") << 63 << one(0xf0) << QString(QChar(0x111));
    QTest::newRow("code 254, t with cedilla") << 98 << one(254) << QString(QChar(0x163));
    // The length is given because the constructor would otherwise stop at the zero byte and the C
    // would never reach SetCellText().
    QTest::newRow("a byte 0 ends the text") << 11 << QByteArray("B\0C", 3) << QStringLiteral("B");
}

void TestForm1::setCellText()
{
    QFETCH(int, number);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    Shown s;
    QVERIFY(s.showActive());
    // With every cell filled, both mistakes show: a target that is not overwritten, also when the
    // new text is empty, and a neighbour that is.
    for (QLineEdit* cell : s.form.findChildren<QLineEdit*>())
        cell->setText(QStringLiteral("before"));
    auto* target = s.control<QLineEdit>(cellName(number));
    QVERIFY(target);
    // What the user typed there is replaced as a whole.
    target->setFocus();
    QTest::keyClicks(target, "typed");

    s.form.SetCellText(number, bytes.toStdString());
    QCOMPARE(target->text(), shown);
    QCOMPARE(target->text().size(), shown.size()); // empty means no character, not an invisible one
    for (QLineEdit* cell : s.form.findChildren<QLineEdit*>())
        if (cell != target)
            QCOMPARE(cell->text(), QStringLiteral("before"));
}

// starts and reveals are what the key alone must cause, counted after the deal that each row
// begins with.
void TestForm1::keysOnButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("reveals");

    QTest::newRow("Enter on the guess button") << "BitBtn1" << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("keypad Enter on the guess button") << "BitBtn1" << int(Qt::Key_Enter) << 0 << 1;
    QTest::newRow("Space on the guess button") << "BitBtn1" << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("Escape on the guess button") << "BitBtn1" << int(Qt::Key_Escape) << 0 << 0;
    QTest::newRow("Enter on the again button") << "BitBtn2" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("Space on the again button") << "BitBtn2" << int(Qt::Key_Space) << 1 << 0;
    QTest::newRow("Escape on the again button") << "BitBtn2" << int(Qt::Key_Escape) << 0 << 0;
}

void TestForm1::keysOnButtons()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, starts);
    QFETCH(int, reveals);

    Shown s;
    QVERIFY(s.showActive());
    QVERIFY(s.deal()); // the focus is now on the guess button
    // Clears what deal() counted, so that only the key's effect remains. The boxes are not cleared
    // but compared with boxesBefore.
    s.engine.starts = s.engine.finishedStarts = 0;
    const qsizetype boxesBefore = s.boxes.seen.size();

    auto* target = s.control<QPushButton>(button);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    // Lets pending events run first, so that work the key has merely queued is counted too.
    QCoreApplication::processEvents();

    QCOMPARE(s.engine.starts, starts);
    QCOMPARE(s.engine.finishedStarts, starts);
    QCOMPARE(s.engine.reveals, reveals);
    // Each start shows three boxes and each reveal one: Enter on the again button adds 3, on the
    // guess button 1, and Escape none.
    QCOMPARE(s.boxes.seen.size() - boxesBefore, 3 * starts + reveals);
    // Edit15 is the cell of 45. A reveal empties it; after Escape or a new deal it holds the dealt
    // text.
    const QString shown = reveals ? QString() : QString::fromStdString(FakeEngine::dealtText(45));
    QCOMPARE(s.control<QLineEdit>("Edit15")->text(), shown);
    if (reveals)
        QCOMPARE(s.boxes.seen.last().text, QString::fromLatin1(FakeEngine::RevealText));
}

// The first reveal empties the cells, yet the second must name the same symbol: a reveal neither
// uses up the secret nor takes it from the window.
void TestForm1::twoRevealsInARow()
{
    // The real trick, so the reveal names the secret the engine keeps.
    RealTrickShown s(0x8a); // the secret is Š
    QVERIFY(s.showActive());
    Form1& form = s.form;
    NoticeWatcher& boxes = s.boxes;
    const FixedShell& shell = s.shell;

    form.BitBtn2->click();
    QCOMPARE(boxes.seen.size(), 3);
    // Each box shows the engine's instruction as given; the texts themselves,
    // letter for letter, are tst_trick's table.
    const char* const instructions[] = {FirstInstruction, SecondInstruction, ThirdInstruction};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(boxes.seen[i].text, QString::fromLatin1(instructions[i]));
    // 45 is one of the cells that get the secret. Byte 0x8a arrives there as U+0160, the same
    // conversion that setCellText() checks.
    QCOMPARE(form.cellOf(45)->text(), QString(QChar(0x160)));
    for (int reveal = 1; reveal <= 2; ++reveal) {
        // The box before left no window active, so each round has to activate the form again
        // before the focus can be checked.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), form.BitBtn1); // the box gave it back
        QTest::keyClick(form.BitBtn1, Qt::Key_Return);
        // Three boxes from the deal and one for each reveal so far: 4, then 5.
        QCOMPARE(boxes.seen.size(), 3 + reveal);
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Zamislili ste znak  ") + QChar(0x160));
        QCOMPARE(boxes.seen.last().title, shell.title());
        for (QLineEdit* cell : form.findChildren<QLineEdit*>())
            QVERIFY2(cell->text().isEmpty(), qPrintable(cell->objectName()));
    }
}

// In a QDialog, Enter in a line edit presses the default or auto-default button, and Escape
// rejects the dialog. The rows try these keys in the first, the last and a middle cell.
void TestForm1::keysInCellsPressNothing_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in the cell of 0") << "Edit1" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in the cell of 45") << "Edit15" << int(Qt::Key_Enter);
    QTest::newRow("Escape in the cell of 99") << "Edit60" << int(Qt::Key_Escape);
    QTest::newRow("Enter in the cell of 98") << "Edit109" << int(Qt::Key_Return);
    QTest::newRow("Escape in the cell of 98") << "Edit109" << int(Qt::Key_Escape);
}

void TestForm1::keysInCellsPressNothing()
{
    QFETCH(QString, cell);
    QFETCH(int, key);

    Shown s;
    QVERIFY(s.showActive());
    QVERIFY(s.deal()); // the guess button has had the focus: it still must not be pressed
    s.engine.starts = s.engine.finishedStarts = 0;
    const qsizetype boxesBefore = s.boxes.seen.size();

    auto* target = s.control<QLineEdit>(cell);
    // A real click gives the cell the focus, as a user would, and takes it from the guess button
    // where deal() left it.
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    QCoreApplication::processEvents();

    QCOMPARE(s.engine.starts, 0);
    QCOMPARE(s.engine.reveals, 0);
    QCOMPARE(s.boxes.seen.size(), boxesBefore);
    // A box still open would not have to be in the watcher's list yet, so the absence of a modal
    // window is checked separately.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::focusWidget(), target);
}

void TestForm1::typingIntoCellsRunsNothing_data()
{
    QTest::addColumn<QString>("cell");
    QTest::newRow("the cell of 0") << "Edit1";
    QTest::newRow("a key cell, 45") << "Edit15";
    QTest::newRow("the cell of 99") << "Edit60";
}

void TestForm1::typingIntoCellsRunsNothing()
{
    QFETCH(QString, cell);
    Shown s;
    QVERIFY(s.showActive());
    auto* target = s.control<QLineEdit>(cell);
    QTest::mouseClick(target, Qt::LeftButton);
    // A mix of capital, small letter, digit, space and punctuation. The space would press a button
    // if one had the focus, and the & must stay in the text as typed.
    QTest::keyClicks(target, "Zz9 &?");
    QCoreApplication::processEvents();

    QCOMPARE(target->text(), QStringLiteral("Zz9 &?"));
    QCOMPARE(s.engine.starts, 0);
    QCOMPARE(s.engine.reveals, 0);
    QVERIFY(s.boxes.seen.isEmpty());
    for (QLineEdit* other : s.form.findChildren<QLineEdit*>())
        if (other != target)
            QVERIFY(other->text().isEmpty());
}

// Puts a symbol other than the secret in every key cell and then asks for the reveal. If the
// engine looked at the cells it would name X; it must name Q.
void TestForm1::theEngineNeverReadsTheCells()
{
    RealTrickShown s('Q');
    QVERIFY(s.showActive());
    Form1& form = s.form;
    // A reference, not a copy, so that later calls show up in its size.
    const std::vector<HostCall>& log = s.log;
    const NoticeWatcher& boxes = s.boxes;
    form.BitBtn2->click();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Over every key cell the user types another symbol.
    for (int number : KeyNumbers) {
        QLineEdit* cell = form.cellOf(number);
        QCOMPARE(cell->text(), QStringLiteral("Q"));
        cell->setFocus(Qt::TabFocusReason); // selects the whole text, so typing replaces it
        QTest::keyClicks(cell, "X");
        QCOMPARE(cell->text(), QStringLiteral("X"));
    }
    // Taken after the typing and just before the reveal, so the comparison below covers the reveal
    // alone.
    const size_t callsBefore = log.size();
    form.BitBtn1->setFocus();
    QTest::keyClick(form.BitBtn1, Qt::Key_Return);
    QCOMPARE(boxes.seen.last().text, QStringLiteral("Zamislili ste znak  Q"));
    QCOMPARE(log.size(), callsBefore); // no draw: the reveal only names the kept symbol
    for (int number : KeyNumbers)
        QVERIFY(form.cellOf(number)->text().isEmpty());
}

// Supplies a main() that creates the QApplication before the test object, as the widgets need one.
// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
