// The deal and the reveal, timed: the engine alone against a host that does nothing,
// and the real main window on the offscreen platform, from the third notice's return
// to the last cell written and repainted. Run through bench/trick.
#include "engine/trick.h"
#include "engine/clockrandom.h"
#include "ui/accessibility.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/shellservices.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

using namespace korvalin;

namespace {

class NullHost final : public TrickHost {
public:
    void ShowNotice(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
    void SetCellText(int number, const std::string& text) override
    {
        benchmark::DoNotOptimize(number);
        benchmark::DoNotOptimize(text.data());
    }
    void FocusGuessButton() override {}
};

class Shell final : public ShellServices {
public:
    QString title() const override { return QStringLiteral("KORVALIN"); }
    bool terminateRequested() const override { return m_terminate; }
    bool m_terminate = false;
};

// The real window with notices that return at once, so a trick's time is its deal.
class QuietForm final : public TForm1 {
public:
    using TForm1::TForm1;
    void ShowNotice(const std::string&) override {}
};

// Counts the paint events of every cell, to prove each timed round repainted the table.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(const TForm1& form)
    {
        for (int n = 0; n < NumberCount; ++n)
            form.cellOf(n)->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }
    int take() { return std::exchange(m_paints, 0); }

private:
    int m_paints = 0;
};

struct Window {
    ClockRandom random;
    Trick trick{random};
    Shell shell;
    QuietForm form{trick, shell};
    PaintCounter paints{form};

    Window()
    {
        form.show();
        form.activateWindow();
        for (int i = 0; i < 100 && !(form.windowHandle() && form.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        paints.take();
    }
    // What the event loop does next after a handler returns: the pending repaint.
    void repaint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
};

// Made on first use, destroyed in main() while the application still exists.
std::unique_ptr<Window> theWindow;

Window& window()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

void EngineStartTrick(benchmark::State& state)
{
    NullHost host;
    ClockRandom random;
    for (auto _ : state)
        StartTrick(host, random);
}
BENCHMARK(EngineStartTrick);

void EngineRevealSymbol(benchmark::State& state)
{
    NullHost host;
    for (auto _ : state)
        RevealSymbol(host);
}
BENCHMARK(EngineRevealSymbol);

// Third notice closed -> 101 draws written, focus on the guess button, table repainted.
void WindowDeal(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state) {
        w.trick.StartTrick(w.form);
        w.repaint();
    }
    if (w.paints.take() < NumberCount * int(state.iterations()) * 9 / 10)
        state.SkipWithError("the cells were not repainted after the deal");
}
BENCHMARK(WindowDeal)->Unit(benchmark::kMicrosecond);

// A dealt table emptied and repainted (the reveal's own notice returns at once).
void WindowReveal(benchmark::State& state)
{
    Window& w = window();
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.trick.StartTrick(w.form);
        w.repaint();
        w.paints.take();
        state.ResumeTiming();
        w.trick.RevealSymbol(w.form);
        w.repaint();
        paints += w.paints.take();
    }
    if (paints < NumberCount * int(state.iterations()) * 9 / 10)
        state.SkipWithError("the cells were not repainted after the reveal");
}
BENCHMARK(WindowReveal)->Unit(benchmark::kMicrosecond);

// Ten megabytes of text with codes a cell never gets from the engine, as a hostile paste brings.
QString tenMegabytes()
{
    const QString unit = QStringLiteral("Zamislili ste znak  \x8a\x9e\t\r\n");
    QString text;
    while (text.size() < 10 * 1024 * 1024)
        text += unit;
    text.truncate(10 * 1024 * 1024);
    return text;
}

// Ten megabytes pasted into the cell of 45, the way Ctrl+V inserts them: the cell keeps
// what its limit lets it hold (the label of the output says how much).
QLineEdit* pastedCell(Window& w, benchmark::State& state)
{
    static const QString text = tenMegabytes();
    QLineEdit* cell = w.form.cellOf(45);
    cell->clear();
    cell->insert(text);
    state.SetLabel(std::to_string(cell->text().size()) + " characters kept");
    return cell;
}

// A cell holding what a 10 MB paste left in it, repainted, as every blink of its cursor does.
void WindowPastedCellRepaint(benchmark::State& state)
{
    Window& w = window();
    QLineEdit* cell = pastedCell(w, state);
    for (auto _ : state)
        cell->repaint();
    cell->clear();
    w.repaint();
}
BENCHMARK(WindowPastedCellRepaint)->Unit(benchmark::kMicrosecond);

// The deal over a table whose cell of 45 holds what a 10 MB paste left, repainted.
void WindowDealAfterPaste(benchmark::State& state)
{
    Window& w = window();
    QLineEdit* cell = pastedCell(w, state);
    const QString kept = cell->text(); // put back before each deal: a paste of 10 MB takes far longer
    for (auto _ : state) {
        state.PauseTiming();
        cell->setText(kept);
        w.repaint();
        state.ResumeTiming();
        w.trick.StartTrick(w.form);
        w.repaint();
    }
}
// A fixed count: putting the text back and repainting it cost far more than the deal.
BENCHMARK(WindowDealAfterPaste)->Unit(benchmark::kMicrosecond)->Iterations(50);

// One real notice built, shown over the window, closed after its first event and destroyed.
void WindowNotice(benchmark::State& state)
{
    Window& w = window();
    w.shell.m_terminate = true; // the box then closes itself after one event
    for (auto _ : state)
        korvalin::ShowNotice(w.shell, &w.form, ThirdInstruction);
    w.shell.m_terminate = false;
}
BENCHMARK(WindowNotice)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korvalin::installAccessibility(); // as the program does at start-up
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWindow.reset();
    return 0;
}
