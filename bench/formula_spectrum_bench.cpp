// ns per point of nv_y_field::recalculate, the whole operation as "Go!" runs it.
// Compare with formula_bench's muparser figure for the same expression.
#include "spectra/nv_y_field.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int points = 1000000;

void recalculate(benchmark::State& state)
{
    spectra::nv_y_field f(QStringLiteral("bench"));
    f.set_grid(points, 0, 0, 10000);
    for (int i = 0; i < points; ++i)
        f.values[std::size_t(i)] = float(i % 1000) / 1000.0f;
    // The formula reads Y, so each iteration restores these values before recalculating; otherwise
    // every pass would start from the previous pass's result.
    const std::vector<float> start = f.values;
    f.formula = QStringLiteral("SIN(X/100)*EXP(-X/2000)+0.1*Y");
    for (auto _ : state) {
        // Copying a million floats back is kept out of the measured time.
        state.PauseTiming();
        f.values = start;
        state.ResumeTiming();
        f.recalculate();
        benchmark::DoNotOptimize(f.values.data());
    }
    // A rate of a million points per iteration, inverted, reports the time spent on each point.
    state.counters["ns_per_point"] = benchmark::Counter(
        double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(recalculate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
