// A label sized from one text layout takes exactly the size QLabel's own hint gives,
// in the window and for the settings a label can carry.
#include "fonts.h"
#include "form1.h"
#include "labelsize.h"
#include "shellservices.h"

#include <QLabel>
#include <QtTest>

using namespace korvalin;

namespace {

// Fixed answers for the form's shell: a constant title and no request to terminate.
class NoShell : public ShellServices {
public:
    QString title() const override { return QStringLiteral("t"); }
    bool terminateRequested() const override { return false; }
};

// Neither method touches its host, so nothing the engine does can change a label's text or size
// before it is measured.
class NoEngine : public TrickEngine {
public:
    void StartTrick(TrickHost&) override {}
    void RevealSymbol(TrickHost&) override {}
};

} // namespace

class TestLabelSize : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the first data function, so the fonts fetched in
    // matchesSizeHint_data are built with the substitutes already in place.
    void initTestCase() { installFontSubstitutes(); }
    void matchesSizeHint_data();
    void matchesSizeHint();
    void everyWindowLabel();
};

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
    // An indent of -1 is QLabel's default: no indent without a frame, one derived from the font
    // when there is a frame, which the Box row below covers.
    QTest::newRow("one digit") << "7" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("kerned pair") << "11" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("instruction")
        << "Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..." << instruction << 0
        << -1 << none << 0 << 0;
    QTest::newRow("trailing spaces") << "Zamislili ste znak  " << guess << 0 << -1 << none << 0 << 0;
    QTest::newRow("empty") << "" << window << 0 << -1 << none << 0 << 0;
    QTest::newRow("margin") << "42" << window << 3 << -1 << none << 0 << 0;
    QTest::newRow("indent") << "42" << window << 0 << 5 << none << 0 << 0;
    // Margins add up: 2 + 4 plus 1 on each side widens the text by 8, and 3 + 5 plus 2 makes it 10
    // taller.
    QTest::newRow("contents margins") << "42" << window << 1 << -1 << QMargins(2, 3, 4, 5) << 0 << 0;
    QTest::newRow("minimum width") << "42" << window << 0 << -1 << none << 60 << 0;
    QTest::newRow("frame, default indent") << "42" << window << 0 << -1 << none << 0 << int(QFrame::Box);
    // A label without a buddy draws the ampersand as an ordinary character, so its width must be
    // counted.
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
    // Declared before the form, so both are destroyed after it.
    NoEngine engine;
    NoShell shell;
    TForm1 form(engine, shell);
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    // One label for each of the 100 numbers and two instruction lines. The count also keeps the
    // loop below from passing on an empty list.
    QCOMPARE(labels.size(), 102);
    for (QLabel* label : labels)
        QVERIFY2(label->size() == label->sizeHint(), qPrintable(label->objectName()));
}

QTEST_MAIN(TestLabelSize)
#include "tst_labelsize.moc"
