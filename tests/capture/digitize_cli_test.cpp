// tracto-cli digitize, end to end on a generated picture.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test_support::run_result;

// Runs the binary at the path the build defines as TRACTO_CLI; the tests read the exit code,
// standard output and standard error from the result.
run_result run_cli(const QStringList& arguments)
{
    return test_support::run_program(QStringLiteral(TRACTO_CLI), arguments);
}

// Each test gets its own temporary directory holding curve.png, so files written by one test never
// meet another's.
class digitize_cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // White, a short black curve, one red pixel; real y points up.
        QImage img(41, 21, QImage::Format_RGB32);
        img.fill(Qt::white);
        // Black pixels; under the calibration of with_calibration they read as (20, 17), (6, 9),
        // (5, 10) and (6, 10).
        for (const QPoint& p : {QPoint(20, 3), QPoint(6, 11), QPoint(5, 10), QPoint(6, 10)})
            img.setPixel(p, qRgb(0, 0, 0));
        // The red pixel reads as (30, 5); as the only coloured pixel it is what the curve-colour
        // and background cases single out.
        img.setPixel(30, 15, qRgb(255, 0, 0));
        picture = dir.filePath("curve.png");
        ASSERT_TRUE(img.save(picture));
    }
    // The pixel:real pairs (0,20)->(0,0), (40,20)->(40,0) and (0,0)->(0,20) make real x equal
    // pixel x and real y equal 20 minus pixel y, so pixel (6, 11) reads as (6, 9). The extra
    // arguments follow the pairs, so a bare path among them is a further picture.
    QStringList with_calibration(const QStringList& more) const
    {
        return QStringList{"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20"} + more;
    }
    QTemporaryDir dir;
    QString picture;
};

}  // namespace

// Each output line is x then y, right-aligned with four decimals unless --digits-x or --digits-y
// sets another count.
TEST_F(digitize_cli, lists_or_averages_like_process)
{
    struct case_t {
        const char* name;
        QStringList options;
        QString expected;
    };
    // The region 0,0,25,20 leaves out the red pixel at x = 30. With --points 3 the x values run
    // evenly from 5 to 20; the first y is the mean of 10, 10 and 9, that is 9.67, the last is 17,
    // and x = 12.5, with no point near it, gets 13.33, halfway between them.
    const case_t cases[] = {
        {"fewer points than N: the sorted points", {"--region", "0,0,25,20"},
         "  5.0000  10.0000\n  6.0000  10.0000\n  6.0000   9.0000\n 20.0000  17.0000\n"},
        {"N = 3 averages and fills the empty bin", {"--points", "3", "--region", "0,0,25,20", "--digits-y", "2"},
         "  5.0000   9.67\n 12.5000  13.33\n 20.0000  17.00\n"},
        {"red as background: only the white pixels beside it", {"--background", "ff0000", "--region", "29,15,31,15", "--digits-x", "0"},
         "  29   5.0000\n  31   5.0000\n"},
        {"whole picture by default, = form of options", {"--points=100", "--digits-x=1", "--digits-y=1"},
         "  5.0  10.0\n  6.0  10.0\n  6.0   9.0\n 20.0  17.0\n 30.0   5.0\n"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = run_cli(with_calibration(c.options));
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.expected);
    }
}

