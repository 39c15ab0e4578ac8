// A million numeric cells (100,000 rows × 10 columns) in one sheet: written through the
// objects' cell interface (15 significant figures), read back, recalculated with one
// formula over all of them (from scratch, and after a single edit), and dumped to the
// stream form. The "bytes_per_cell" counter is the heap the
// sheet holds per cell (malloc statistics before and after filling).
#include "workbook/sheet_book.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int rows = 100'000, columns = 10;

void fill(workbook::sheet_book& b)
{
    objects::workbook_update bracket(b);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            b.write_cell_number(QStringLiteral("Sheet1"), r, c, r * 0.001L + c);
}

void write_million(benchmark::State& state)
{
    double bytes_per_cell = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        workbook::sheet_book b;
        fill(b);
        bytes_per_cell = double(mallinfo2().uordblks - before) / (rows * columns);
        benchmark::DoNotOptimize(b.cell_count(0));
    }
    state.counters["bytes_per_cell"] = bytes_per_cell;
    state.counters["cells_per_s"] = benchmark::Counter(double(rows) * columns, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(write_million)->Unit(benchmark::kMillisecond);

void read_million(benchmark::State& state)
{
    workbook::sheet_book b;
    fill(b);
    for (auto _ : state) {
        long double sum = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
                sum += b.read_cell_number(QStringLiteral("Sheet1"), r, c);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(rows) * columns, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(read_million)->Unit(benchmark::kMillisecond);

// One formula over the million cells: the whole book goes through the formula engine.
void recalculate_million(benchmark::State& state)
{
    workbook::sheet_book b;
    fill(b);
    b.write_cell_formula(QStringLiteral("Sheet1"), 1, 12, QStringLiteral("SUM(A1:J100000)"));
    for (auto _ : state) {
        b.recalculate();
        benchmark::DoNotOptimize(b.read_cell_number(QStringLiteral("Sheet1"), 1, 12));
    }
}
BENCHMARK(recalculate_million)->Unit(benchmark::kMillisecond);

// One number changed under that formula, then its value read: only the change reaches
// the formula engine.
void edit_under_formula(benchmark::State& state)
{
    workbook::sheet_book b;
    fill(b);
    b.write_cell_formula(QStringLiteral("Sheet1"), 1, 12, QStringLiteral("SUM(A1:J100000)"));
    benchmark::DoNotOptimize(b.read_cell_number(QStringLiteral("Sheet1"), 1, 12));
    int k = 0;
    for (auto _ : state) {
        ++k;
        b.write_cell_number(QStringLiteral("Sheet1"), 1 + k % rows, 3, k);
        benchmark::DoNotOptimize(b.read_cell_number(QStringLiteral("Sheet1"), 1, 12));
    }
}
BENCHMARK(edit_under_formula)->Unit(benchmark::kMillisecond);

void stream_form_million(benchmark::State& state)
{
    workbook::sheet_book b;
    fill(b);
    for (auto _ : state) {
        const QByteArray bytes = b.stream_form();
        workbook::sheet_book back;
        QString error;
        benchmark::DoNotOptimize(back.load_stream_form(bytes, error));
    }
}
BENCHMARK(stream_form_million)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
