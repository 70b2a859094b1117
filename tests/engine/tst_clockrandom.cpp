// The real generator: its range, its uniformity and its reseeding.
#include "engine/clockrandom.h"

#include <QtTest>

#include <array>

using namespace korvalin;

class TestClockRandom : public QObject {
    Q_OBJECT
private slots:
    void uniformOverTheRange_data();
    void uniformOverTheRange();
    void reseedsNeverRepeatAStream();
    void clockReseedChangesTheStream();
};

void TestClockRandom::uniformOverTheRange_data()
{
    QTest::addColumn<quint64>("clock");
    QTest::addColumn<quint64>("count");
    QTest::newRow("zero") << quint64(0) << quint64(0);
    QTest::newRow("one") << quint64(1) << quint64(1);
    QTest::newRow("2026 epoch ns") << quint64(1797580800000000000ull) << quint64(7);
    QTest::newRow("all ones") << ~quint64(0) << ~quint64(0);
}

// Fixed seeds make this deterministic. The bound 376 is the chi-square value
// with 254 degrees of freedom that a uniform source exceeds with probability
// below one in a million, so a new library would fail it only if it were wrong.
void TestClockRandom::uniformOverTheRange()
{
    QFETCH(quint64, clock);
    QFETCH(quint64, count);
    ClockRandom random;
    random.seedFrom(clock, count);
    constexpr int perBin = 400;
    constexpr int draws = SymbolRange * perBin;
    std::array<int, 256> bins{};
    for (int i = 0; i < draws; ++i) {
        const int v = random.RandomBelow(SymbolRange);
        QVERIFY2(v >= 0 && v <= 254, qPrintable(QString::number(v)));
        ++bins[v];
    }
    QCOMPARE(bins[255], 0);
    double chi2 = 0;
    for (int v = 0; v < SymbolRange; ++v) {
        QVERIFY2(bins[v] > 0, qPrintable(QString::number(v)));
        const double d = bins[v] - perBin;
        chi2 += d * d / perBin;
    }
    qInfo("chi-square %.1f (bound 376)", chi2);
    QVERIFY2(chi2 < 376.0, qPrintable(QString::number(chi2)));
}

void TestClockRandom::reseedsNeverRepeatAStream()
{
    auto stream = [](quint64 clock, quint64 count) {
        ClockRandom r;
        r.seedFrom(clock, count);
        std::array<int, 16> out{};
        for (int& v : out)
            v = r.RandomBelow(SymbolRange);
        return out;
    };
    QVERIFY(stream(42, 0) == stream(42, 0));
    QVERIFY(stream(42, 0) != stream(42, 1));
    QVERIFY(stream(42, 0) != stream(43, 0));
    // The high words count as well as the low ones.
    QVERIFY(stream(42, 0) != stream(42 + (quint64(1) << 32), 0));
    QVERIFY(stream(42, 0) != stream(42, quint64(1) << 32));
}

void TestClockRandom::clockReseedChangesTheStream()
{
    // Back to back, often within one clock tick: the reseed counter keeps them apart.
    ClockRandom a, b;
    for (int round = 0; round < 20; ++round) {
        a.ReseedFromClock();
        b.ReseedFromClock();
        std::array<int, 16> x{}, y{};
        for (int i = 0; i < 16; ++i) {
            x[i] = a.RandomBelow(SymbolRange);
            y[i] = b.RandomBelow(SymbolRange);
        }
        QVERIFY(x != y);
    }
}

QTEST_APPLESS_MAIN(TestClockRandom)
#include "tst_clockrandom.moc"
