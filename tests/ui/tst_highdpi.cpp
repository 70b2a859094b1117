// The window on a high-DPI screen, as Qt's QT_SCALE_FACTOR makes one: the same
// layout in device-independent pixels, every control drawn at its scaled
// place, text rasterised at the screen's resolution and the icon taken from
// its larger drawings. Run once per factor; the factor comes from the
// environment, where Qt reads it.
#include "engine/trick.h"
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/fakes/idleengine.h"
#include "ui/appicon.h"
#include "ui/form1.h"
#include "ui/form1layout.h"
#include "ui/noticetext.h"
#include "ui/shellservices.h"
#include "ui/titles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace korvalin;

namespace {

QImage rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per channel (0..255) between a and the part of
// big whose top-left is at `at`; a must fit.
double difference(const QImage& big, const QImage& a, QPoint at)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(big.constScanLine(y + at.y())) + at.x();
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

// A 3 by 3 box blur: edges that a fractional factor puts on half pixels,
// rounded one way or the other, then compare alike.
QImage blurred(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height())
                        continue;
                    const QRgb p = image.pixel(sx, sy);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                }
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return out;
}

double difference(const QImage& a, const QImage& b)
{
    return a.size() == b.size() ? difference(a, b, QPoint(0, 0)) : 255.0;
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSize();
    void controlsAtScaledPlaces_data();
    void controlsAtScaledPlaces();
    void textAtScreenResolution_data();
    void textAtScreenResolution();
    void iconFromLargerDrawings();

private:
    qreal m_factor = 0;
    IdleEngine m_engine;
    FixedShell m_shell;
    std::unique_ptr<TForm1> m_form;
    QImage m_shot; // the whole window in device pixels
    QImage m_blurredShot;
};

void TestHighDpi::initTestCase()
{
    bool ok = false;
    m_factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    QVERIFY2(ok && m_factor >= 1, "run with QT_SCALE_FACTOR set");
    m_form = std::make_unique<TForm1>(m_engine, m_shell);
    m_form->SetCellText(27, "K"); // one cell with a symbol, so not every cell looks alike
    m_form->SetCellText(54, "\xE8");
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->devicePixelRatio(), m_factor);
    m_shot = rgb(m_form->grab().toImage());
    m_blurredShot = blurred(m_shot);
}

void TestHighDpi::windowSize()
{
    static const QMap<qreal, QSize> devicePixels = {
        {1.0, {681, 506}}, {1.25, {851, 633}}, {1.5, {1022, 759}}, {2.0, {1362, 1012}}};
    QVERIFY2(devicePixels.contains(m_factor), "a factor without a known device size");

    QCOMPARE(m_form->size(), layout::ClientSize); // device-independent pixels, as laid out
    QCOMPARE(m_form->minimumSize(), layout::ClientSize);
    QCOMPARE(m_form->maximumSize(), layout::ClientSize);
    QCOMPARE(m_form->windowHandle()->size(), layout::ClientSize);
    QCOMPARE(m_shot.size(), devicePixels.value(m_factor));
    QCOMPARE(m_form->grab().devicePixelRatio(), m_factor);
}

void TestHighDpi::controlsAtScaledPlaces_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QPoint>("place"); // top-left in the design, device-independent
    QTest::addColumn<int>("width");    // in the design; 0 where it follows the text
    QTest::addColumn<int>("height");
    for (const NumberCell& c : NumberTable) {
        QTest::newRow(c.label().c_str()) << QString::fromStdString(c.label()) << layout::labelPos(c) << 0 << 0;
        QTest::newRow(c.cell().c_str()) << QString::fromStdString(c.cell()) << layout::cellPos(c) << layout::CellWidth
                                        << 0;
    }
    QTest::newRow("Label20") << "Label20" << layout::Label20Pos << 0 << 0;
    QTest::newRow("Label10") << "Label10" << layout::Label10Pos << 0 << 0;
    QTest::newRow("BitBtn1") << "BitBtn1" << layout::BitBtn1Rect.topLeft() << layout::BitBtn1Rect.width()
                             << layout::BitBtn1Rect.height();
    QTest::newRow("BitBtn2") << "BitBtn2" << layout::BitBtn2Rect.topLeft() << layout::BitBtn2Rect.width()
                             << layout::BitBtn2Rect.height();
}

