// The limit for the batch digitize: one plain pass over the same 4000 x 3000 picture's
// region that keeps every pixel differing from the background as a calibrated x/y pair
// (no model, no processing). bench/compare.sh sets it beside capture_bench's
// digitize_picture.
#include "graph_picture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {


void plain_pixel_pass(benchmark::State& state)
{
    const QImage img = graph_picture();
    // Calibration of capture_bench's reference points: x 200 -> 400, 3800 -> 4000; y 2800 -> 0, 200 -> 1.
    const double ax = 3600.0 / 3600.0, bx = 400 - 200 * ax;
    const double ay = -1.0 / 2600.0, by = -2800 * ay;
    std::vector<float> x, y;
    for (auto _ : state) {
        x.clear();
        y.clear();
        for (int row = 210; row <= 2790; ++row) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(row));
            for (int col = 210; col <= 3790; ++col)
                if ((line[col] & 0xFFFFFFu) != 0xFFFFFFu) {
                    x.push_back(float(ax * col + bx));
                    y.push_back(float(ay * row + by));
                }
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["pixels"] = double(x.size());
}
BENCHMARK(plain_pixel_pass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
