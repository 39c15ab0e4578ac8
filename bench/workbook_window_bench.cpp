// The workbook window over 100,000 rows x 10 columns of numbers (offscreen unless
// QT_QPA_PLATFORM says otherwise).
#include "objects/workbook_cells.h"
#include "workbook/ui/sheet_table_model.h"
#include "workbook/ui/treport_window.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// Writes 10 columns of 100,000 rows, a million numbers, into sheet 0 with row and column counted
// from 1; each cell holds r * 0.25 + c, so row 4 of column 2 holds 3.0.
void fill(workbook::sheet_book& book)
{
    // The bracket is alive for every set_number call below and ends only when fill returns.
    objects::workbook_update bracket(book);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 100000; ++r)
            book.set_number(0, r, c, r * 0.25 + c);
}

void open_window_over_a_million_cells(benchmark::State& state)
{
    // Each iteration builds, fills, shows and destroys a fresh window, so construction and
    // teardown are timed along with the fill.
    for (auto _ : state) {
        workbook::Treport_window w;
        fill(w.book());
        w.show();
        // Runs the events queued by show before the iteration ends, so the first display is part
        // of the measured time.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.table_model().rowCount());
    }
}
BENCHMARK(open_window_over_a_million_cells)->Unit(benchmark::kMillisecond);

// One screen of cells as the view asks for them.
void data_for_a_screen(benchmark::State& state)
{
    workbook::Treport_window w;
    fill(w.book());
    auto& m = w.table_model();
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 40; ++r)
            for (int c = 0; c < 10; ++c) {
                benchmark::DoNotOptimize(m.data(m.index(r, c), Qt::DisplayRole));
                benchmark::DoNotOptimize(m.data(m.index(r, c), Qt::BackgroundRole));
                benchmark::DoNotOptimize(m.data(m.index(r, c), Qt::TextAlignmentRole));
            }
        // Moves the 40-row block by 7919 rows each iteration, wrapping at 99900 so that top + 40
        // stays below the 100,000 filled rows: 0, 7919, 15838 and so on.
        top = (top + 7919) % 99900;
    }
    // Counts 40 rows by 10 columns, 400 cells per iteration, each of them asked for three roles.
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(data_for_a_screen)->Unit(benchmark::kMicrosecond);

// Scrolling a page and painting it.
void scroll_a_page(benchmark::State& state)
{
    workbook::Treport_window w;
    fill(w.book());
    // A fixed size keeps the page step and the painted area the same on every run.
    w.resize(1000, 800);
    w.show();
    QScrollBar* v = w.spreadsheet->verticalScrollBar();
    for (auto _ : state) {
        // Goes down one page, or back to the top when another page would pass the maximum.
        v->setValue(v->value() + v->pageStep() > v->maximum() ? 0 : v->value() + v->pageStep());
        // Grabbing the viewport paints the rows that just came into view.
        benchmark::DoNotOptimize(w.spreadsheet->viewport()->grab());
    }
}
BENCHMARK(scroll_a_page)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so that no display is needed; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object has to exist before any window is built, so it comes before the
    // benchmarks run.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
