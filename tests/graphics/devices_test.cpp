// The QPainter device and the file outputs built on it.
#include "graphics/device_fonts.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "graphics/plot_renderer.h"
#include "graphics/qpainter_device.h"
#include "graphics/vector_primitives.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace graphics;

namespace {

// Starts and ends every test with the drawing target reset, so a target one test leaves installed
// cannot catch the drawing of the next.
class Devices : public ::testing::Test {
protected:
    void SetUp() override { reset_drawing_target(); }
    void TearDown() override { reset_drawing_target(); }
};

// Both axes run 0 to 1 from offset 0, over 297 and 180 units, so the data line from (0, 0) to (1,
// 1) crosses the drawing area corner to corner.
xy_plotparameter_object page_frame()
{
    // A frame around the whole paper, a red diagonal and a title.
    xy_plotparameter_object p;
    // The |a| part comes out as a Greek alpha, which the SVG check in FilesInEveryFormat looks
    // for.
    p.title = QStringLiteral("Film |a|");
    p.title_height = 10;
    p.frame_mode = 1;
    p.line_mode = 1;
    p.pen_data = 2;
    p.pen_frame = 1;
    p.x_axis.minimum = 0;
    p.x_axis.maximum = 1;
    p.x_axis.offset = 0;
    p.x_axis.length = 297;
    p.x_axis.unit_factor = 1;
    // The y axis copies every x setting and then changes only its length.
    p.y_axis = p.x_axis;
    p.y_axis.length = 180;
    return p;
}

void draw_page_frame()
{
    xy_plotparameter_object p = page_frame();
    const float y[2] = {0, 1};
    // No x array is passed; as in the other calls, the last two arguments give the x range, 0 to
    // 1, that the two values are spread over.
    draw_xy_plot(nullptr, y, true, p, 2, 0, 1);
}

// Counts clearly red pixels (red above 200, green and blue below 80) in columns x0 to x1 - 1 over
// the whole height. Blended edge pixels of an antialiased line fall outside these limits and are
// not counted.
int red_pixels(const QImage& image, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 or 0.
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

}  // namespace

TEST_F(Devices, TimesNewRomanResolvesToAnInstalledSerifOfTheGivenCellHeight)
{
    // Where Times New Roman is not installed, the resolved family must be Liberation Serif, and in
    // every case it must be an installed family.
    const QString family = resolved_family(QStringLiteral("Times New Roman"));
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    if (!QFontDatabase::hasFamily(QStringLiteral("Times New Roman"))) {
        EXPECT_EQ(family, QStringLiteral("Liberation Serif"));
    }
    QImage image(10, 10, QImage::Format_RGB32);
    // The 100 requested here comes back as ascent plus descent, within 1.5 pixels at the image's
    // logical DPI: the size is the height of the whole cell.
    const QFont f = device_qfont({QStringLiteral("Times New Roman"), 100, 0, 400}, image.logicalDpiY());
    const QFontMetricsF m(f, &image);
    EXPECT_NEAR(m.ascent() + m.descent(), 100, 1.5);
    EXPECT_FALSE(f.kerning());
}

// The page keeps the paper's 297 by 210 shape, so in a 500 pixel high picture it is 500 * 297 /
// 210 = 707 pixels wide, and the spare 293 pixels are split about 146 to each side. The bands
// 0–140 and 860–1000 leave a few pixels of slack around the page edges at 146 and 853.
TEST_F(Devices, WindowPictureKeepsThePaperShape)
{
    // 1000 x 500 becomes a 707 pixel wide page from x = 146.
    const QImage image = render_image(QSize(1000, 500), draw_page_frame);
    EXPECT_EQ(red_pixels(image, 0, 140), 0);
    EXPECT_EQ(red_pixels(image, 860, 1000), 0);
    EXPECT_GT(red_pixels(image, 146, 853), 300);
    // The corner lies in the margin beside the page, which is left white.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // Without fitting the whole picture is the paper.
    const QImage stretched = render_image(QSize(1000, 500), draw_page_frame, false);
    EXPECT_GT(red_pixels(stretched, 0, 140), 30);
    // The previous target is back afterwards.
    EXPECT_EQ(drawing_target().device, nullptr);
}

// The device sets its own pen and brush for each primitive. A green pen and brush set on the
// shared painter between two draws must not colour the second line.
TEST_F(Devices, PainterStateOfTheCallerDoesNotLeakIn)
{
    QImage image(297, 210, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qpainter_device device(painter, false);
    // The target area has the image's size. Drawing y counts up from the bottom, so y = 50 becomes
    // pixel row 210 - 50 = 160.
    scoped_drawing_target target(device, QRect(0, 0, 297, 210));
    tbox(2, 1, 10, 10, 20, 20).draw();
    painter.setBrush(Qt::green);  // the caller paints between our calls
    painter.setPen(Qt::green);
    tline(2, 1, 50, 50, 100, 50).draw();
    // The flush comes before painter.end(), while the painter can still paint.
    device.flush();
    painter.end();
    // x = 75 lies midway along the line from 50 to 100.
    EXPECT_EQ(image.pixelColor(75, 210 - 50), QColor(Qt::red));
}

TEST_F(Devices, FilesInEveryFormat)
{
    QTemporaryDir dir;
    // New files get 0666 less the umask, as other programs' files do.
    const mode_t old_mask = ::umask(027);
    const auto mode = [](const QString& path) {
        struct stat st {};
        // Gives the permission bits, or -1 when stat fails.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString png = dir.filePath(QStringLiteral("g.png"));
    // 594 by 420 is twice the 297 by 210 paper.
    ASSERT_TRUE(save_png(png, QSize(594, 420), draw_page_frame));
    const QImage read(png);
    ASSERT_FALSE(read.isNull());
    EXPECT_GT(red_pixels(read, 0, read.width()), 300);

    const QString svg = dir.filePath(QStringLiteral("g.svg"));
    ASSERT_TRUE(save_svg(svg, QSize(594, 420), draw_page_frame));
    QFile svg_file(svg);
    ASSERT_TRUE(svg_file.open(QIODevice::ReadOnly));
    const QString svg_text = QString::fromUtf8(svg_file.readAll());
    EXPECT_TRUE(svg_text.contains(QStringLiteral("Film ")));
    EXPECT_TRUE(svg_text.contains(QStringLiteral("\u03B1")));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage back(594, 420, QImage::Format_RGB32);
    back.fill(Qt::white);
    QPainter painter(&back);
    renderer.render(&painter);
    painter.end();
    EXPECT_GT(red_pixels(back, 0, back.width()), 300);

    const QString pdf = dir.filePath(QStringLiteral("g.pdf"));
    ASSERT_TRUE(save_pdf(pdf, draw_page_frame));
    QFile pdf_file(pdf);
    ASSERT_TRUE(pdf_file.open(QIODevice::ReadOnly));
    const QByteArray pdf_bytes = pdf_file.readAll();
    EXPECT_TRUE(pdf_bytes.startsWith("%PDF"));
    // 297 mm is 297 / 25.4 * 72 ≈ 841.9 points, so either rounding of the page width is accepted.
    EXPECT_TRUE(pdf_bytes.contains("/MediaBox [0 0 841") || pdf_bytes.contains("/MediaBox [0 0 842"));

    const QString emf = dir.filePath(QStringLiteral("g.emf"));
    ASSERT_TRUE(save_emf(emf, QSize(10000, 6000), draw_page_frame));
    EXPECT_GT(QFileInfo(emf).size(), 200);
    for (const QString& path : {png, svg, pdf, emf})
        EXPECT_EQ(mode(path), 0640) << path.toStdString();
    ::umask(old_mask);

    // A folder that is not there: a failure, not a crash.
    const QString nowhere = dir.filePath(QStringLiteral("missing/g"));
    // Each writer reports a missing parent folder as false.
    EXPECT_FALSE(save_png(nowhere + ".png", QSize(10, 10), draw_page_frame));
    EXPECT_FALSE(save_svg(nowhere + ".svg", QSize(10, 10), draw_page_frame));
    EXPECT_FALSE(save_pdf(nowhere + ".pdf", draw_page_frame));
    EXPECT_FALSE(save_emf(nowhere + ".emf", QSize(10, 10), draw_page_frame));
}

// Each of the six cases sets one parameter to an extreme, a huge offset, length, text height or
// range, a tiny tick spacing or a NaN unit factor, and the data include 1e30. All six pictures
// together must finish within five seconds, which fails if the renderer steps through such ranges
// tick by tick.
TEST_F(Devices, AbsurdRecordsFinishQuickly)
{
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < 6; ++k) {
        render_image(QSize(600, 424), [k] {
            xy_plotparameter_object p = page_frame();
            p.frame_mode = 3;
            p.x_axis.text_height = 5;
            p.y_axis.text_height = 5;
            p.x_axis.axis_text = QStringLiteral("x");
            switch (k) {
            case 0: p.x_axis.offset = 1e30f; break;
            case 1: p.x_axis.length = 1e30f; p.line_mode = 15; break;
            case 2: p.x_axis.text_height = 1e30f; p.title_height = 1e30f; break;
            case 3: p.x_axis.tick_spacing = 1e-30f; p.x_axis.maximum = 1e30f; break;
            case 4: p.x_axis.unit_factor = std::numeric_limits<float>::quiet_NaN(); p.line_mode = 4; break;
            case 5: p.y_axis.minimum = -3e38f; p.y_axis.maximum = 3e38f; p.line_mode = 3; break;
            }
            const float y[3] = {0, 1e30f, 0.5f};
            draw_xy_plot(nullptr, y, true, p, 3, 0, 1);
        });
    }
    EXPECT_LT(timer.elapsed(), 5000);
}
