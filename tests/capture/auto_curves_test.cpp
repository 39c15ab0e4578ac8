// Automatic curve finding on small matplotlib figures with their truth (made by
// tests/data/capture/auto_curves/make_figures.py), and on odd pictures.
#include "capture/auto_curves.h"

#include "test_support.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace capture;

namespace {

// One series of a figure's truth: its expected name, colour, drawing kind and points. Any kind
// other than "markers" or "dashed" is checked as a plain line.
struct truth_series {
    QString name;
    QColor colour;
    QString kind;
    std::vector<QPointF> pixels;
};

// A picture with its truth. The frame and words are handed to find_curves as search input, and the
// series are what its result is checked against.
struct figure {
    QImage image;
    QRect frame;
    std::vector<text_box> words;
    std::vector<truth_series> series;
};

// Reads name.suffix as the image and name.json as the truth. If the JSON cannot be opened, the
// figure keeps only the image, with a null frame and no words or series.
figure load(const QString& name, const QString& suffix = QStringLiteral("png"))
{
    figure f;
    const QString base = test_support::data_file(QStringLiteral("capture/auto_curves/") + name);
    f.image.load(base + QLatin1Char('.') + suffix);
    QFile file(base + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return f;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray r = o.value(QStringLiteral("frame")).toArray();
    // The frame array is read as left, top, width and height by QRect's four-integer constructor.
    f.frame = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    for (const QJsonValue& w : o.value(QStringLiteral("words")).toArray()) {
        const QJsonArray b = w[QStringLiteral("box")].toArray();
        f.words.push_back({QRect(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()), w[QStringLiteral("text")].toString()});
    }
    for (const QJsonValue& s : o.value(QStringLiteral("series")).toArray()) {
        truth_series t{s[QStringLiteral("name")].toString(), QColor(s[QStringLiteral("colour")].toString()),
                       s[QStringLiteral("kind")].toString(), {}};
        for (const QJsonValue& p : s[QStringLiteral("pixels")].toArray())
            t.pixels.emplace_back(p[0].toDouble() - 0.5, p[1].toDouble() - 0.5);  // pixel centres
        f.series.push_back(t);
    }
    return f;
}

// Plain Euclidean distance in RGB. For example, (255, 0, 0) against (255, 60, 60) gives sqrt(3600
// + 3600) ≈ 84.9.
double colour_distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// RMS of the found pixels from the truth: the polyline's y at the found x, or the nearest
// data point for markers.
double rms_px(const found_curve& c, const truth_series& t)
{
    double sum = 0;
    int n = 0;
    for (const QPointF& p : c.pixels) {
        // 1e9 stands for "no match yet". For markers it is replaced whenever the truth has a
        // point. For lines it stays when p lies outside every segment's x range.
        double d = 1e9;
        if (t.kind == QLatin1String("markers")) {
            for (const QPointF& q : t.pixels)
                d = std::min(d, std::hypot(p.x() - q.x(), p.y() - q.y()));
        } else {
            // The truth must be sorted by x, since the first segment whose x range holds p is
            // used. Example: for the segment (0, 10)-(10, 20) and p = (5, 16), the line's y is 15
            // and d = 1. The sign is lost when d is squared.
            for (std::size_t i = 1; i < t.pixels.size(); ++i) {
                const QPointF a = t.pixels[i - 1], b = t.pixels[i];
                if (p.x() >= a.x() && p.x() <= b.x()) {
                    d = p.y() - (a.y() + (b.y() - a.y()) * (p.x() - a.x()) / (b.x() - a.x()));
                    break;
                }
            }
            // Found pixels beyond the truth's x span add to neither sum nor n, so they neither
            // raise nor lower the RMS.
            if (d == 1e9)
                continue;
        }
        sum += d * d;
        ++n;
    }
    // With no counted pixel the result is 1e9, which fails every EXPECT_LT bound used below.
    return n ? std::sqrt(sum / n) : 1e9;
}

}  // namespace

TEST(auto_curves, finds_each_series_with_its_colour_name_style_and_place)
{
    // Per-figure tolerances: rms_limit in pixels of vertical error, colour_limit as an RGB
    // distance.
    struct case_t {
        const char* name;
        const char* suffix;
        double rms_limit;
        double colour_limit;  // JPEG smears the colours of thin lines
    };
    // Only the JPEG figure gets looser bounds: an RMS of 0.7 instead of 0.5 or 0.6, and a colour
    // distance of 80 instead of 20.
    const case_t cases[] = {
        {"three_lines", "png", 0.5, 20},
        {"dashed_markers_black", "png", 0.6, 20},
        {"semilog_y", "png", 0.5, 20},
        {"two_lines_jpeg75", "jpg", 0.7, 80},
    };
    for (const case_t& k : cases) {
        SCOPED_TRACE(k.name);
        const figure f = load(QString::fromLatin1(k.name), QString::fromLatin1(k.suffix));
        ASSERT_FALSE(f.image.isNull());
        QElapsedTimer clock;
        clock.start();
        // The search gets the true frame, the figure's words and a white background. The last two
        // members are left empty.
        const std::vector<found_curve> found = find_curves(f.image, {f.frame, f.words, Qt::white, {}, {}});
        // Each search must finish within a second of wall-clock time.
        EXPECT_LT(clock.elapsed(), 1000);
        // The counts must match exactly, so no series is missed and none is invented. Because of
        // this, found is never empty when min_element runs below.
        ASSERT_EQ(found.size(), f.series.size());
        for (const truth_series& t : f.series) {
            SCOPED_TRACE(t.name.toStdString() + " " + t.colour.name().toStdString());
            // Each truth series is paired with the found curve nearest to it in colour.
            const auto c = std::min_element(found.begin(), found.end(), [&](const found_curve& a, const found_curve& b) {
                return colour_distance(a.colour, t.colour) < colour_distance(b.colour, t.colour);
            });
            EXPECT_LT(colour_distance(c->colour, t.colour), k.colour_limit);
            EXPECT_EQ(c->name, t.name);
            const found_curve::style kind = t.kind == QLatin1String("markers")  ? found_curve::style::markers
                                            : t.kind == QLatin1String("dashed") ? found_curve::style::dashed
                                                                                : found_curve::style::line;
            EXPECT_EQ(int(c->kind), int(kind));
            // matplotlib draws markers at whole pixels: up to half a pixel from the data
            EXPECT_LT(rms_px(*c, t), k.rms_limit + (kind == found_curve::style::markers ? 0.5 : 0.0));
            // Markers must be found one for one. A line must have more found pixels than 95 % of
            // its truth's x extent; a truth from x = 50 to x = 350 needs more than 285.
            if (kind == found_curve::style::markers)
                EXPECT_EQ(c->pixels.size(), t.pixels.size());
            else  // the x span is covered
                EXPECT_GT(c->pixels.size(), 0.95 * (t.pixels.back().x() - t.pixels.front().x()));
        }
    }
}

// The benchmark's small figures (tests/data/capture/auto, made by
// bench/digitize_auto/make_figures.py) inside their true frames: every series found, none
// spurious, the RMS of dy within 1 % of the frame's height and the x span
// covered, as zero-click success asks.
TEST(auto_curves, benchmark_figures_meet_the_zero_click_bar_inside_the_true_frame)
{
    for (const char* name : {"fig_0006", "fig_0012", "fig_0028", "fig_0043", "fig_0044"}) {
        SCOPED_TRACE(name);
        const QString base = test_support::data_file(QStringLiteral("capture/auto/") + QLatin1String(name));
        const QImage image(base + QStringLiteral(".png"));
        QFile file(base + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonArray f = o[QStringLiteral("frame")].toArray();
        curve_search search;
        // The frame's float corners are rounded inward so the search frame stays inside the true
        // one. For example, a left of 80.4 becomes 81 and a right of 599.7 becomes 599.
        // QRect(QPoint, QPoint) includes its bottom-right point.
        search.frame = QRect(QPoint(int(std::ceil(f[0].toDouble())), int(std::ceil(f[1].toDouble()))),
                             QPoint(int(std::floor(f[2].toDouble())), int(std::floor(f[3].toDouble()))));
        // Only element 1 of each tick entry is passed to the search.
        for (const QJsonValue& t : o[QStringLiteral("xticks")].toArray())
            search.x_ticks.push_back(t[1].toDouble());
        for (const QJsonValue& t : o[QStringLiteral("yticks")].toArray())
            search.y_ticks.push_back(t[1].toDouble());
        const std::vector<found_curve> found = find_curves(image, search);
        const QJsonArray series = o[QStringLiteral("series")].toArray();
        ASSERT_EQ(found.size(), std::size_t(series.size()));
        // Maps a data value to a pixel as p0 + p1·t, where t is log10 of the value on a log axis.
        // For example, p0 = 400 and p1 = -100 put the value 100 at pixel 400 - 200 = 200.
        auto pixel = [](const QJsonObject& axis, double v) {
            const double t = axis[QStringLiteral("log")].toBool() ? std::log10(v) : v;
            return axis[QStringLiteral("p0")].toDouble() + axis[QStringLiteral("p1")].toDouble() * t;
        };
        for (const QJsonValue& s : series) {
            truth_series t{{}, QColor(s[QStringLiteral("colour")].toString()), s[QStringLiteral("style")].toString(), {}};
            SCOPED_TRACE(t.colour.name().toStdString());
            const QJsonArray xs = s[QStringLiteral("x")].toArray(), ys = s[QStringLiteral("y")].toArray();
            for (qsizetype i = 0; i < xs.size(); ++i) {
                const QPointF p(pixel(o[QStringLiteral("x")].toObject(), xs[i].toDouble()),
                                pixel(o[QStringLiteral("y")].toObject(), ys[i].toDouble()));
                // Marker points outside the search frame are dropped, so the one-for-one count at
                // the end compares only markers inside it. Line points are all kept.
                if (t.kind != QLatin1String("markers") || search.frame.contains(p.toPoint()))
                    t.pixels.push_back(p);
            }
            // rms_px looks up line segments in ascending x, so the truth is sorted first.
            std::sort(t.pixels.begin(), t.pixels.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
            const auto c = std::min_element(found.begin(), found.end(), [&](const found_curve& a, const found_curve& b) {
                return colour_distance(a.colour, t.colour) < colour_distance(b.colour, t.colour);
            });
            EXPECT_LT(colour_distance(c->colour, t.colour), 40);  // thin lines look paler
            // The bound scales with the frame; for example, a frame 380 px tall allows an RMS of
            // 3.8 px.
            EXPECT_LT(rms_px(*c, t), 0.01 * search.frame.height());
            // Unlike the first test, lines here are judged by the x extent of the found pixels,
            // not by their count.
            if (t.kind == QLatin1String("markers"))
                EXPECT_EQ(c->pixels.size(), t.pixels.size());
            else
                EXPECT_GT(c->pixels.back().x() - c->pixels.front().x(), 0.95 * (t.pixels.back().x() - t.pixels.front().x()));
        }
    }
}

TEST(auto_curves, odd_pictures_give_nothing_quickly)
{
    QImage uniform(400, 300, QImage::Format_RGB32);
    uniform.fill(qRgb(255, 255, 255));
    // Each blob has six pixels: three columns at rows y and y + 4, since d / 3 * 4 is 0 or 4.
    // Blobs sit on a 9 × 14 pixel grid.
    QImage speckles = uniform;  // text-like: small black blobs everywhere
    for (int y = 10; y < 290; y += 14)
        for (int x = 10; x < 390; x += 9)
            for (int d = 0; d < 6; ++d)
                speckles.setPixel(x + d % 3, y + d / 3 * 4, qRgb(0, 0, 0));
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(255, 0, 0));
    // 63 million pixels filled with colour index 0, searched within the same 500 ms bound as the
    // small cases.
    QImage huge(9000, 7000, QImage::Format_Mono);
    huge.fill(0);
    struct case_t {
        const char* name;
        QImage image;
        QRect frame;
    };
    // The cases cover a blank frame, text alone, a 1 × 1 picture, a huge one, a null frame, a
    // frame wholly outside the picture and a null image.
    const case_t cases[] = {
        {"uniform", uniform, QRect(20, 20, 360, 260)},
        {"text only", speckles, QRect(0, 0, 400, 300)},
        {"one pixel", one, QRect(0, 0, 1, 1)},
        {"huge", huge, QRect(0, 0, 9000, 7000)},
        {"no frame", uniform, QRect()},
        {"frame outside", uniform, QRect(1000, 1000, 50, 50)},
        {"null", QImage(), QRect(0, 0, 10, 10)},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        // The search is given no words and a white background. Each case must return no curves
        // within half a second.
        EXPECT_TRUE(find_curves(c.image, {c.frame, {}, Qt::white, {}, {}}).empty());
        EXPECT_LT(clock.elapsed(), 500);
    }
}

// Faults seen on the benchmark, drawn small: a marker cut in two by a line drawn over it is
// one marker at its box's middle (a triangle's centroid lies low); a thin line's paler
// fringe is no curve of its own; two curves of nearly one colour are said in doubt.
TEST(auto_curves, cut_markers_fringes_and_doubts)
{
    QImage picture(420, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRect frame(10, 10, 400, 280);
    std::vector<QPointF> triangles;
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // A thin blue line with a pale halo of its own colour around it.
        p.setPen(QPen(QColor(170, 190, 255), 4));
        p.drawLine(QPointF(20, 250), QPointF(400, 200));
        p.setPen(QPen(QColor(20, 60, 220), 1.5));
        p.drawLine(QPointF(20, 250), QPointF(400, 200));
        // Red triangles, one of them under a steep green line.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        for (int k = 0; k < 8; ++k) {
            // The centres run from (40.5, 60.5) for k = 0 to (355.5, 130.5) for k = 7. Each c is
            // the middle of its triangle's bounding box (apex at -6, base at +6), while the
            // centroid lies 2 px lower.
            const QPointF c(40.5 + 45 * k, 60.5 + 10 * k);
            triangles.push_back(c);
            p.drawPolygon(QPolygonF({c + QPointF(0, -6), c + QPointF(-6, 6), c + QPointF(6, 6)}));
        }
        p.setPen(QPen(QColor(0, 160, 0), 2));
        // The green line passes x ≈ 125.5 at y = 80.5. That cuts the triangle centred at (130.5,
        // 80.5), for k = 2, whose base spans x 124.5 to 136.5.
        p.drawLine(QPointF(115, 20), QPointF(160, 280));
    }
    std::vector<found_curve> found = find_curves(picture, {frame, {}, Qt::white, {}, {}});
    // Three curves are expected: the blue line with its halo, the red markers and the green line.
    ASSERT_EQ(found.size(), 3u);
    // The marker series is taken to be the first found curve whose red component exceeds 150.
    const auto red = std::find_if(found.begin(), found.end(), [](const found_curve& c) { return c.colour.red() > 150; });
    ASSERT_NE(red, found.end());
    EXPECT_EQ(int(red->kind), int(found_curve::style::markers));
    // Found markers are compared with the triangles in order k. Each must lie within 1.5 px of its
    // box middle, so a cut triangle still yields one point at its middle.
    ASSERT_EQ(red->pixels.size(), triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k)
        EXPECT_LT(std::hypot(red->pixels[k].x() - triangles[k].x(), red->pixels[k].y() - triangles[k].y()), 1.5) << k;
    // In this first picture no curve may carry a doubt.
    for (const found_curve& c : found)
        EXPECT_TRUE(c.doubt.isEmpty()) << c.colour.name().toStdString();

    // A second red of nearly the same colour: both curves are doubted.
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // This orange lies sqrt(30² + 80² + 20²) ≈ 87.7 from the triangles' red (220, 30, 30).
        p.setPen(QPen(QColor(250, 110, 50), 2));
        p.drawLine(QPointF(20, 280), QPointF(400, 120));
    }
    // The second search runs on the same picture, with all the earlier drawings still on it.
    found = find_curves(picture, {frame, {}, Qt::white, {}, {}});
    int doubted = 0;
    for (const found_curve& c : found)
        doubted += !c.doubt.isEmpty();
    // The test asks only that at least one curve carries a doubt.
    EXPECT_GE(doubted, 1);
}
