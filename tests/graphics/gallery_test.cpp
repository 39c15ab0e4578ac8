// Renders every frame mode, line mode and symbol, and the text features, into PNG sheets
// for looking at (folder: $TRACTO_GALLERY_DIR, else a temporary folder). The test itself
// only checks that something has been drawn in every panel.
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "graphics/plot_renderer.h"
#include "graphics/qpainter_device.h"
#include "graphics/vector_primitives.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace graphics;

namespace {

// x runs -1 to 1 and y -1.2 to 1.2, so a curve with amplitude 1 fits. The ^…^ marks in cm^-1^ set
// the -1 as a superscript.
xy_plotparameter_object sample_plot(const QString& title)
{
    xy_plotparameter_object p;
    p.title = title;
    p.title_height = 9;
    p.frame_mode = 3;
    p.line_mode = 1;
    p.grid_line_mode = 2;
    p.pen_data = 2;
    p.pen_frame = 1;
    p.pen_grid = 10;
    p.x_axis.minimum = -1;
    p.x_axis.maximum = 1;
    p.x_axis.offset = 50;
    p.x_axis.length = 200;
    p.x_axis.axis_text = QStringLiteral("Wavenumber");
    p.x_axis.unit_text = QStringLiteral("cm^-1^");
    p.x_axis.unit_factor = 1;
    p.x_axis.text_height = 7;
    p.y_axis = p.x_axis;
    p.y_axis.offset = 45;
    p.y_axis.length = 130;
    p.y_axis.minimum = -1.2f;
    p.y_axis.maximum = 1.2f;
    p.y_axis.axis_text = QStringLiteral("Reflectance");
    p.y_axis.unit_text = QString();
    return p;
}

// Parallel x and y values of equal length.
struct curve {
    std::vector<float> x, y;
};

// n points evenly spaced from x0 to x1, both ends included; n must be at least 2. For example, n =
// 3 over -1 to 1 gives x = -1, 0 and 1, with y = amplitude * sin(3x) * exp(-0.3x²).
curve sine(int n, double x0, double x1, double amplitude = 1)
{
    curve c;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * i / (n - 1);
        c.x.push_back(float(x));
        c.y.push_back(float(amplitude * std::sin(3 * x) * std::exp(-0.3 * x * x)));
    }
    return c;
}

// A sheet of panels, each a page of its own.
using panel = std::function<void()>;

// Lays the panels out row by row: 20 panels in 4 columns give (20 + 3) / 4 = 5 rows. One painter
// and one device serve the whole sheet, and each panel gets a light grey outline before it is
// drawn into its own rectangle.
QImage sheet(const std::vector<panel>& panels, int columns, QSize panel_size)
{
    const int rows = int((panels.size() + columns - 1) / columns);
    QImage image(panel_size.width() * columns, panel_size.height() * rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qpainter_device device(painter);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const QRect area(int(i % columns) * panel_size.width(), int(i / columns) * panel_size.height(),
                         panel_size.width(), panel_size.height());
        painter.setPen(QColor(230, 230, 230));
        painter.setBrush(Qt::NoBrush);
        // Shrinking the rectangle by one pixel keeps the outline inside the panel, so neighbouring
        // panels do not overlap.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        draw_on_device(device, area, panels[i]);
    }
    return image;
}

// The panels (counted in reading order) the renderer left white inside the grey border
// that sheet() draws around each.
std::vector<int> blank_panels(const QImage& image, int count, int columns, QSize panel_size)
{
    const QRgb white = qRgb(255, 255, 255);
    std::vector<int> blank;
    for (int i = 0; i < count; ++i) {
        // The inset rectangle leaves the grey outline out of the search. The scan stops at the
        // first pixel that is not white.
        const QRect inside = QRect(i % columns * panel_size.width(), i / columns * panel_size.height(),
                                   panel_size.width(), panel_size.height())
                                 .adjusted(1, 1, -2, -2);
        bool drawn = false;
        for (int y = inside.top(); y <= inside.bottom() && !drawn; ++y)
            for (int x = inside.left(); x <= inside.right() && !drawn; ++x)
                drawn = image.pixel(x, y) != white;
        if (!drawn)
            blank.push_back(i);
    }
    return blank;
}

}  // namespace

