// The metafile writer: structure of what it writes, and what another reader (libemf2svg)
// makes of it.
#include "graphics/drawing_target.h"
#include "graphics/emf_device.h"
#include "graphics/plot_output.h"
#include "graphics/plot_renderer.h"
#include "graphics/vector_primitives.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <emf2svg.h>

#include <algorithm>
#include <cstdlib>

using namespace graphics;

namespace {

// Builds a little-endian 32-bit value from the highest byte down: for example, bytes 20 45 4D 46
// give 0x464D4520. There is no bounds check, so at + 4 must not exceed the array size.
std::uint32_t u32_at(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

// The record types in file order, their count, and whether the sizes tiled the whole array.
struct record_walk {
    bool well_formed = true;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> types;
};

// Walks the records by their sizes, as a reader does.
record_walk walk(const QByteArray& emf)
{
    record_walk w;
    qsizetype at = 0;
    // Each record begins with its type and its byte size. The loop runs while a whole 8-byte
    // header still fits.
    while (at + 8 <= emf.size()) {
        const std::uint32_t type = u32_at(emf, at), size = u32_at(emf, at + 4);
        // A size under 8, one that is not a multiple of 4, or one that runs past the end stops the
        // walk at once. The count and types then hold only the records before it.
        if (size < 8 || size % 4 || at + size > emf.size()) {
            w.well_formed = false;
            return w;
        }
        w.types.push_back(type);
        ++w.count;
        at += size;
    }
    // Leftover bytes too few for a header also count as malformed. An empty array gives true with
    // count 0.
    w.well_formed = at == emf.size();
    return w;
}

// A framed plot with grid, whose axes run 0 to 1 over 200 by 140 units from offset 40. The x unit
// |m|m comes out as a Greek mu and an m inside brackets; the y axis has no unit, so its title
// stands alone.
xy_plotparameter_object sample(int line_mode)
{
    xy_plotparameter_object p;
    p.title = QStringLiteral("Film |a|");
    p.title_height = 8;
    p.frame_mode = 3;
    p.line_mode = std::int16_t(line_mode);
    p.grid_line_mode = 1;
    p.pen_data = 2;
    p.pen_frame = 1;
    p.pen_grid = 10;
    p.x_axis.minimum = 0;
    p.x_axis.maximum = 1;
    p.x_axis.offset = 40;
    p.x_axis.length = 200;
    p.x_axis.unit_factor = 1;
    p.x_axis.text_height = 6;
    p.x_axis.axis_text = QStringLiteral("Wavelength");
    p.x_axis.unit_text = QStringLiteral("|m|m");
    p.y_axis = p.x_axis;
    p.y_axis.offset = 40;
    p.y_axis.length = 140;
    p.y_axis.axis_text = QStringLiteral("Reflectance");
    p.y_axis.unit_text.clear();
    return p;
}

// Converts the bytes with libemf2svg at 1000 by 600, with an empty namespace. The copy is passed
// because the call takes a non-const pointer. A failed conversion gives an empty string; std::free
// is still called, and freeing a null pointer does nothing.
QString emf_to_svg(const QByteArray& emf)
{
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.imgWidth = 1000;
    options.imgHeight = 600;
    char* out = nullptr;
    size_t out_length = 0;
    QByteArray copy = emf;
    const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &out_length, &options);
    QString svg = ok ? QString::fromUtf8(out, qsizetype(out_length)) : QString();
    std::free(out);
    return svg;
}

}  // namespace

class Emf : public ::testing::Test {
protected:
    void SetUp() override { reset_drawing_target(); }
    void TearDown() override { reset_drawing_target(); }
};

TEST_F(Emf, RecordsAreWellFormed)
{
    xy_plotparameter_object p = sample(1);
    const float y[3] = {0.1f, 0.9f, 0.3f};
    // The plot, the circle, the box, the polygon and the pixel together give the record types
    // checked below.
    const QByteArray emf = render_emf(QSize(10000, 6000), [&] {
        draw_xy_plot(nullptr, y, true, p, 3, 0, 1);
        tfullcircle(4, 5, 100, 100).draw();
        tbox(3, 2, 10, 10, 30, 30).draw();
        drawing_target().device->polygon({{10, 10}, {200, 10}, {100, 300}});
        drawing_target().device->set_pixel({5, 5}, basics::rgb(1, 2, 3));
    });
    // At least 108 bytes, so every header read below stays inside the array.
    ASSERT_GE(emf.size(), 108);
    EXPECT_EQ(u32_at(emf, 0), 1u);
    EXPECT_EQ(u32_at(emf, 40), 0x464D4520u);  // " EMF"
    // The header's value at 48 must equal the file's byte size, and the one at 52 the number of
    // records walked.
    EXPECT_EQ(u32_at(emf, 48), std::uint32_t(emf.size()));
    EXPECT_EQ(u32_at(emf, 72), 10000u);  // reference device: the picture itself
    EXPECT_EQ(u32_at(emf, 76), 6000u);
    EXPECT_EQ(u32_at(emf, 80), 297u);  // as wide as the paper
    const record_walk w = walk(emf);
    ASSERT_TRUE(w.well_formed);
    EXPECT_EQ(w.count, u32_at(emf, 52));
    EXPECT_EQ(w.types.back(), 14u);  // end of file
    // Each listed type must occur at least once.
    for (std::uint32_t type : {4u, 3u, 15u, 38u, 39u, 42u, 43u, 82u, 84u})
        EXPECT_NE(std::find(w.types.begin(), w.types.end(), type), w.types.end()) << type;
    // Pens, brushes and fonts are replaced, not piled up: a handful of handles serves.
    const std::uint16_t handles = std::uint16_t(std::uint8_t(emf[56]) | (std::uint8_t(emf[57]) << 8));
    EXPECT_GE(handles, 4);
    EXPECT_LE(handles, 6);
}

