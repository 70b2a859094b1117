// The window under a light and a dark desktop palette: the background stays
// silver, the instruction lines navy and the guess button's caption red, while
// the number labels and cells keep following the desktop's own colours.
#include "engine/trick.h"
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/fakes/idleengine.h"
#include "ui/form1.h"
#include "ui/shellservices.h"
#include "ui/titles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace korvalin;

namespace {

const QColor Silver(192, 192, 192);
const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);

// A dark scheme as desktops ship it (KDE's Breeze Dark): light text on dark grey.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(49, 54, 59), view(35, 38, 41), text(239, 240, 241);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, view);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Light, QColor(64, 70, 76));
    p.setColor(QPalette::Midlight, QColor(56, 62, 68));
    p.setColor(QPalette::Mid, QColor(40, 44, 48));
    p.setColor(QPalette::Dark, QColor(25, 27, 29));
    p.setColor(QPalette::Shadow, QColor(18, 20, 21));
    return p;
}

// What WCAG 2 asks (AA): 4.5:1 for text, 3:1 for large text, 14 points bold and
// up, such as the guess button's caption.
constexpr double TextContrast = 4.5;
constexpr double LargeTextContrast = 3.0;

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& c)
{
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of a widget's area in a picture of the whole window.
QList<QColor> pixelsOf(const QImage& shot, const QWidget* w)
{
    QList<QColor> out;
    const QRect area = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()) & shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            out << shot.pixelColor(x, y);
    return out;
}

double distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

bool contains(const QList<QColor>& pixels, const QColor& c)
{
    return std::any_of(pixels.begin(), pixels.end(), [&](const QColor& p) { return p.rgb() == c.rgb(); });
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_desktop = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(m_desktop); }
    void fixedColours_data();
    void fixedColours();

private:
    QPalette m_desktop;
    IdleEngine m_engine;
    FixedShell m_shell;
};

void TestTheme::fixedColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switchWhileShown"); // the desktop changes its scheme under a running program
    QTest::newRow("light") << false << false;
    QTest::newRow("dark from the start") << true << false;
    QTest::newRow("dark while shown") << true << true;
}

void TestTheme::fixedColours()
{
    QFETCH(bool, dark);
    QFETCH(bool, switchWhileShown);
    const QPalette desktop = dark ? darkPalette() : m_desktop;
    if (!switchWhileShown)
        QApplication::setPalette(desktop);
    TForm1 form(m_engine, m_shell);
    form.SetCellText(27, "W");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (switchWhileShown) {
        QApplication::setPalette(desktop);
        // Qt hands a new desktop palette down to the widgets through posted events.
        QTRY_COMPARE(form.labelOf(27)->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
    }
    // The colours the layout names, as set; the again button keeps the desktop's.
    QCOMPARE(form.palette().color(QPalette::Window), Silver);
    QVERIFY(form.autoFillBackground());
    for (QLabel* line : {form.Label20, form.Label10})
        QCOMPARE(line->palette().color(QPalette::WindowText), Navy);
    QCOMPARE(form.BitBtn1->palette().color(QPalette::ButtonText), Red);
    QCOMPARE(form.BitBtn2->palette().color(QPalette::ButtonText), desktop.color(QPalette::ButtonText));

    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The background, where no control stands.
    for (QPoint p : {QPoint(2, 2), QPoint(678, 2), QPoint(2, 503), QPoint(678, 503), QPoint(300, 80), QPoint(200, 420)})
        QCOMPARE(shot.pixelColor(p), Silver);

    // The instruction lines: navy ink on silver and nothing else.
    for (QLabel* line : {form.Label20, form.Label10}) {
        const QList<QColor> pixels = pixelsOf(shot, line);
        QVERIFY2(contains(pixels, Navy), qPrintable(line->objectName()));
        for (const QColor& p : pixels) // antialiased edges lie between the two
            QVERIFY2(p.red() <= 192 && p.green() <= 192 && p.blue() >= 128 && p.blue() <= 192 &&
                         std::abs(p.red() - p.green()) <= 2,
                     qPrintable(line->objectName() + QStringLiteral(": ") + p.name()));
    }

    // The guess button's caption is red whatever the button's face.
    QVERIFY(contains(pixelsOf(shot, form.BitBtn1), Red));
    QVERIFY(!contains(pixelsOf(shot, form.BitBtn2), Red));

    // The number labels and the cells take the desktop's colours.
    QLabel* label = form.labelOf(27);
    const QColor labelText = label->palette().color(QPalette::WindowText);
    QCOMPARE(labelText, desktop.color(QPalette::WindowText));
    // Small digits have few fully covered pixels: the inkiest one is nearer
    // to the text colour than to silver.
    const QList<QColor> digits = pixelsOf(shot, label);
    const QColor inkiest = *std::max_element(digits.begin(), digits.end(), [](const QColor& a, const QColor& b) {
        return distance(a, Silver) < distance(b, Silver);
    });
    QVERIFY2(distance(inkiest, labelText) < distance(inkiest, Silver), qPrintable(inkiest.name()));
    QLineEdit* cell = form.cellOf(27);
    QCOMPARE(cell->palette().color(QPalette::Base), desktop.color(QPalette::Base));
    QCOMPARE(shot.pixelColor(cell->geometry().center() + QPoint(12, 0)), desktop.color(QPalette::Base));

    const double instructions = contrast(Navy, Silver);
    const double caption = contrast(Red, form.BitBtn1->palette().color(QPalette::Button));
    const double labels = contrast(labelText, Silver);
    const double cells = contrast(cell->palette().color(QPalette::Text), cell->palette().color(QPalette::Base));
    qInfo("contrast: instruction lines %.2f:1, guess caption %.2f:1, number labels %.2f:1, cells %.2f:1", instructions,
          caption, labels, cells);
    QVERIFY2(instructions >= TextContrast, qPrintable(QString::number(instructions)));
    QVERIFY2(caption >= LargeTextContrast, qPrintable(QString::number(caption)));
    QVERIFY2(cells >= TextContrast, qPrintable(QString::number(cells)));
    // The number labels take the desktop's text colour on the fixed silver, as
    // the layout has it: a dark scheme's light text is all but unreadable there.
    const char* const knownFault = "a known fault: a dark scheme's light label text on the fixed silver";
    QEXPECT_FAIL("dark from the start", knownFault, Continue);
    QEXPECT_FAIL("dark while shown", knownFault, Continue);
    QVERIFY2(labels >= TextContrast, qPrintable(QString::number(labels)));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
