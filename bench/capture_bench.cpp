// Targets: "Process" of 1,000,000 points in random x order under 0.3 s; digitize of a
// 4000 x 3000 picture under 0.5 s.
#include "graph_picture.h"

#include "capture/capture_model.h"
#include "capture/digitize.h"
#include "capture/picture_files.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Seed 1 makes every run digitize the same million points, with x uniform in 0..1000 in random
// order and y in -1..1.
void process_million(benchmark::State& state)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> x(0.0f, 1000.0f), y(-1.0f, 1.0f);
    std::vector<float> xs(1'000'000), ys(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = x(random);
        ys[i] = y(random);
    }
    capture::capture_model model;
    for (auto _ : state) {
        // Restoring the unsorted points and clearing the memo is left out of the timing. Each
        // iteration therefore times process on the same input, not on the previous iteration's
        // result.
        state.PauseTiming();
        model.x_values = xs;
        model.y_values = ys;
        model.point_count = int(xs.size());
        model.clear_memo();
        state.ResumeTiming();
        model.process(QStringLiteral("100"));
        // Reading the memo's line count keeps the result from being treated as unused.
        benchmark::DoNotOptimize(model.memo().lines().size());
    }
}
BENCHMARK(process_million)->Unit(benchmark::kMillisecond)->UseRealTime();


// Three calibration points in pixels with their x and y values. The first two lie on row 2800, at
// x 400 and 4000 with y 0; the third sits above the first at y 1. The region is inset 10 pixels
// from the frame corners (200,200) and (3800,2800).
capture::digitize_request request_for(const QImage& img)
{
    capture::digitize_request r;
    r.picture = img;
    r.points[0] = {QPoint(200, 2800), QStringLiteral("400"), QStringLiteral("0")};
    r.points[1] = {QPoint(3800, 2800), QStringLiteral("4000"), QStringLiteral("0")};
    r.points[2] = {QPoint(200, 200), QStringLiteral("400"), QStringLiteral("1")};
    r.region = QRect(QPoint(210, 210), QPoint(3790, 2790));  // inside the frame
    return r;
}

void digitize_picture(benchmark::State& state)
{
    const QImage img = graph_picture();
    const capture::digitize_request r = request_for(img);
    QStringList lines;
    for (auto _ : state) {
        capture::digitize(r, lines);
        benchmark::DoNotOptimize(lines.size());
    }
    // After the loop, the line count of the last run is reported as a counter.
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(digitize_picture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with reading the picture from a PNG file, as tracto-cli does.
void digitize_png_file(benchmark::State& state)
{
    // The picture is saved once into a temporary folder, removed when dir leaves scope. Each
    // iteration then times decoding the PNG plus digitizing it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graph.png"));
    graph_picture().save(file);
    capture::digitize_request r = request_for(QImage());
    QStringList lines;
    for (auto _ : state) {
        QString error;
        r.picture = capture::read_picture(file, error);
        capture::digitize(r, lines);
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(digitize_png_file)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The application object and non-interactive UI services are installed before any benchmark
    // runs. Any question the capture code puts through the UI services goes to the quiet
    // implementation.
    QCoreApplication app(argc, argv);
    ui::noninteractive_ui_services quiet;
    ui::install(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