TEST_F(Emf, AnotherReaderSeesTheLinesAndTexts)
{
    xy_plotparameter_object p = sample(1);
    const float y[3] = {0.1f, 0.9f, 0.3f};
    const QByteArray emf = render_emf(QSize(10000, 6000), [&] { draw_xy_plot(nullptr, y, true, p, 3, 0, 1); });
    const QString svg = emf_to_svg(emf);
    ASSERT_FALSE(svg.isEmpty());

    QStringList texts;
    // Takes the CDATA content of each text element; the lazy match keeps neighbouring elements
    // apart.
    const QRegularExpression text_element(QStringLiteral("<text[^>]*><!\\[CDATA\\[(.*?)\\]\\]></text>"));
    for (auto it = text_element.globalMatch(svg); it.hasNext();)
        texts << it.next().captured(1);
    // The unit arrives as separate pieces, "Wavelength [", the mu and "m]", so the Greek letter is
    // a run of its own.
    for (const char* expected : {"Film ", "\u03B1", "0.0", "0.5", "1.0", "Wavelength [", "\u03BC", "m]", "Reflectance"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();

    // The data curve in red through (0, 0.1), (0.5, 0.9), (1, 0.3): one polyline.
    const QRegularExpression red_path(QStringLiteral("<path d=\"([^\"]*)\" stroke=\"#FF0000\""));
    const auto curve = red_path.match(svg);
    ASSERT_TRUE(curve.hasMatch());
    // One M and two L commands: three points drawn as a single path.
    EXPECT_EQ(curve.captured(1).count(u'L'), 2);
    // Eleven x and eleven y grid lines at 0.1 spacing, grey, nine of each inside the frame.
    EXPECT_EQ(svg.count(QStringLiteral("stroke=\"#C0C0C0\"")), 18);
    // The y-axis title is turned.
    EXPECT_TRUE(svg.contains(QStringLiteral("rotate(-90")));
}

TEST_F(Emf, SymbolsAndTextsOfEveryKindSurviveTheRoundTrip)
{
    QByteArray emf;
    // For each of these line modes, at least four shapes (ellipses, rectangles or red strokes)
    // must appear for the four points, which lie between x 0.1 and 0.9.
    for (int mode : {11, 12, 13, 15, 18}) {
        xy_plotparameter_object p = sample(mode);
        const float y[4] = {0.2f, 0.4f, 0.6f, 0.8f};
        emf = render_emf(QSize(10000, 6000), [&] { draw_xy_plot(nullptr, y, true, p, 4, 0.1f, 0.9f); });
        ASSERT_TRUE(walk(emf).well_formed) << mode;
        const QString svg = emf_to_svg(emf);
        EXPECT_TRUE(svg.contains(QStringLiteral("Film "))) << mode;
        const int shapes = int(svg.count(QStringLiteral("<ellipse")) + svg.count(QStringLiteral("<rect")) +
                               svg.count(QStringLiteral("stroke=\"#FF0000\"")));
        EXPECT_GE(shapes, 4) << mode;
    }
}

TEST_F(Emf, SaveWritesTheFinishedMetafile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.emf"));
    emf_device device(QSize(10000, 6000));
    {
        // The block ends the drawing target before save runs, so the line is fully drawn by then.
        scoped_drawing_target target(device, QRect(0, 0, 10000, 6000));
        tline(1, 1, 10, 10, 100, 100).draw();
    }
    ASSERT_TRUE(device.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // save writes exactly the bytes that finish() returns.
    EXPECT_EQ(f.readAll(), device.finish());
    EXPECT_FALSE(device.save(dir.filePath(QStringLiteral("missing/graph.emf"))));
}
