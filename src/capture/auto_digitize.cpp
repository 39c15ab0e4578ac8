/*
 * Turns a picture into data series without any clicks. auto_digitize runs find_axes and records a
 * reason for each axis that is not calibrated. Only when both axes are calibrated does it call
 * curves_as_data. curves_as_data fills a curve_search from the axes result: the frame, the words,
 * an estimated background and the tick pixel positions. It runs find_curves and maps each curve's
 * pixels through axis_value into data. frame_background supplies the background as the most
 * frequent coarse colour in a sparse sample of the frame.
 */
#include "capture/auto_digitize.h"

#include <cmath>
#include <unordered_map>

namespace capture {

double axis_value(const axis_fit& fit, double pixel)
{
    // The fit is linear in the pixel. On a log axis t is the decade exponent, so t = 2 gives 100.
    const double t = fit.a + fit.b * pixel;
    return fit.log ? std::pow(10.0, t) : t;
}

QString axis_model_name(const axis_fit& fit) { return fit.log ? QStringLiteral("log") : QStringLiteral("lin"); }

QString curve_style_name(found_curve::style kind)
{
    switch (kind) {
    case found_curve::style::dashed: return QStringLiteral("dashed");
    case found_curve::style::markers: return QStringLiteral("markers");
    case found_curve::style::line: break;
    }
    return QStringLiteral("line");
}

QColor frame_background(const QImage& image, const QRect& frame)
{
    const QRect area = frame & image.rect();
    if (area.isEmpty())
        return Qt::white;
    // A sample of at most about 40000 pixels is enough for the most common colour.
    const int step = std::max(1, int(std::sqrt(double(area.width()) * area.height() / 40000.0)));
    std::unordered_map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            ++counts[image.pixel(x, y) & 0xF8F8F8u];  // JPEG noise in the low bits
    QRgb most = 0xFFFFFFu;
    // Starting below zero lets the first bucket always win. On equal counts the bucket met first
    // in the map's iteration order stays.
    int n = -1;
    for (const auto& [c, k] : counts)
        if (k > n) {
            n = k;
            most = c;
        }
    // The bucket's middle.
    return QColor(qRed(most) | 4, qGreen(most) | 4, qBlue(most) | 4);
}

std::vector<auto_series> curves_as_data(const QImage& image, const axes_result& axes)
{
    std::vector<auto_series> out;
    if (!axes.x.ok || !axes.y.ok || !axes.frame.isValid())
        return out;
    curve_search search;
    search.frame = axes.frame;
    search.words = axes.words;
    search.background = frame_background(image, axes.frame);
    for (const auto& t : axes.x.ticks)
        search.x_ticks.push_back(t.first);
    for (const auto& t : axes.y.ticks)
        search.y_ticks.push_back(t.first);
    for (found_curve& c : find_curves(image, search)) {
        auto_series s;
        for (const QPointF& p : c.pixels) {
            const double x = axis_value(axes.x, p.x()), y = axis_value(axes.y, p.y());
            // Points whose value is not finite are dropped from both x and y together, so the two
            // stay the same length.
            if (std::isfinite(x) && std::isfinite(y)) {
                s.x.push_back(x);
                s.y.push_back(y);
            }
        }
        // The curve is moved only after its pixels have been read.
        s.curve = std::move(c);
        // A series with fewer than two usable points is dropped.
        if (s.x.size() >= 2)
            out.push_back(std::move(s));
    }
    return out;
}

auto_digitize_result auto_digitize(const QImage& image)
{
    auto_digitize_result r;
    r.axes = find_axes(image);
    const std::pair<const char*, const axis_fit*> axes[] = {{"x", &r.axes.x}, {"y", &r.axes.y}};
    for (const auto& [name, fit] : axes) {
        if (fit->ok)
            continue;
        // The prefix is "x axis: " or "y axis: ". A reason that already starts with it loses it,
        // so "x axis: no ticks" becomes "x axis: not calibrated: no ticks".
        const QString prefix = QStringLiteral("%1 axis: ").arg(QLatin1String(name));
        QString reason = fit->reason.trimmed();
        if (reason.startsWith(prefix))
            reason.remove(0, prefix.size());
        r.reasons << prefix + QStringLiteral("not calibrated: ")
                         + (reason.isEmpty() ? QStringLiteral("no reason given") : reason);
    }
    // Curves are searched only when no axis gave a reason.
    r.ok = r.reasons.isEmpty();
    if (r.ok)
        r.series = curves_as_data(image, r.axes);
    return r;
}

}  // namespace capture
