// Target: read_xlsx opens a 100,000-row × 10-column numeric workbook (written once with
// libxlsxwriter) in under 1 s. Counters: cells per second, and per cell the peak resident
// memory the read adds and the heap the finished book holds.
#include "workbook/formats/workbook_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int rows = 100'000;
constexpr int columns = 10;

// The file, written once: WORKBOOK_BENCH_FILE names a path to keep it at.
const QString& bench_file()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        // A file another program wrote, read as it is (bench/xlsx_compare.sh).
        const QByteArray given = qgetenv("WORKBOOK_BENCH_READ");
        if (!given.isEmpty()) return QString::fromLocal8Bit(given);
        const QByteArray keep = qgetenv("WORKBOOK_BENCH_FILE");
        const QString p = keep.isEmpty() ? dir.filePath(QStringLiteral("numbers.xlsx")) : QString::fromLocal8Bit(keep);
        workbook::book_data book;
        book.sheets.push_back({QStringLiteral("Sheet1"), {}});
        auto& cells = book.sheets[0].cells;
        cells.reserve(std::size_t(rows) * columns);
        std::mt19937 random(5);
        std::uniform_real_distribution<double> value(-1000, 1000);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                workbook::cell_data cell;
                cell.row = r;
                cell.column = c;
                cell.value = c == 1 ? 400.0 + r * 0.05 : value(random);
                cell.text = QString::number(*cell.value, 'g', 17);
                cells.push_back(std::move(cell));
            }
        const auto w = workbook::write_xlsx(p, book);
        if (!w.ok) std::fprintf(stderr, "%s\n", qPrintable(w.message));
        return p;
    }();
    return path;
}

long status_kb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

void reset_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void BM_read_xlsx_100k_by_10(benchmark::State& state)
{
    const QString& path = bench_file();
    double peak_per_cell = 0, held_per_cell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long rss_before = status_kb("VmRSS:");
        // Large blocks are mapped apart from the heap: both count.
        const auto heap_before = mallinfo2().uordblks + mallinfo2().hblkhd;
        reset_peak();
        state.ResumeTiming();
        const workbook::read_result r = workbook::read_xlsx(path);
        state.PauseTiming();
        if (!r.ok() || r.book->sheets[0].cells.size() != std::size_t(rows) * columns) {
            state.SkipWithError("the workbook did not read back whole");
            return;
        }
        peak_per_cell = double(status_kb("VmHWM:") - rss_before) * 1024 / (rows * columns);
        held_per_cell = double(mallinfo2().uordblks + mallinfo2().hblkhd - heap_before) / (rows * columns);
        state.ResumeTiming();
    }
    state.counters["cells/s"] = benchmark::Counter(double(rows) * columns * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_B/cell"] = peak_per_cell;
    state.counters["held_B/cell"] = held_per_cell;
}
BENCHMARK(BM_read_xlsx_100k_by_10)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing the same book as .xlsx (beside openpyxl's write-only mode in bench/xlsx_compare.sh).
void BM_write_xlsx_100k_by_10(benchmark::State& state)
{
    const workbook::read_result r = workbook::read_xlsx(bench_file());
    if (!r.ok()) {
        state.SkipWithError("the workbook did not read");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("written.xlsx"));
    for (auto _ : state) {
        if (!workbook::write_xlsx(out, *r.book).ok) {
            state.SkipWithError("the workbook was not written");
            return;
        }
    }
    state.counters["cells/s"] = benchmark::Counter(double(rows) * columns * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_write_xlsx_100k_by_10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
