// How well the curve colour scan recovers known curves from figures made like real ones:
// anti-aliased lines of several widths and colours over a grid, a frame, tick labels and
// a second curve, on linear and logarithmic axes, as PNG and as JPEG. Prints the RMS and
// largest error of the output points in pixels and in data units.
#include "capture/digitize.h"

#include "platform/ui_services.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The plot area: x 0-10 over pixels 80-600, y over pixels 420 (bottom) to 40 (top).
constexpr double left = 80, right = 600, top = 40, bottom = 420;

struct axes {
    bool log_y;
    double y_min, y_max;  // real values at the bottom and the top
    double to_pixel_y(double y) const
    {
        const double t = log_y ? (std::log10(y) - std::log10(y_min)) / (std::log10(y_max) - std::log10(y_min))
                               : (y - y_min) / (y_max - y_min);
        return bottom - t * (bottom - top);
    }
    static double to_pixel_x(double x) { return left + x / 10.0 * (right - left); }
};

// The curve to recover and a second one that crosses it.
double curve(const axes& a, double x)
{
    return a.log_y ? std::pow(10.0, -1.2 + 0.25 * x + 0.4 * std::sin(0.9 * x)) : 0.5 + 0.3 * std::sin(0.8 * x) + 0.02 * x;
}
double other_curve(const axes& a, double x)
{
    return a.log_y ? std::pow(10.0, 1.2 - 0.25 * x) : 0.85 - 0.07 * x;
}

// Pixel index X covers [X, X + 1): shapes are drawn half a pixel on, so that the
// reference points are the pixel indexes of the plot corners.
QImage figure(const axes& a, QColor colour, double width, bool jpeg)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0.5, 0.5);
    p.setPen(QPen(QColor(200, 200, 200), 1));
    for (int i = 0; i <= 10; ++i)
        p.drawLine(QPointF(axes::to_pixel_x(i), top), QPointF(axes::to_pixel_x(i), bottom));
    for (int i = 0; i <= 8; ++i)
        p.drawLine(QPointF(left, top + i * (bottom - top) / 8), QPointF(right, top + i * (bottom - top) / 8));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(left, top, right - left, bottom - top));
    for (int i = 0; i <= 10; i += 2)
        p.drawText(QPointF(axes::to_pixel_x(i) - 4, bottom + 18), QString::number(i));
    for (int i = 0; i <= 4; ++i)
        p.drawText(QPointF(30, bottom - i * (bottom - top) / 4 + 4), a.log_y ? QStringLiteral("1e%1").arg(i - 2)
                                                                              : QString::number(i * 0.25));
    auto path = [&](double (*f)(const axes&, double)) {
        QPainterPath line;
        for (int i = 0; i <= 1000; ++i) {
            const double x = i / 100.0;
            const QPointF at(axes::to_pixel_x(x), a.to_pixel_y(f(a, x)));
            i == 0 ? line.moveTo(at) : line.lineTo(at);
        }
        return line;
    };
    p.setPen(QPen(QColor(255, 127, 14), 2));
    p.drawPath(path(other_curve));
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path(curve));
    p.end();
    if (!jpeg)
        return img;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 75);
    return QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
}

struct errors {
    double rms_px = 0, max_px = 0, rms_data = 0, max_data = 0;
    int points = 0;
};

