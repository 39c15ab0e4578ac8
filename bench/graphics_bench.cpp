// A 10,000-point curve with frame, grid, title and labels drawn into a 1920 x 1080
// picture, as a window redraw does it (the record is fresh each time, so the automatic
// ticks are chosen again).
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "graphics/plot_renderer.h"
#include "graphics/qpainter_device.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// One fixed set of plot parameters for every benchmark here; draw_spectrum changes only the grid
// mode.
graphics::xy_plotparameter_object spectrum_plot()
{
    graphics::xy_plotparameter_object p;
    p.title = QStringLiteral("Reflectance of a layer on glass");
    p.title_height = 7;
    p.frame_mode = 3;
    p.line_mode = 1;
    p.grid_line_mode = 2;
    p.pen_data = 2;
    p.pen_frame = 1;
    p.pen_grid = 10;
    p.x_axis.minimum = 400;
    p.x_axis.maximum = 4000;
    p.x_axis.offset = 40;
    p.x_axis.length = 230;
    p.x_axis.unit_factor = 1;
    p.x_axis.text_height = 5;
    p.x_axis.axis_text = QStringLiteral("Wavenumber");
    p.x_axis.unit_text = QStringLiteral("cm^-1^");
    // Copying the x axis gives the y axis the same unit factor and text height; the lines after it
    // set its own range, offset, length and label, and clear the unit.
    p.y_axis = p.x_axis;
    p.y_axis.minimum = 0;
    p.y_axis.maximum = 1;
    p.y_axis.offset = 35;
    p.y_axis.length = 150;
    p.y_axis.axis_text = QStringLiteral("Reflectance");
    p.y_axis.unit_text.clear();
    return p;
}

// n is both the length of y and the count handed to draw_xy_plot. The curve is a slow sine-cosine
// product around 0.5 with a small fast ripple from the 1.3 term.
void draw_spectrum(benchmark::State& state, bool antialiasing, int n = 10000, int grid = 2)
{
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i)
        y[std::size_t(i)] = float(0.5 + 0.4 * std::sin(i * 0.01) * std::cos(i * 0.0007) + 0.02 * std::sin(i * 1.3));
    graphics::xy_plotparameter_object plot = spectrum_plot();
    plot.grid_line_mode = std::int16_t(grid);
    // The target has the 1920 x 1080 size of the window redraw it stands for.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        graphics::xy_plotparameter_object p = plot;
        // Refilling white makes every pass draw onto a blank page rather than over the previous
        // drawing.
        image.fill(Qt::white);
        QPainter painter(&image);
        // The drawing runs inside draw_on_painter on the area fit_area_to_paper takes from the
        // image rectangle; the x range 400 to 4000 matches the x axis limits.
        graphics::draw_on_painter(painter, graphics::fit_area_to_paper(image.rect()), [&] {
            graphics::draw_xy_plot(nullptr, y.data(), true, p, n, 400, 4000);
        }, antialiasing);
        // The painter is ended inside the loop, so the drawing is complete before the bits are
        // touched.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_spectrum_1920x1080(benchmark::State& state) { draw_spectrum(state, true); }
void BM_spectrum_1920x1080_aliased(benchmark::State& state) { draw_spectrum(state, false); }
// n = 2 leaves only two curve points, so the time is mostly frame, grid and text.
void BM_frame_only(benchmark::State& state) { draw_spectrum(state, true, 2); }
// Grid mode 1 in place of the default 2, beside BM_frame_only, to set the two grid styles side by
// side.
void BM_frame_solid_grid(benchmark::State& state) { draw_spectrum(state, true, 2, 1); }

}  // namespace

BENCHMARK(BM_frame_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frame_solid_grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spectrum_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spectrum_1920x1080_aliased)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen only when no platform is chosen, so a run can still pick another one through the
    // environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