TEST(Gallery, EveryFrameModeLineModeAndSymbol)
{
    reset_drawing_target();
    QTemporaryDir temp;
    // The temporary folder is removed when the test ends, so the variable must be set for the
    // sheets to stay.
    QString folder = qEnvironmentVariable("TRACTO_GALLERY_DIR");
    if (folder.isEmpty())
        folder = temp.path();
    // Creates the folder and any missing parents.
    QDir().mkpath(folder);
    const QSize panel_size(640, 452);
    const curve c = sine(200, -1, 1);

    std::vector<panel> frames;
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 99, -1}) {
        // c is captured by reference. This holds because sheet() runs every panel before this
        // function returns.
        frames.push_back([mode, &c] {
            xy_plotparameter_object p = sample_plot(QStringLiteral("frame mode %1").arg(mode));
            p.frame_mode = std::int16_t(mode);
            // Mode 10 first draws a base plot, then a second curve on its own 0 to 50 scale. 25 +
            // 20v² stays between 25 and 45 for |v| ≤ 1.
            if (mode == 10) {
                // An overlay: a first curve with its frame, the second with its own scale.
                xy_plotparameter_object base = sample_plot(QStringLiteral("frame mode 10 (overlay)"));
                draw_xy_plot(c.x.data(), c.y.data(), false, base, int(c.x.size()), 0, 0);
                p.pen_data = 4;
                p.y_axis.minimum = 0;
                p.y_axis.maximum = 50;
                p.y_axis.axis_text = QStringLiteral("Transmittance");
                p.y_axis.unit_text = QStringLiteral("%");
                std::vector<float> y2;
                for (float v : c.y)
                    y2.push_back(25 + 20 * v * v);
                draw_xy_plot(c.x.data(), y2.data(), false, p, int(c.x.size()), 0, 0);
                return;
            }
            if (mode >= 13)
                p.pen_grid = 7;
            if (mode == 9)
                p.pen_grid = 15;
            draw_xy_plot(c.x.data(), c.y.data(), false, p, int(c.x.size()), 0, 0);
        });
    }
    const QImage frame_sheet = sheet(frames, 4, panel_size);
    // The last panel, frame mode -1, is the one that draws nothing at all.
    EXPECT_EQ(blank_panels(frame_sheet, int(frames.size()), 4, panel_size), std::vector<int>{int(frames.size()) - 1});
    EXPECT_TRUE(frame_sheet.save(folder + QStringLiteral("/frame_modes.png")));

    std::vector<panel> lines;
    for (int mode = 1; mode <= 19; ++mode) {
        lines.push_back([mode] {
            xy_plotparameter_object p = sample_plot(QStringLiteral("line mode %1").arg(mode));
            p.frame_mode = 6;
            p.line_mode = std::int16_t(mode);
            // An amplitude of 1.4 over -1.3 to 1.3 runs past both axis ranges, so every line mode
            // is drawn through clipping. Modes 10 and up get fewer points, 25 instead of 120.
            const curve k = sine(mode >= 10 ? 25 : 120, -1.3, 1.3, 1.4);  // runs out of the area
            draw_xy_plot(k.x.data(), k.y.data(), false, p, int(k.x.size()), 0, 0);
        });
    }
    const QImage line_sheet = sheet(lines, 4, panel_size);
    EXPECT_EQ(blank_panels(line_sheet, int(lines.size()), 4, panel_size), std::vector<int>{});
    EXPECT_TRUE(line_sheet.save(folder + QStringLiteral("/line_modes.png")));

    std::vector<panel> texts;
    texts.push_back([] {
        // The values run from 10^-2.5 ≈ 0.0032 to 10^2.5 ≈ 316, inside the axis range of 0.002 to
        // 500.
        xy_plotparameter_object p = sample_plot(QStringLiteral("log y: 0.002 ... 500, |e|_2_ = n^2^"));
        p.y_axis.set_logarithmic(true);
        p.y_axis.minimum = 0.002f;
        p.y_axis.maximum = 500;
        p.x_axis.minimum = 400;
        p.x_axis.maximum = 4000;
        p.x_axis.tick_spacing = 0;
        std::vector<float> y;
        for (int i = 0; i < 100; ++i)
            y.push_back(float(std::pow(10.0, -2.5 + 5.0 * i / 99)));
        draw_xy_plot(nullptr, y.data(), true, p, 100, 400, 4000);
    });
    texts.push_back([] {
        xy_plotparameter_object p = sample_plot(QStringLiteral("unit factor 1000, falling x axis"));
        p.frame_mode = 1;
        p.x_axis.minimum = 4000;
        // The x range passed below, 4000 to 400, falls the same way as the axis.
        p.x_axis.maximum = 400;
        p.x_axis.unit_factor = 1000;
        p.x_axis.unit_text = QStringLiteral("cm^-1^");
        p.y_axis.minimum = 0;
        p.y_axis.maximum = 0.05f;
        p.y_axis.axis_text = QStringLiteral("|a|");
        p.y_axis.unit_text = QStringLiteral("|m|m^-1^");
        std::vector<float> y;
        for (int i = 0; i < 100; ++i)
            y.push_back(float(0.025 + 0.02 * std::sin(i / 10.0)));
        draw_xy_plot(nullptr, y.data(), true, p, 100, 4000, 400);
    });
    texts.push_back([] {
        const float h = 8;
        int row = 0;
        // Five lines of markup, 20 units apart, from y = 185 down to 105. The last one checks that
        // marks without text between them stay as typed.
        for (const char* t : {"cm^-1^ and cm-1", "|abgdemnpqrsw| |ABGDLPSW|", "H_2_O + CO_2_ |®| x^2^",
                              "|e|' + i|e|''  (|l| = 550 nm)", "no marks: ^x^ _y_ |a|"}) {
            tvector_text(1, 2, 2, 0, h, QString::fromUtf8(t), 20, 185 - 20.0f * row).draw();
            ++row;
        }
        tvector_text(2, 0, 0, 30, 8, QStringLiteral("turned 30° |a|^2^"), 220, 120).draw();
        tvector_text(4, 0, 0, 90, 8, QStringLiteral("vertical"), 280, 100).draw();
        tarrow(1, 1, 150, 30, 250, 70).draw();
        tarrow(2, 3, 150, 20, 280, 20).draw();
        tbox(5, 2, 20, 20, 60, 60).draw();
        tbox(6, 1, 70, 20, 110, 60).draw();
        tfullcircle(4, 10, 130, 60).draw();
        tcircle(2, 12, 130, 60).draw();
    });
    const QImage text_sheet = sheet(texts, 2, panel_size);
    EXPECT_EQ(blank_panels(text_sheet, int(texts.size()), 2, panel_size), std::vector<int>{});
    EXPECT_TRUE(text_sheet.save(folder + QStringLiteral("/texts_and_axes.png")));

    // One page in every file format, for opening in other programs.
    const auto page = [&] {
        texts[0]();
        xy_plotparameter_object p = sample_plot(QString());
        p.frame_mode = 0;
        p.line_mode = 18;
        p.title_height = 0;
        const curve k = sine(15, -1, 1);
        draw_xy_plot(k.x.data(), k.y.data(), false, p, int(k.x.size()), 0, 0);
    };
    EXPECT_TRUE(save_svg(folder + QStringLiteral("/page.svg"), QSize(1188, 840), page));
    EXPECT_TRUE(save_pdf(folder + QStringLiteral("/page.pdf"), page));
    EXPECT_TRUE(save_emf(folder + QStringLiteral("/page.emf"), QSize(10000, 6000), page));
    // 10000 / 7070 ≈ 1.414 matches the 297 by 210 paper.
    EXPECT_TRUE(save_emf(folder + QStringLiteral("/texts.emf"), QSize(10000, 7070), texts[2]));
}
