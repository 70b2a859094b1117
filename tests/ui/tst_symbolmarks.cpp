// What the user sees of a symbol: for every code 0 to 254, a key cell shows
// a mark exactly when the reveal does, and copying the cell still gives the
// symbol's own character.
#include "tests/shared/fakes/fakeengine.h"
#include "tests/shared/fakes/fixedshell.h"
#include "text/cp1250.h"
#include "text/symbolmarks.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace korvalin;

namespace {

// The widget painted on white, on a canvas of a fixed size so that two
// paintings compare pixel for pixel.
QImage painted(QWidget* widget)
{
    QImage image(QSize(420, 60), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::string byteText(int code)
{
    return std::string(1, char(code));
}

} // namespace

class TestSymbolMarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_form.reset(); }
    void visibleInCellExactlyWhenInReveal_data();
    void visibleInCellExactlyWhenInReveal();
    void marks_data();
    void marks();
    void markStandsWhereTheCharacterIs_data();
    void markStandsWhereTheCharacterIs();
    void cellKeepsTheRealCharacter();

private:
    FakeEngine m_engine;
    FixedShell m_shell;
    std::unique_ptr<Form1> m_form;
    QImage m_emptyCell;
    QImage m_prefixOnly;
};

void TestSymbolMarks::initTestCase()
{
    m_form = std::make_unique<Form1>(m_engine, m_shell);
    m_form->SetCellText(45, {});
    m_emptyCell = painted(m_form->cellOf(45));
    NoticeBox box(m_shell.title(), fromWindows1250(RevealPrefix), nullptr);
    m_prefixOnly = painted(box.textBlock());
}

void TestSymbolMarks::visibleInCellExactlyWhenInReveal_data()
{
    QTest::addColumn<int>("code");
    for (int code = 0; code < SymbolRange; ++code)
        QTest::addRow("code %d", code) << code;
}

void TestSymbolMarks::visibleInCellExactlyWhenInReveal()
{
    QFETCH(int, code);
    QLineEdit* cell = m_form->cellOf(45); // a key cell, without the focus, as after a deal
    m_form->SetCellText(45, byteText(code));
    const bool inCell = painted(cell) != m_emptyCell;

    NoticeBox box(m_shell.title(), fromWindows1250(RevealPrefix + byteText(code)), nullptr);
    const bool inReveal = painted(box.textBlock()) != m_prefixOnly;

    const QString character = fromWindows1250(byteText(code));
    QVERIFY2(inCell == inReveal,
             qPrintable(
                 QStringLiteral("code %1 (U+%2): %3 in the key cell, %4 in the reveal")
                     .arg(code)
                     .arg(character.isEmpty() ? 0 : int(character.at(0).unicode()), 4, 16, QLatin1Char('0'))
                     .arg(QLatin1String(inCell ? "visible" : "blank"), QLatin1String(inReveal ? "visible" : "blank"))));
    // Blank only where nothing is to be seen: the end of the text (code 0), the
    // two spaces, and tab, line feed and carriage return, which move the text on.
    const bool blank = QList<int>{0, 9, 10, 13, 32, 160}.contains(code);
    QCOMPARE(inCell, !blank);
}

void TestSymbolMarks::marks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("letters as themselves") << QStringLiteral("A\u0160z\u00a0") << QStringLiteral("A\u0160z\u00a0");
    // One mark for every character without a glyph: the replacement character.
    QTest::newRow("code 1") << QString(QChar(1)) << QStringLiteral("\ufffd");
    QTest::newRow("code 8, backspace") << QString(QChar(8)) << QStringLiteral("\ufffd");
    QTest::newRow("code 11, vertical tab") << QString(QChar(11)) << QStringLiteral("\ufffd");
    QTest::newRow("code 12, form feed") << QString(QChar(12)) << QStringLiteral("\ufffd");
    QTest::newRow("code 31") << QString(QChar(31)) << QStringLiteral("\ufffd");
    QTest::newRow("code 127, delete") << QString(QChar(127)) << QStringLiteral("\ufffd");
    QTest::newRow("undefined code 0x81") << QString(QChar(0x81)) << QStringLiteral("\ufffd");
    QTest::newRow("undefined code 0x98") << QString(QChar(0x98)) << QStringLiteral("\ufffd");
    QTest::newRow("the top of the C1 controls") << QString(QChar(0x9f)) << QStringLiteral("\ufffd");
    // White space stays white space: in a notice it ends lines and moves to tab stops.
    QTest::newRow("tab, line feed, carriage return, spaces")
        << QStringLiteral("\t\n\r \u00a0") << QStringLiteral("\t\n\r \u00a0");
    QTest::newRow("a mark amid text") << QStringLiteral("a\u0007b") << QStringLiteral("a\ufffdb");
}

void TestSymbolMarks::marks()
{
    QFETCH(QString, text);
    QFETCH(QString, drawn);
    QCOMPARE(withVisibleMarks(text), drawn);
}

void TestSymbolMarks::markStandsWhereTheCharacterIs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lookalike"); // drawn by the line edit itself
    QTest::newRow("code 1, alone") << QString(QChar(1)) << QStringLiteral("\ufffd");
    QTest::newRow("code 127, alone") << QString(QChar(127)) << QStringLiteral("\ufffd");
    QTest::newRow("undefined 0x81, alone") << QString(QChar(0x81)) << QStringLiteral("\ufffd");
    QTest::newRow("code 27 after a letter") << QStringLiteral("A\u001b") << QStringLiteral("A\ufffd");
}

// A cell draws the mark where, and as, the line edit would draw the mark
// itself: pixel for pixel like a cell that holds the mark as its text.
void TestSymbolMarks::markStandsWhereTheCharacterIs()
{
    QFETCH(QString, text);
    QFETCH(QString, lookalike);
    QLineEdit* cell = m_form->cellOf(45);
    cell->setText(lookalike);
    const QImage expected = painted(cell);
    cell->setText(text);
    QCOMPARE(painted(cell), expected);
}

void TestSymbolMarks::cellKeepsTheRealCharacter()
{
    QLineEdit* cell = m_form->cellOf(45);
    m_form->SetCellText(45, byteText(7));
    QCOMPARE(cell->text(), QString(QChar(7)));
    cell->selectAll();
    cell->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(QChar(7)));
}

QTEST_MAIN(TestSymbolMarks)
#include "tst_symbolmarks.moc"
