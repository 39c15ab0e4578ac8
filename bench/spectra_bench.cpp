// Target: import_xy_file of a 1,000,000-line table in random x order under 0.5 s.
// SPECTRA_BENCH_FILE=/path/million.xy keeps the generated table there, for
//   python3 bench/spectra_pandas.py /path/million.xy
// which times pandas.read_csv plus sort_values on the same file.
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/xy_resampling.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

constexpr int million = 1'000'000;

// Writes a million-line x y table and returns its path. The static temporary directory keeps the
// files for the whole process, so a repeat call reuses one; when SPECTRA_BENCH_FILE is set,
// nothing is reused and only the shuffled table goes to that path.
QString table_file(bool shuffled)
{
    static QTemporaryDir dir;
    const QByteArray keep = qgetenv("SPECTRA_BENCH_FILE");
    const QString path = shuffled && !keep.isEmpty() ? QString::fromLocal8Bit(keep)
                                                     : dir.filePath(shuffled ? "random.xy" : "ordered.xy");
    if (QFile::exists(path) && keep.isEmpty())
        return path;
    std::vector<int> order(million);
    for (int i = 0; i < million; ++i)
        order[std::size_t(i)] = i;
    // Seed 5 drives both the shuffle and the noise, so each run writes the same table.
    std::mt19937 random(5);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), random);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QByteArray text;
    // Lines are at most 23 bytes: 3999.996400 -0.123456 plus the line break.
    text.reserve(million * 24);
    char line[64];
    for (int i : order) {
        // 400 ... 4000 1/cm in steps of 0.0036, six decimals as instruments write them.
        const int n = std::snprintf(line, sizeof line, "%.6f %.6f\r\n", 400.0 + i * 0.0036, noise(random));
        text.append(line, n);
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

void import_xy_million(benchmark::State& state, bool shuffled)
{
    const QString file = table_file(shuffled);
    spectra::nv_generic_y_field s(QStringLiteral("bench"));
    for (auto _ : state) {
        // The result is checked on every pass; any failure marks the run as skipped.
        if (s.import_xy_file(file) != spectra::import_result::ok)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(s.values.data());
    }
    // The points of the last import are reported.
    state.counters["points"] = s.number_of_points;
}
// Wall-clock time, so waiting on the file counts as well as computing.
BENCHMARK_CAPTURE(import_xy_million, random_order, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(import_xy_million, ascending, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sort alone, in place of the exchange sort.
void sort_million_pairs(benchmark::State& state)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> d(400.0f, 4000.0f);
    // y0 holds float(i), so each pair carries its original position through the sort.
    std::vector<float> x0(million), y0(million);
    for (int i = 0; i < million; ++i) {
        x0[std::size_t(i)] = d(random);
        y0[std::size_t(i)] = float(i);
    }
    for (auto _ : state) {
        // Fresh unsorted copies for each pass, made outside the timed part.
        state.PauseTiming();
        std::vector<float> x = x0, y = y0;
        state.ResumeTiming();
        spectra::sort_pairs_by_x(x, y);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(sort_million_pairs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Quiet non-interactive services are installed before any benchmark runs an import.
    ui::noninteractive_ui_services quiet;
    quiet.quiet = true;
    ui::install(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