void TestHighDpi::controlsAtScaledPlaces()
{
    QFETCH(QString, object);
    QFETCH(QPoint, place);
    QFETCH(int, width);
    QFETCH(int, height);
    auto* control = m_form->findChild<QWidget*>(object, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    QCOMPARE(control->pos(), place); // the layout is not scaled by hand: Qt scales it
    if (width)
        QCOMPARE(control->width(), width);
    if (height)
        QCOMPARE(control->height(), height);

    // The control drawn alone, in device pixels, is found in the window's
    // picture where its design place, scaled, puts it.
    const QImage alone = rgb(control->grab().toImage());
    const bool fractional = m_factor != std::floor(m_factor);
    const QImage& shot = fractional ? m_blurredShot : m_shot;
    const QImage compared = fractional ? blurred(alone) : alone;
    QCOMPARE(alone.size(), QSize(qRound(control->width() * m_factor), qRound(control->height() * m_factor)));
    const QPoint expected(qRound(place.x() * m_factor), qRound(place.y() * m_factor));
    // A fractional factor puts odd edges on half pixels, which Qt rounds either way.
    const int slack = fractional ? 1 : 0;

    QPoint best;
    double bestDifference = 1e9;
    const int search = 4;
    for (int dy = -search; dy <= search; ++dy)
        for (int dx = -search; dx <= search; ++dx) {
            const QPoint at = expected + QPoint(dx, dy);
            if (at.x() < 0 || at.y() < 0 || at.x() + alone.width() > shot.width() ||
                at.y() + alone.height() > shot.height())
                continue;
            const double d = difference(shot, compared, at);
            if (d < bestDifference) {
                bestDifference = d;
                best = at;
            }
        }
    QVERIFY2(std::abs(best.x() - expected.x()) <= slack && std::abs(best.y() - expected.y()) <= slack,
             qPrintable(QStringLiteral("drawn at %1,%2, expected %3,%4 (difference %5)")
                            .arg(best.x())
                            .arg(best.y())
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(bestDifference)));
    // Drawn alike there: exactly at whole factors; at fractional ones, within a
    // blurred tolerance well below what a missing control differs by (24 and up).
    QVERIFY2(bestDifference < (fractional ? 12.0 : 0.5), qPrintable(QString::number(bestDifference)));
}

void TestHighDpi::textAtScreenResolution_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("instruction line") << "Label20";
    QTest::newRow("number label") << "Label53";
    QTest::newRow("message box text") << "NoticeText";
}

void TestHighDpi::textAtScreenResolution()
{
    QFETCH(QString, what);
    std::unique_ptr<QWidget> holder;
    QWidget* widget = nullptr;
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor ink;
    QColor paper;
    if (what == QLatin1String("NoticeText")) {
        holder = std::make_unique<QWidget>();
        auto* block = new NoticeText(QStringLiteral("Zamislili ste znak  W"), 400, holder.get());
        holder->resize(block->sizeHint());
        holder->show();
        QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
        widget = block;
        text = block->text();
        ink = block->palette().color(QPalette::WindowText);
        paper = block->palette().color(QPalette::Window);
    } else {
        auto* label = m_form->findChild<QLabel*>(what);
        QVERIFY(label);
        widget = label;
        text = label->text();
        alignment = label->alignment();
        ink = label->palette().color(QPalette::WindowText);
        paper = label->palette().color(QPalette::Window);
    }
    const QImage shown = rgb(widget->grab().toImage());

    // The same text drawn straight at the screen's resolution, and drawn at
    // one pixel per pixel and then enlarged, as a blurred rendering would be.
    auto draw = [&](qreal ratio) {
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(paper);
        QPainter painter(&image);
        painter.setFont(widget->font());
        painter.setPen(ink);
        painter.drawText(QRectF(QPointF(0, 0), widget->size()), alignment, text);
        return image;
    };
    const QImage sharp = rgb(draw(m_factor));
    const QImage enlarged = rgb(draw(1.0).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const double toSharp = difference(shown, sharp);
    const double toEnlarged = difference(shown, enlarged);
    QVERIFY2(toSharp < 1.0, qPrintable(QString::number(toSharp)));
    if (m_factor > 1)
        QVERIFY2(toEnlarged > 4 * toSharp + 1.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(toEnlarged).arg(toSharp)));
}

void TestHighDpi::iconFromLargerDrawings()
{
    // The title bar and the taskbar ask for the 32 pixel icon at the screen's ratio.
    const QPixmap shown = m_form->windowIcon().pixmap(QSize(32, 32), m_factor);
    const int devicePixels = qRound(32 * m_factor);
    QCOMPARE(shown.size(), QSize(devicePixels, devicePixels));

    auto drawing = [](int size) {
        return QImage(QStringLiteral(":/icons/korvalin-%1.png").arg(size))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1); // compared pixel for pixel with the drawings
    auto at = [&](int size) {
        return drawing(size).scaled(devicePixels, devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    if (m_factor == 1.0) {
        QCOMPARE(image, drawing(32));
    } else if (m_factor == 2.0) {
        QCOMPARE(image, drawing(64)); // the 64 pixel drawing itself, not the 32 enlarged
    } else {
        // Made from a larger drawing: nearer to it than to the 32 pixel one enlarged.
        QVERIFY(difference(image, at(64)) < difference(image, at(32)));
    }
    QCOMPARE(m_form->windowIcon().availableSizes(), QList<QSize>({QSize(32, 32), QSize(64, 64)}));
}

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