// With --output the points go to the file, not standard output, and each line there ends in CR LF;
// the region keeps the three points with x up to 6.
TEST_F(digitize_cli, output_file_is_cr_lf_text)
{
    const QString out = dir.filePath("out.xy");
    const run_result r = run_cli(with_calibration({"--region", "0,0,10,20", "--output", out}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("  5.0000  10.0000\r\n  6.0000  10.0000\r\n  6.0000   9.0000\r\n"));
}

TEST_F(digitize_cli, failures_and_usage_errors)
{
    // The test picture as a bitmap cut to its first 100 bytes and as a JPEG cut at half.
    const QImage whole(picture);
    const QString cut_bmp = dir.filePath("cut.bmp"), cut_jpeg = dir.filePath("cut.jpg");
    // Writes the picture as BMP and as JPEG, then shortens each file in place: the bitmap to 100
    // bytes, the JPEG to half its size.
    for (const auto& [file, format] : {std::pair{cut_bmp, "BMP"}, std::pair{cut_jpeg, "JPEG"}}) {
        ASSERT_TRUE(whole.save(file, format));
        QFile f(file);
        const qint64 size = f.size();
        ASSERT_TRUE(f.resize(format[0] == 'B' ? 100 : size / 2));
    }
    struct case_t {
        const char* name;
        QStringList arguments;
        int exit_code;
        QString error_part;
    };
    // Exit 1 means the command was well formed but the calibration or the picture failed, 2 a
    // usage error. The third reference set is not collinear, its determinant being (12-10)(20-0) -
    // (11-10)(10-0) = 30, yet pixels whose x values lie within 2 of each other draw the same
    // message; the second lies on a line of slope 1/3, which rounding can keep from cancelling to
    // exactly zero.
    const case_t cases[] = {
        {"collinear reference points",
         {"digitize", picture, "--p1", "0,0:0,0", "--p2", "10,10:1,1", "--p3", "20,20:2,3"}, 1,
         "Matrix inversion: vanishing determinant!"},
        {"collinear points the elimination does not cancel exactly",
         {"digitize", picture, "--p1", "0,5:0,0", "--p2", "3,6:1,1", "--p3", "6,7:2,3"}, 1,
         "Matrix inversion: vanishing determinant!"},
        {"reference points within 2 pixels in x",
         {"digitize", picture, "--p1", "10,0:0,0", "--p2", "12,10:1,1", "--p3", "11,20:2,3"}, 1,
         "Matrix inversion: vanishing determinant!"},
        {"bitmap cut to its header", {"digitize", cut_bmp, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20"},
         1, "\"" + cut_bmp + "\" cannot be read"},
        {"JPEG cut at half", {"digitize", cut_jpeg, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20"},
         1, "\"" + cut_jpeg + "\" cannot be read"},
        {"unreadable picture", {"digitize", dir.filePath("missing.png"), "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20"},
         1, "cannot be read"},
        {"no picture", {"digitize", "--p1", "0,20:0,0"}, 2, "Usage"},
        {"missing --p3", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0"}, 2, "--p3 is missing"},
        {"real part missing", {"digitize", picture, "--p1", "0,20", "--p2", "40,20:40,0", "--p3", "0,0:0,20"}, 2, "--p1"},
        {"real value not a number", {"digitize", picture, "--p1", "0,20:0,x", "--p2", "40,20:40,0", "--p3", "0,0:0,20"}, 2, "--p1"},
        {"short colour", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20", "--background", "#FFF"}, 2, "--background"},
        {"reversed region", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20", "--region", "5,5,1,1"}, 2, "--region"},
        {"points not a number", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20", "--points", "many"}, 2, "--points"},
        {"unknown option", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3", "0,0:0,20", "--colour", "1"}, 2, "--colour"},
        {"option without value", {"digitize", picture, "--p1", "0,20:0,0", "--p2", "40,20:40,0", "--p3"}, 2, "--p3"},
        {"unknown command", {"digitise"}, 2, "unknown command"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = run_cli(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(r.err.contains(c.error_part)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // --help is no error: it exits 0 and prints the usage to standard output.
    const run_result help = run_cli({"digitize", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tracto-cli digitize IMAGE"));
}

TEST_F(digitize_cli, curve_colour_and_logarithmic_axes)
{
    // Pixel x 0 maps to 1 and pixel x 40 to 10000, so under --log-x, x = 10^(X/10) for pixel X,
    // and the red pixel at X = 30 reads as 1000.
    const QStringList log_calibration{"digitize", picture, "--p1", "0,20:1,0", "--p2", "40,20:10000,0", "--p3", "0,0:1,20"};
    struct case_t {
        const char* name;
        QStringList arguments;
        QString expected;
    };
    // The three x values of the last case are spaced evenly in pixels, X = 5, 12.5 and 20, giving
    // 10^0.5, 10^1.25 and 10^2, so the middle one is the geometric mean of the ends while y
    // matches the linear case. A --distance of 255 from black takes in pure red as well.
    const case_t cases[] = {
        {"only the red pixel", with_calibration({"--curve-colour", "#FF0000"}), " 30.0000   5.0000\n"},
        {"black at distance 0", with_calibration({"--curve-colour", "000000", "--distance", "0", "--digits-x", "0"}),
         "   5  10.0000\n   6  10.0000\n   6   9.0000\n  20  17.0000\n"},
        {"a distance that reaches red from black takes both",
         with_calibration({"--curve-colour", "000000", "--distance", "255", "--region", "20,0,40,20"}),
         " 20.0000  17.0000\n 30.0000   5.0000\n"},
        {"log x: x = 10^(X/10)", log_calibration + QStringList{"--curve-colour", "ff0000", "--log-x", "--digits-x", "2"},
         "1000.00   5.0000\n"},
        {"log x: the middle point at the geometric mean of the ends",
         log_calibration + QStringList{"--log-x", "--points", "3", "--region", "0,0,25,20", "--digits-y", "1"},
         "  3.1623   9.7\n 17.7828  13.3\n100.0000  17.0\n"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = run_cli(c.arguments);
        EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.expected);
    }

    // with_calibration puts real x = 0 at P1, which a logarithmic axis refuses; the last case
    // names the picture twice without --output-dir.
    const case_t failures[] = {
        {"zero on a log axis", with_calibration({"--log-x"}), "Logarithmic x axis"},
        {"distance without a colour", with_calibration({"--distance", "20"}), "--distance needs --curve-colour"},
        {"distance not a number", with_calibration({"--curve-colour", "000000", "--distance", "far"}), "--distance"},
        {"colour name", with_calibration({"--curve-colour", "red"}), "--curve-colour"},
        {"two pictures, one output", with_calibration({picture}), "several pictures need --output-dir"},
    };
    for (const case_t& c : failures) {
        SCOPED_TRACE(c.name);
        const run_result r = run_cli(c.arguments);
        // Only the logarithmic-axis failure is a run-time error with exit 1; the rest are usage
        // errors.
        EXPECT_EQ(r.exit_code, c.expected.startsWith("Log") ? 1 : 2);
        EXPECT_TRUE(r.err.contains(c.expected)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// One calibration serves two pictures; --output-dir gets a file per picture with its last suffix
// replaced by .xy, so second.v2.png gives second.v2.xy.
TEST_F(digitize_cli, several_pictures_one_calibration)
{
    QImage second(41, 21, QImage::Format_RGB32);
    second.fill(Qt::white);
    second.setPixel(10, 10, qRgb(0, 0, 0));
    const QString second_file = dir.filePath("second.v2.png");
    ASSERT_TRUE(second.save(second_file, "PNG"));
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const run_result r = run_cli(with_calibration({second_file, "--output-dir", out, "--digits-x", "1", "--digits-y", "1"}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QFile a(out + "/curve.xy"), b(out + "/second.v2.xy");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("  5.0  10.0\r\n  6.0  10.0\r\n  6.0   9.0\r\n 20.0  17.0\r\n 30.0   5.0\r\n"));
    EXPECT_EQ(b.readAll(), QByteArray(" 10.0  10.0\r\n"));

    // A missing output directory is a run-time failure, exit 1, not a usage error.
    const run_result missing = run_cli(with_calibration({"--output-dir", dir.filePath("nowhere")}));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(missing.err.contains("does not exist")) << missing.err.toStdString();
}

TEST_F(digitize_cli, pdf_page_and_resolution)
{
    // Page 2 of 1 x 0.5 inch holds a black dot at (0.5, 0.25) inch.
    const QString pdf = dir.filePath("figure.pdf");
    {
        // At 72 dpi one writer unit is one point: the page is 72 x 36 and the dot sits at (36,
        // 18).
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(1.0, 0.5), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        // The painter starts on page 1 but draws only after newPage, so page 1 stays blank;
        // closing the block ends the painter, then the writer, finishing the file before the
        // program reads it.
        QPainter p(&writer);
        writer.newPage();
        p.fillRect(QRectF(36, 18, 1, 1), Qt::black);
    }
    const QStringList calibration{"digitize", pdf, "--p1", "0,0:0,0", "--p2", "100,0:100,0", "--p3", "0,100:0,100",
                                  "--digits-x", "0", "--digits-y", "0"};
    // At 144 dpi, twice 72, the 1-point dot covers pixels 72 to 73 by 36 to 37; the calibration
    // maps each pixel onto itself and no decimals are printed.
    const run_result page_2 = run_cli(calibration + QStringList{"--page", "2", "--dpi", "144"});
    // A build without PDF support says so on standard error; the test is then skipped, not failed.
    if (page_2.err.contains("reads no PDF files"))
        GTEST_SKIP() << "built without Qt PDF";
    EXPECT_EQ(page_2.exit_code, 0) << page_2.err.toStdString();
    EXPECT_EQ(page_2.out, "  72   36\n  72   37\n  73   36\n  73   37\n");
    const run_result page_1 = run_cli(calibration);  // page 1 is empty
    EXPECT_EQ(page_1.exit_code, 0);
    EXPECT_EQ(page_1.out, "");
    const run_result page_3 = run_cli(calibration + QStringList{"--page", "3"});
    EXPECT_EQ(page_3.exit_code, 1);
    EXPECT_TRUE(page_3.err.contains("has no page 3")) << page_3.err.toStdString();
    const run_result bad_dpi = run_cli(calibration + QStringList{"--dpi", "0"});
    EXPECT_EQ(bad_dpi.exit_code, 2);
    EXPECT_TRUE(bad_dpi.err.contains("--dpi")) << bad_dpi.err.toStdString();
}

// With --auto the program calibrates itself and writes one file per curve, reporting each axis and
// curve on standard output.
TEST_F(digitize_cli, auto_writes_a_file_per_curve_or_abstains_without_files)
{
    const QString out = dir.filePath("auto");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString figure = test_support::data_file(QStringLiteral("capture/auto_curves/three_lines.png"));
    const run_result r = run_cli({"digitize", figure, "--auto", "--output-dir", out});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_TRUE(QRegularExpression("^x axis: lin, \\d+ inliers, residual \\d\\.\\d\\d px$").match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[1].startsWith("y axis: lin, "));
    EXPECT_TRUE(QRegularExpression("^curve 1: \"sine\" #[0-9a-f]{6} line -> .*/sine\\.xy \\(\\d+ points\\)$")
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"cosine.xy", "ramp.xy", "sine.xy"}));
    // The ramp 0.1 x - 0.5, read back.
    QFile ramp(QDir(out).filePath("ramp.xy"));
    ASSERT_TRUE(ramp.open(QIODevice::ReadOnly));
    int n = 0;
    // Lines that do not split into exactly two fields, such as the empty piece after the last line
    // break, are skipped; trimmed also drops the CR of each CR LF ending.
    for (const QByteArray& line : ramp.readAll().split('\n')) {
        const QList<QByteArray> xy = line.trimmed().split(' ');
        if (xy.size() != 2)
            continue;
        EXPECT_NEAR(xy[1].toDouble(), 0.1 * xy[0].toDouble() - 0.5, 0.01);
        ++n;
    }
    EXPECT_GT(n, 400);

    // A picture without axes: the reason, exit 1, no files.
    const QString empty_dir = dir.filePath("none");
    ASSERT_TRUE(QDir().mkpath(empty_dir));
    // The fixture picture has no axes, so --auto gives up with its reason on standard error, exit
    // 1 and no files.
    const run_result abstained = run_cli({"digitize", picture, "--auto", "--output-dir", empty_dir});
    EXPECT_EQ(abstained.exit_code, 1);
    EXPECT_TRUE(abstained.err.startsWith("x axis: not calibrated: ")) << abstained.err.toStdString();
    EXPECT_TRUE(QDir(empty_dir).entryList(QDir::Files).isEmpty());
    // --auto together with a manual reference point is a usage error.
    EXPECT_EQ(run_cli({"digitize", picture, "--auto", "--p1", "0,0:0,0"}).exit_code, 2);
}
