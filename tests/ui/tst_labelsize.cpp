// A label sized from one text layout takes exactly the size QLabel's own hint gives,
// in the window and for the settings a label can carry; a label that keeps that
// layout for its paints draws exactly what QLabel draws.
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/fakes/idleengine.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/labelsize.h"
#include "ui/onelinelabel.h"

#include <QLabel>
#include <QtTest>

using namespace korvalin;

// Checks one-line label sizing and drawing against a plain QLabel, which supplies the expected
// results. The first test sets up one QLabel from a data row and compares the computed size with
// the label's own hint; the second makes that comparison over the labels of a fully built form.
// The third sets a OneLineLabel and a QLabel up alike, gives both the same fitted size and
// compares grabbed images. Qt Test runs initTestCase() first, so the font substitutes are in place
// before a data function asks for a font.
class TestLabelSize : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFontSubstitutes(); }
    void matchesSizeHint_data();
    void matchesSizeHint();
    void everyWindowLabel();
    void drawsAsQLabel_data();
    void drawsAsQLabel();
};

// The values in a row must follow the column order, and matchesSizeHint() fetches them by these
// names and types. An indent of -1 is QLabel's default, which depends on the font once there is a
// frame, while 0 asks for no indent; that is why the framed label appears with both.
void TestLabelSize::matchesSizeHint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QMargins>("contents");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<int>("frame");

    const QFont window = windowFont();
    const QFont instruction = instructionFont();
    const QFont guess = guessButtonFont();
    const QMargins none;
    QTest::newRow("one digit") << "7" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("kerned pair") << "11" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("instruction")
        << "Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..." << instruction << 0
        << -1 << none << 0 << 0;
    QTest::newRow("trailing spaces") << "Zamislili ste znak  " << guess << 0 << -1 << none << 0 << 0;
    QTest::newRow("empty") << "" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("margin") << "42" << window << 3 << -1 << none << 0 << 0;
    QTest::newRow("indent") << "42" << window << 0 << 5 << none << 0 << 0;
    QTest::newRow("no indent") << "42" << window << 0 << 0 << none << 0 << 0;
    QTest::newRow("frame, no indent") << "42" << window << 0 << 0 << none << 0 << int(QFrame::Box);
    // The sides add up differently, 2 + 4 = 6 across and 3 + 5 = 8 down, so swapping the two
    // directions would show. The margin of 1 adds 2 more each way.
    QTest::newRow("contents margins") << "42" << window << 1 << -1 << QMargins(2, 3, 4, 5) << 0 << 0;
    QTest::newRow("minimum width") << "42" << window << 0 << -1 << none << 60 << 0;
    QTest::newRow("frame, default indent") << "42" << window << 0 << -1 << none << 0 << int(QFrame::Box);
    QTest::newRow("ampersand") << "A&B" << window << 0 << -1 << none << 0 << 0;
}

void TestLabelSize::matchesSizeHint()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(int, margin);
    QFETCH(int, indent);
    QFETCH(QMargins, contents);
    QFETCH(int, minimumWidth);
    QFETCH(int, frame);

    QLabel label(text);
    // Without this QLabel guesses from the text whether it is rich text, which is laid out by
    // other means.
    label.setTextFormat(Qt::PlainText);
    label.setFont(font);
    label.setMargin(margin);
    label.setIndent(indent);
    label.setContentsMargins(contents);
    label.setMinimumWidth(minimumWidth);
    label.setFrameStyle(frame);
    const QSize ours = oneLineLabelSize(&label);
    QCOMPARE(ours, label.sizeHint());
}

void TestLabelSize::everyWindowLabel()
{
    IdleEngine engine;
    FixedShell shell{QStringLiteral("t")};
    TForm1 form(engine, shell);
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    // Pins the count, since a search that found nothing would let the loop pass without a check.
    // Adding or removing a label on the form means changing this number.
    QCOMPARE(labels.size(), 102);
    for (QLabel* label : labels)
        QVERIFY2(label->size() == label->sizeHint(), qPrintable(label->objectName()));
}

void TestLabelSize::drawsAsQLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("later"); // a text set after the label was sized, or none
    QTest::addColumn<bool>("enabled");

    const QFont window = windowFont();
    const QFont instruction = instructionFont();
    // A null string, not merely an empty one: drawsAsQLabel() tests isNull() to tell whether a
    // later text is to be set.
    const QString none;
    // Places of the window's own labels: at 1.5 their edges fall between device pixels.
    QTest::newRow("one digit") << "7" << window << QPoint(437, 92) << none << true;
    QTest::newRow("kerned pair") << "11" << window << QPoint(18, 126) << none << true;
    QTest::newRow("instruction")
        << "Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..." << instruction
        << QPoint(62, 50) << none << true;
    QTest::newRow("trailing spaces") << "Zamislili ste znak  " << window << QPoint(3, 3) << none << true;
    // The size is fitted to "42" and then "97" is set, so a layout kept from the first text must
    // not be painted for the second.
    QTest::newRow("text set later") << "42" << window << QPoint(320, 396) << "97" << true;
    QTest::newRow("ampersand, left to QLabel") << "A&B" << window << QPoint(5, 5) << none << true;
    QTest::newRow("two lines, left to QLabel") << "1\n2" << window << QPoint(5, 5) << none << true;
    QTest::newRow("disabled, left to QLabel") << "42" << window << QPoint(5, 5) << none << false;
}

void TestLabelSize::drawsAsQLabel()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QPoint, pos);
    QFETCH(QString, later);
    QFETCH(bool, enabled);

    // Each label sized as the window sizes its own, on a parent of the window's size.
    auto shown = [&](QLabel* label, QWidget* parent, QSize size) {
        // Leaves room beyond the label: at (437, 92) the parent is 637 pixels plus the label's
        // width across, and 132 high.
        parent->resize(200 + pos.x() + size.width(), 40 + pos.y());
        label->setFont(font);
        label->setGeometry(QRect(pos, size));
        // Comes after the geometry is set, so the label keeps the size fitted to its first text.
        if (!later.isNull())
            label->setText(later);
        label->setEnabled(enabled);
        // Takes a border of 2 pixels round the label, hence 4 more each way; at (3, 3) the grab
        // starts at (1, 1).
        return parent->grab(QRect(pos - QPoint(2, 2), size + QSize(4, 4))).toImage();
    };
    QWidget theirsParent;
    auto* theirs = new QLabel(text, &theirsParent);
    theirs->setTextFormat(Qt::PlainText);
    theirs->setFont(font);
    QWidget oursParent;
    auto* ours = new OneLineLabel(text, &oursParent);
    ours->setFont(font);
    const QSize size = ours->fittedSize();
    // Equal sizes come first; after that a difference between the images can only come from the
    // drawing.
    QCOMPARE(size, theirs->sizeHint());
    QCOMPARE(shown(ours, &oursParent, size), shown(theirs, &theirsParent, size));
}

QTEST_MAIN(TestLabelSize)
#include "tst_labelsize.moc"
