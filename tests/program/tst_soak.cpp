// A thousand tricks and reveals in one run of the program: after every one the
// windows and widgets are back to their count at start, and the heap stops
// growing once the caches are warm.
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/programsession.h"

#include "ui/noticebox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <malloc.h>
#include <memory>
#include <numeric>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace korvalin;

namespace {

// Bytes the program holds on the heap right now.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes(); // the sanitizer's allocator replaces malloc's arenas
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

double mean(std::vector<std::size_t>::const_iterator begin, std::vector<std::size_t>::const_iterator end)
{
    return std::accumulate(begin, end, 0.0) / double(end - begin);
}

// Qt caches each glyph it draws; a reveal draws one symbol, so the warm-up
// names every code once to fill the box's cache as well as the cells'.
constexpr int WarmUp = SymbolRange;
constexpr int Rounds = 1000;

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void thousandTricksAndReveals();

private:
    std::unique_ptr<ProgramSession> m_session;
};

void TestSoak::initTestCase()
{
    m_session = std::make_unique<ProgramSession>(*static_cast<Application*>(qApp), 20240917);
    m_session->closer().setRotating(true); // every way of closing a box, in turn
    QVERIFY(m_session->start());
}

void TestSoak::thousandTricksAndReveals()
{
    TForm1& form = m_session->form();
    RecordingEngine& engine = m_session->engine();
    const qsizetype topLevels = QApplication::topLevelWidgets().size();
    const qsizetype widgets = programWidgets().size();
    QVERIFY(NoticeWatcher::openNotices().isEmpty());
    // What differs from the counts at start, or nothing.
    const auto countsChanged = [&]() -> QString {
        const qsizetype nowTopLevels = QApplication::topLevelWidgets().size();
        const qsizetype nowWidgets = programWidgets().size();
        if (nowTopLevels == topLevels && nowWidgets == widgets)
            return QString();
        return QStringLiteral("%1 windows and %2 widgets, %3 and %4 at start")
            .arg(nowTopLevels)
            .arg(nowWidgets)
            .arg(topLevels)
            .arg(widgets);
    };

    std::vector<std::size_t> heap;
    heap.reserve(Rounds);
    for (int round = -WarmUp; round < Rounds; ++round) {
        m_session->random().setSecret(round < 0 ? std::optional<int>(round + WarmUp) : std::nullopt);
        const int done = engine.tricksDone();
        const int notices = engine.noticesShown();
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton); // returns once its three boxes are closed
        QVERIFY2(engine.tricksDone() == done + 1 && engine.noticesShown() == notices + 3,
                 qPrintable(QStringLiteral("round %1: the again button did not run one whole trick").arg(round)));
        const QString afterTrick = countsChanged();
        QVERIFY2(afterTrick.isEmpty(),
                 qPrintable(QStringLiteral("round %1, after the trick: %2").arg(round).arg(afterTrick)));
        const QString dealt = m_session->cellMismatch();
        QVERIFY2(dealt.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(dealt)));
        QString disagreement;
        const QString keyCells = m_session->keyCellsText(&disagreement);
        QVERIFY2(disagreement.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(disagreement)));

        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(engine.revealsDone() == round + WarmUp + 1,
                 qPrintable(QStringLiteral("round %1: the guess button did not reveal").arg(round)));
        const QString revealed = m_session->revealMismatch(keyCells); // as the user saw both
        QVERIFY2(revealed.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(revealed)));
        const QString afterReveal = countsChanged();
        QVERIFY2(afterReveal.isEmpty(),
                 qPrintable(QStringLiteral("round %1, after the reveal: %2").arg(round).arg(afterReveal)));
        const QString emptied = m_session->nonEmptyCell();
        QVERIFY2(emptied.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(emptied)));

        if (round >= 0)
            heap.push_back(heapInUse());
    }

    const auto quarter = heap.size() / 4;
    const double first = mean(heap.cbegin(), heap.cbegin() + quarter);
    const double last = mean(heap.cend() - quarter, heap.cend());
    const double growth = (last - first) / first * 100.0;
    qInfo("soak: %d tricks and reveals after %d of warm-up, %d boxes closed", Rounds, WarmUp,
          m_session->closer().closed());
    qInfo("soak: %lld windows and %lld widgets at start and after every trick and reveal", qlonglong(topLevels),
          qlonglong(widgets));
    qInfo("soak: heap in use, mean of the first quarter %.0f bytes, of the last quarter %.0f bytes (%+.3f %%)", first,
          last, growth);
    qInfo("soak: heap in use, lowest %zu bytes, highest %zu bytes", *std::min_element(heap.cbegin(), heap.cend()),
          *std::max_element(heap.cbegin(), heap.cend()));
    QVERIFY2(last < first * 1.01, qPrintable(QStringLiteral("the heap grew by %1 %").arg(growth, 0, 'f', 3)));
}

KORVALIN_APP_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