errors digitize_figure(const axes& a, QColor colour, double width, bool jpeg, double distance)
{
    capture::digitize_request r;
    r.picture = figure(a, colour, width, jpeg);
    const QString y_low = QString::number(a.y_min), y_high = QString::number(a.y_max);
    r.points = {capture::reference_point{QPoint(int(left), int(bottom)), "0", y_low},
                capture::reference_point{QPoint(int(right), int(bottom)), "10", y_low},
                capture::reference_point{QPoint(int(left), int(top)), "0", y_high}};
    r.region = QRect(QPoint(int(left) + 2, int(top) + 2), QPoint(int(right) - 2, int(bottom) - 2));
    r.curve_colour = basics::rgb(colour.red(), colour.green(), colour.blue());
    r.curve_distance = distance;
    r.log_y = a.log_y;
    r.output_points = QStringLiteral("101");
    r.digits_x = 6;
    r.digits_y = 8;
    QStringList lines;
    EXPECT_EQ(capture::digitize(r, lines), capture::digitize_outcome::done);
    errors e;
    double sum_px = 0, sum_data = 0;
    for (const QString& line : lines) {
        const QStringList xy = line.simplified().split(' ');
        const double x = xy[0].toDouble(), y = xy[1].toDouble();
        const double truth = curve(a, x);
        const double px = std::fabs(a.to_pixel_y(y) - a.to_pixel_y(truth));
        const double data = std::fabs(y - truth);
        sum_px += px * px;
        sum_data += data * data;
        e.max_px = std::max(e.max_px, px);
        e.max_data = std::max(e.max_data, data);
        ++e.points;
    }
    if (e.points > 0) {
        e.rms_px = std::sqrt(sum_px / e.points);
        e.rms_data = std::sqrt(sum_data / e.points);
    }
    return e;
}

}  // namespace

TEST(capture_accuracy, curve_colour_scan_recovers_known_curves)
{
    ui::scripted_ui_services script;
    ui::scoped_services installed{&script};
    const std::pair<const char*, QColor> colours[] = {
        {"blue", QColor(31, 119, 180)}, {"red", QColor(214, 39, 40)}, {"black", QColor(0, 0, 0)}};
    const std::pair<const char*, axes> all_axes[] = {{"linear", axes{false, 0.0, 1.0}},
                                                     {"log y", axes{true, 0.01, 100.0}}};
    std::printf("%-7s %-6s %-5s %5s %4s %7s %8s %8s %11s %11s\n", "axes", "colour", "file", "width", "dist",
                "points", "rms px", "max px", "rms data", "max data");
    for (const auto& [axes_name, a] : all_axes)
        for (const auto& [colour_name, colour] : colours)
            for (const double width : {1.0, 2.0, 3.0})
                for (const bool jpeg : {false, true}) {
                    // Thin anti-aliased lines are lighter than their colour: a wider distance,
                    // unless JPEG's ringing brings the grey grid that close. Red lies at
                    // distance 100 from the orange second curve: a narrower one.
                    const bool red = colour == QColor(214, 39, 40);
                    const double distance = red ? 60.0 : width < 1.5 && !jpeg ? 150.0 : 100.0;
                    const errors e = digitize_figure(a, colour, width, jpeg, distance);
                    std::printf("%-7s %-6s %-5s %5.1f %4.0f %7d %8.3f %8.3f %11.5f %11.5f\n", axes_name, colour_name,
                                jpeg ? "jpeg" : "png", width, distance, e.points, e.rms_px, e.max_px, e.rms_data,
                                e.max_data);
                    SCOPED_TRACE(std::string(axes_name) + " " + colour_name + (jpeg ? " jpeg " : " png ")
                                 + std::to_string(width));
                    // The aim: under half a pixel on anti-aliased 2-pixel lines. Loose bounds
                    // elsewhere; 1-pixel lines in JPEG keep too few pixels near their colour to
                    // fill the 101 points and are only reported.
                    if (width >= 2.0) {
                        EXPECT_EQ(e.points, 101);
                        EXPECT_LT(e.rms_px, jpeg ? 1.5 : 0.5);
                        EXPECT_LT(e.max_px, 5.0);
                    } else if (!jpeg && !red) {
                        // A small RMS over a handful of points proves nothing: the curve is
                        // followed along (nearly) its whole length. (A 1-pixel red line is
                        // too light at a distance that keeps the orange curve out, so few of
                        // its points are found: only reported, like JPEG.)
                        EXPECT_GE(e.points, 95);
                        EXPECT_LT(e.rms_px, 1.0);
                    }
                }
    EXPECT_TRUE(script.messages.isEmpty());
}
