// The five customer formats and the natural cubic spline behind customer format 5, on
// small files written by the tests; tracto-cli convert end to end.
#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/spline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

// ---- spline ----------------------------------------------------------------------------

struct spline_fit {
    // One coefficient per knot in each of b, c and d, filled in by spline_setup.
    std::vector<float> x, y, b, c, d;
    // Starts at -999 so that 0 or an error code can only have come from spline_setup.
    int error = -999;
    explicit spline_fit(std::vector<float> xs, std::vector<float> ys) : x(std::move(xs)), y(std::move(ys))
    {
        // b, c and d are sized to the knot count before the setup call writes into them.
        b.assign(x.size(), 0.0f);
        c.assign(x.size(), 0.0f);
        d.assign(x.size(), 0.0f);
        spectra::spline_setup(x, y, int(x.size()), error, b, c, d);
    }
    float at(float t) const { return spectra::spline_value(int(x.size()), x, y, b, c, d, t); }
};

TEST(Spline, ThreeKnots)
{
    // Worked check: at 0.5 the first segment gives 0 + 1.5 * 0.5 + 0 * 0.25 - 0.5 * 0.125 =
    // 0.6875. That is y + b t + c t^2 + d t^3, measured from the segment's left knot.
    const spline_fit s({0, 1, 2}, {0, 1, 0});
    ASSERT_EQ(s.error, 0);
    EXPECT_FLOAT_EQ(s.c[1], -1.5f);
    EXPECT_FLOAT_EQ(s.b[0], 1.5f);
    EXPECT_FLOAT_EQ(s.d[0], -0.5f);
    EXPECT_EQ(s.c[0], 0.0f);
    EXPECT_EQ(s.c[2], 0.0f);
    EXPECT_FLOAT_EQ(s.at(0.5f), 0.6875f);
    EXPECT_FLOAT_EQ(s.at(1.5f), 0.6875f);  // symmetric
}

TEST(Spline, StraightLineIsReproducedAndOutsideIsZero)
{
    // 300 knots: more than the classic fixed work array held.
    std::vector<float> x, y;
    for (int i = 0; i < 300; ++i) {
        x.push_back(float(i) * 0.5f);
        y.push_back(2.0f * float(i) * 0.5f);
    }
    const spline_fit s(x, y);
    ASSERT_EQ(s.error, 0);
    // A straight line has no curvature, so c and d stay near zero on every segment except the last
    // knot's.
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        EXPECT_NEAR(s.c[i], 0.0f, 1e-4) << i;
        EXPECT_NEAR(s.d[i], 0.0f, 1e-4) << i;
    }
    for (float t : {0.0f, 0.25f, 17.3f, 100.01f, 149.4f})
        EXPECT_NEAR(s.at(t), 2.0f * t, 1e-3f * (1 + t)) << t;
    EXPECT_NEAR(s.at(x.back()), y.back(), 1e-3f);
    // One float step beyond either end of the knots already yields 0 instead of extrapolating.
    EXPECT_EQ(s.at(std::nextafter(x.back(), 1e9f)), 0.0f);
    EXPECT_EQ(s.at(std::nextafter(0.0f, -1.0f)), 0.0f);
}

TEST(Spline, SmoothFunctionInterpolatedWithNaturalEnds)
{
    // Uneven knots on sin: the spline goes through every knot, its first and second
    // derivatives are continuous at the inner knots, the curvature is zero at both ends,
    // and between the knots it stays close to the function.
    std::vector<float> x, y;
    float t = 0;
    for (int i = 0; i < 32; ++i) {
        x.push_back(t);
        y.push_back(std::sin(t));
        // Knot spacing cycles through 0.1, 0.15 and 0.2, so the segments are uneven.
        t += 0.1f + 0.05f * float(i % 3);
    }
    const spline_fit s(x, y);
    ASSERT_EQ(s.error, 0);
    const std::size_t n = x.size();
    EXPECT_EQ(s.c[0], 0.0f);
    EXPECT_EQ(s.c[n - 1], 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(s.at(x[i]), y[i], 2e-6) << i;
    // Across each inner knot, the left segment's slope b + 2ch + 3dh^2 must equal the next b, and
    // c + 3dh must equal the next c. Here c is half the second derivative.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const float h = x[i] - x[i - 1];
        EXPECT_NEAR(s.b[i - 1] + 2 * s.c[i - 1] * h + 3 * s.d[i - 1] * h * h, s.b[i], 1e-4) << i;
        EXPECT_NEAR(s.c[i - 1] + 3 * s.d[i - 1] * h, s.c[i], 1e-4) << i;
    }
    // Natural ends: no curvature at the last knot either.
    const float h = x[n - 1] - x[n - 2];
    EXPECT_NEAR(s.c[n - 2] + 3 * s.d[n - 2] * h, 0.0f, 1e-4);
    // Only inner points are compared with sin, from the fourth knot to the fourth-last. Near the
    // ends, the zero curvature forced there differs from sin's.
    for (float q = x[3]; q < x[n - 4]; q += 0.037f)
        EXPECT_NEAR(s.at(q), std::sin(q), 2e-4) << q;
}

// A negative error is minus the one-based position of the knot that ends the last step without an
// increase. For example, in {0, 1, 1, 2} the repeated 1 at position 3 gives -3. Fewer than three
// knots give 1.
TEST(Spline, Errors)
{
    struct case_t {
        const char* name;
        std::vector<float> x;
        int error;
    } cases[] = {
        {"two equal x name the second", {0, 1, 1, 2}, -3},
        {"the last step that is not positive", {0, 0, 1, 1, 2}, -4},
        {"falling x", {0, 1, 2, 1.5f}, -4},
        {"two knots", {0, 1}, 1},
        {"one knot", {0}, 1},
    };
    for (const case_t& c : cases) {
        const spline_fit s(c.x, std::vector<float>(c.x.size(), 1.0f));
        EXPECT_EQ(s.error, c.error) << c.name;
    }
}

// Mode 2 leaves the right-hand side untouched. Mode 3 then solves using the vectors that mode 2
// left behind, repeatedly. Modes 0 and 4, or a size of 0, give error 1, and a zero pivot gives 2.
TEST(Spline, TridiagonalModes)
{
    // 4x - y = 3, -x + 4y - z = 2, -y + 4z = 3: x = y = z = 1.
    std::vector<float> diagonal{4, 4, 4}, lower{0, -1, -1}, upper{-1, -1, 0}, rhs{3, 2, 3};
    int error = -1;
    spectra::solve_tridiagonal(diagonal, lower, upper, error, 2, 3, rhs);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(rhs, (std::vector<float>{3, 2, 3}));  // factorised only
    spectra::solve_tridiagonal(diagonal, lower, upper, error, 3, 3, rhs);
    ASSERT_EQ(error, 0);
    for (float v : rhs)
        EXPECT_NEAR(v, 1.0f, 1e-6);
    // The same factorisation solves another right-hand side.
    std::vector<float> other{6, 4, 6};
    spectra::solve_tridiagonal(diagonal, lower, upper, error, 3, 3, other);
    for (float v : other)
        EXPECT_NEAR(v, 2.0f, 1e-6);

    for (int mode : {0, 4}) {
        std::vector<float> dg{1}, lw{0}, up{0}, r{1};
        spectra::solve_tridiagonal(dg, lw, up, error, mode, 1, r);
        EXPECT_EQ(error, 1) << mode;
    }
    std::vector<float> dg{1}, lw{0}, up{0}, r{1};
    spectra::solve_tridiagonal(dg, lw, up, error, 1, 0, r);
    EXPECT_EQ(error, 1);
    std::vector<float> zero_first{0, 1}, zero_last{1, 1}, lw2{0, 1}, up2{1, 0}, r2{1, 1};
    spectra::solve_tridiagonal(zero_first, lw2, up2, error, 1, 2, r2);
    EXPECT_EQ(error, 2);
    up2 = {1, 0};
    spectra::solve_tridiagonal(zero_last, lw2, up2, error, 1, 2, r2);  // 1 - 1*1 = 0
    EXPECT_EQ(error, 2);
}

// ---- formats -----------------------------------------------------------------------------

// Answers input boxes from a list (then with the preset) and records what was asked.
class scripted_answers : public spectra::import_questions {
public:
    QString input(const QString& caption, const QString& prompt, const QString& preset) override
    {
        captions << caption;
        prompts << prompt;
        presets << preset;
        // Once the scripted replies run out, every question is answered with its preset.
        return replies.isEmpty() ? preset : replies.takeFirst();
    }
    // Any selection dialog fails the test and keeps the current entry.
    int choose(const QString&, const QString&, const QStringList&, int current) override
    {
        ADD_FAILURE() << "no selection dialog expected";
        return current;
    }
    QStringList replies, captions, prompts, presets;
};

// Records the cursor changes besides the scripted answers.
class cursor_services : public ui::scripted_ui_services {
public:
    // true marks the busy cursor and false marks its restoration; CursorOfFileImports compares the
    // recorded sequence.
    void set_busy(bool busy) override { cursor << busy; }
    QList<bool> cursor;
};

class CustomerFormats : public testing::Test {
protected:
    // An unknown CLI name records a failure and returns unsupported without importing. A spectrum
    // of 0 makes formats 4 and 5 ask through questions.
    import_result read(const char* format, const QByteArray& bytes, int spectrum = 1)
    {
        const spectra::spectrum_format* f = spectra::format_by_cli_name(QString::fromLatin1(format));
        EXPECT_TRUE(f && f->read) << format;
        if (!f)
            return import_result::unsupported;
        // Only the spectrum option is set here; everything else keeps the defaults of
        // import_options.
        spectra::import_options o;
        o.spectrum = spectrum;
        return spectra::import_from_bytes(s, *f, bytes, o, questions);
    }
    // The spectrum before an import: 20 points of 7.
    void SetUp() override { std::fill(s.values.begin(), s.values.end(), 7.0f); }

    // Members are constructed in declaration order and destroyed in reverse, so services exists
    // before scope installs it and outlives scope at teardown.
    cursor_services services;
    ui::scoped_services scope{&services};
    // s is shared by every case within a test, so the loops reset its point count, unit and
    // messages before each import.
    nv_generic_y_field s{QStringLiteral("s")};
    scripted_answers questions;
};

// Built from support_email, so the expected text matches whatever that constant holds.
QString structure_message()
{
    return QStringLiteral("Unexpected file structure - please report problem to ") + spectra::support_email
           + QStringLiteral("!");
}

// Fifteen numbered header lines come before the data.
QByteArray customer_1_file(const QByteArray& data, int header = 15)
{
    QByteArray bytes;
    for (int k = 0; k < header; ++k)
        bytes += "header line " + QByteArray::number(k) + "\r\n";
    return bytes + data;
}

TEST_F(CustomerFormats, Customer1)
{
    struct case_t {
        const char* name;
        QByteArray file;
        import_result result;
        std::vector<float> values;
        float x_min, x_max;
    } cases[] = {
        {"commas", customer_1_file("400, 1\r\n500, 2\r\n600, 3\r\n"), import_result::ok, {1, 2, 3}, 400, 600},
        {"blanks, tabs, leading blanks, descending", customer_1_file("  600 3\n500\t2\n 400 1\n"), import_result::ok,
         {1, 2, 3}, 400, 600},
        {"resampled onto the grid", customer_1_file("400,0\n450,5\n600,20\n"), import_result::ok, {0, 10, 20}, 400, 600},
        {"unsorted, lines without separator or number left out",
         customer_1_file("400,1\nnoise\n600,3\n\n500,2\nabc,4\n"), import_result::ok, {1, 2, 3}, 400, 600},
    };
    // In the resampling case, three file points give the grid 400, 500, 600. 500 lies between
    // (450, 5) and (600, 20): 5 + 15 * 50 / 150 = 10.
    for (const case_t& c : cases) {
        nv_generic_y_field f(QStringLiteral("f"));
        // Resetting to 20 points shows that each case's point count comes from the file.
        s.set_number_of_points(20);
        services.messages.clear();
        EXPECT_EQ(read("customer-1", c.file), c.result) << c.name;
        EXPECT_EQ(s.values, c.values) << c.name;
        EXPECT_EQ(s.number_of_points, int(c.values.size())) << c.name;
        EXPECT_EQ(s.x_min, c.x_min) << c.name;
        EXPECT_EQ(s.x_max, c.x_max) << c.name;
        EXPECT_TRUE(services.messages.isEmpty()) << c.name;
    }
}

TEST_F(CustomerFormats, Customer1TooShort)
{
    // 16 lines: one data line is not enough; a long file without two pairs neither.
    for (const QByteArray& file : {customer_1_file("400,1\r\n"), customer_1_file("x\ny\nz\n400,1\n")}) {
        services.messages.clear();
        s.spectral_unit = 3;
        EXPECT_EQ(read("customer-1", file), import_result::problem);
        EXPECT_EQ(services.messages, QStringList{QStringLiteral("Warning: not enough data points!")});
        EXPECT_EQ(s.number_of_points, 20);
        EXPECT_EQ(s.values[0], 7.0f);
        EXPECT_EQ(s.spectral_unit, 3);
    }
}

TEST_F(CustomerFormats, CursorOfFileImports)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Real files are imported by path here, unlike the byte imports in the other tests.
    const QString one = dir.filePath("one.txt"), two = dir.filePath("two.spe");
    QFile f1(one), f2(two);
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly) && f2.open(QIODevice::WriteOnly));
    f1.write(customer_1_file("1,1\n2,2\n"));
    f2.write("FILE\n1 2 0 2\nINTENSITY\n5\n6\n");
    f1.close();
    f2.close();
    // Customer format 1 only restores the arrow at its end; format 2 leaves the cursor.
    EXPECT_EQ(s.import_customer_1(one), import_result::ok);
    EXPECT_EQ(services.cursor, QList<bool>{false});
    services.cursor.clear();
    EXPECT_EQ(s.import_customer_2(two), import_result::ok);
    EXPECT_TRUE(services.cursor.isEmpty());
    EXPECT_EQ(s.values, (std::vector<float>{5, 6}));
}

TEST_F(CustomerFormats, Customer2)
{
    // The third line holds the first x, the last x, a field these tests leave at 0, and the count.
    // The Intensity marker is matched in any case, and text after a value is ignored, so "2 x"
    // reads as 2.
    const QByteArray good = "title\r\nfile info\r\n400 700 0 4 rest\r\nsomething\r\nIntensity data\r\n1\r\n2 x\r\n3\r\n4\r\n";
    s.spectral_unit = 0;
    ASSERT_EQ(read("customer-2", good), import_result::ok);
    EXPECT_EQ(s.number_of_points, 4);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 700.0f);
    // A successful import sets unit 1 whatever the unit was before.
    EXPECT_EQ(s.spectral_unit, 1);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3, 4}));

    // From the high end: the range is turned round and the values with it.
    ASSERT_EQ(read("customer-2", "FILE\n700 400 0 4\nINTENSITY\n1\n2\n3\n4\n"), import_result::ok);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 700.0f);
    EXPECT_EQ(s.values, (std::vector<float>{4, 3, 2, 1}));

    // A value that does not convert ends the import as a read error; what was read stays.
    std::fill(s.values.begin(), s.values.end(), 7.0f);
    // The failed value stops the import; values 1 and 2 are already written and the rest keep 7.
    // No message is shown, unlike the structure failures below.
    EXPECT_EQ(read("customer-2", "FILE\n400 700 0 4\nINTENSITY\n1\n2\nbad\n4\n"), import_result::unreadable);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 7, 7}));
    EXPECT_TRUE(services.messages.isEmpty());

    struct case_t {
        const char* name;
        QByteArray file;
    } broken[] = {
        {"no FILE line", "400 700 0 4\nINTENSITY\n1\n2\n"},
        {"no INTENSITY line", "FILE\n400 700 0 2\n1\n2\n"},
        {"count beyond the file", "FILE\n400 700 0 2000000000\nINTENSITY\n1\n2\n"},
        {"no points", "FILE\n400 700 0 0\nINTENSITY\n1\n2\n"},
    };
    // Each structural fault gives the structure message and leaves the count at 3. This includes a
    // count of two billion that the file cannot hold.
    for (const case_t& c : broken) {
        services.messages.clear();
        s.set_number_of_points(3);
        EXPECT_EQ(read("customer-2", c.file), import_result::problem) << c.name;
        EXPECT_EQ(services.messages, QStringList{structure_message()}) << c.name;
        EXPECT_EQ(s.number_of_points, 3) << c.name;
    }
}

TEST_F(CustomerFormats, Customer3TakesTheFileOrder)
{
    // Not sorted: the grid points between 450 and 600 interpolate between the third and
    // fourth lines, as they stand. Trailing empty lines hold no point.
    const QByteArray file = "head\nLambda  a b c d T\nnm\n400 0 0 0 0 1\n500 0 0 0 0 2\n450 0 0 0 0 5\n600 9 9 9 9 4\n\n\n";
    s.spectral_unit = 3;
    ASSERT_EQ(read("customer-3", file), import_result::ok);
    EXPECT_EQ(s.number_of_points, 4);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 600.0f);
    // Unlike customer formats 2 and 4, this format keeps the unit the spectrum had.
    EXPECT_EQ(s.spectral_unit, 3);
    ASSERT_EQ(s.values.size(), 4u);
    EXPECT_FLOAT_EQ(s.values[0], 1.0f);
    EXPECT_NEAR(s.values[1], 1.0f + 66.6667f / 100, 1e-4);
    EXPECT_NEAR(s.values[2], 5.0f - 83.3333f / 150, 1e-4);  // sorted it would be 2 + ...
    EXPECT_FLOAT_EQ(s.values[3], 4.0f);

    // A file from the high end is turned round.
    ASSERT_EQ(read("customer-3", "Lambda\n-\n600 0 0 0 0 3\n500 0 0 0 0 2\n400 0 0 0 0 1\n"), import_result::ok);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 600.0f);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3}));

    services.messages.clear();
    EXPECT_EQ(read("customer-3", "lambda\n-\n400 0 0 0 0 1\n"), import_result::problem);  // case counts
    EXPECT_EQ(services.messages, QStringList{structure_message()});
    // Five numbers on a line: a read error; the point count was set.
    EXPECT_EQ(read("customer-3", "Lambda\n-\n400 0 0 0 0 1\n500 0 0 0 2\n"), import_result::unreadable);
    // The count of 2 was set from the data lines before the short line failed.
    EXPECT_EQ(s.number_of_points, 2);
}

TEST_F(CustomerFormats, Customer4Blocks)
{
    // Header lines start with NM in either case. On data lines starting with U, the second field
    // is x and the fourth is the value. Block B skips its comment line and ends at the next
    // header. Block C has only one data line.
    const QByteArray file = "Header\nNM block A\nU1 400 x 0.5\nU2 500 x 0.25\nU3 600 x 0.125\n"
                            "nm block B\ncomment\nu1 400 x 1\nu2 450 x 2\nNM block C\nU1 400 x 9\n";
    struct case_t {
        const char* name;
        int spectrum;
        QStringList replies;
        import_result result;
        std::vector<float> values;
        float x_max;
        int asked;
    } cases[] = {
        {"first block", 1, {}, import_result::ok, {0.5f, 0.25f, 0.125f}, 600, 0},
        {"second block, lines up to the next header", 2, {}, import_result::ok, {1, 2}, 450, 0},
        {"asked until a block number", 0, {"0", "two", "4", "2"}, import_result::ok, {1, 2}, 450, 4},
        {"one data line", 3, {}, import_result::problem, {}, 0, 0},
        {"beyond the blocks", 4, {}, import_result::problem, {}, 0, 0},
    };
    for (const case_t& c : cases) {
        s.set_number_of_points(20);
        s.spectral_unit = 0;
        services.messages.clear();
        // A fresh scripted_answers for each case keeps replies and recorded prompts from carrying
        // over.
        questions = scripted_answers();
        questions.replies = c.replies;
        // In the asking case, "0", "two" and "4" are refused as outside 1 ... 3 or not a number,
        // and "2" is accepted on the fourth prompt.
        EXPECT_EQ(read("customer-4", file, c.spectrum), c.result) << c.name;
        EXPECT_EQ(questions.prompts.size(), c.asked) << c.name;
        for (int k = 0; k < questions.prompts.size(); ++k) {
            EXPECT_EQ(questions.captions[k], QStringLiteral("Select input spectrum"));
            EXPECT_EQ(questions.prompts[k], QStringLiteral("Select from the range 1 ... 3: "));
            EXPECT_EQ(questions.presets[k], QStringLiteral("1"));
        }
        if (c.result == import_result::ok) {
            EXPECT_EQ(s.values, c.values) << c.name;
            EXPECT_EQ(s.x_min, 400.0f) << c.name;
            EXPECT_EQ(s.x_max, c.x_max) << c.name;
            EXPECT_EQ(s.spectral_unit, 1) << c.name;
            EXPECT_TRUE(services.messages.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(services.messages, QStringList{structure_message()}) << c.name;
            EXPECT_EQ(s.number_of_points, 20) << c.name;
        }
    }

    // No block at all: the message without a question.
    questions = scripted_answers();
    services.messages.clear();
    EXPECT_EQ(read("customer-4", "U1 400 x 1\nU2 500 x 2\n", 0), import_result::problem);
    EXPECT_TRUE(questions.prompts.isEmpty());
    EXPECT_EQ(services.messages, QStringList{structure_message()});

    // A value that does not convert ends the import with the message.
    services.messages.clear();
    // Unlike customer format 2, a bad value here is a problem with the structure message. The
    // count of 3 and the first value were already written.
    EXPECT_EQ(read("customer-4", "NM\nU 400 x 1\nU 500 x bad\nU 600 x 3\n"), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{structure_message()});
    EXPECT_EQ(s.number_of_points, 3);
    EXPECT_EQ(s.values[0], 1.0f);

    // A block from the high end keeps x_min <= x_max.
    ASSERT_EQ(read("customer-4", "NM\nU 600 x 3\nU 500 x 2\nU 400 x 1\n"), import_result::ok);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 600.0f);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3}));
}

// A six-channel file: channel j holds j * x / 100 (a straight line the spline reproduces),
// with decimal commas; `line` may replace data line k.
QByteArray customer_5_file(const std::function<QByteArray(int, QByteArray)>& line = {})
{
    // Three header lines come first, then 32 tab-led rows from x = 400 to 710, then an end line.
    QByteArray bytes = "Messung 12\r\n\tKanal 1\tKanal 2\tKanal 3\tKanal 4\tKanal 5\tKanal 6\r\n\tProbe A\r\n";
    for (int k = 0; k < 32; ++k) {
        const int x = 400 + 10 * k;
        QByteArray l = "\t" + QByteArray::number(x) + ",0";
        for (int j = 1; j <= 6; ++j)
            l += "\t" + QByteArray::number(j * x / 100.0, 'f', 2).replace('.', ',');
        if (line)
            l = line(k, l);
        bytes += l + "\r\n";
    }
    return bytes + "\tend\r\n";
}

TEST_F(CustomerFormats, Customer5)
{
    s.spectral_unit = 2;
    // "7" is outside 1 ... 6 and is asked again, so "3" is accepted on the second prompt.
    questions.replies = {"7", "3"};
    ASSERT_EQ(read("customer-5", customer_5_file(), 0), import_result::ok);
    ASSERT_EQ(questions.prompts.size(), 2);
    EXPECT_EQ(questions.captions[0], QStringLiteral("Select input spectrum"));
    EXPECT_EQ(questions.prompts[0], QStringLiteral("Select spectrum (1 ... 6) from \n\rProbe A:"));
    EXPECT_EQ(questions.presets[0], QStringLiteral("1"));
    // The 32 file rows become 500 points over the file's x range.
    EXPECT_EQ(s.number_of_points, 500);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 710.0f);
    EXPECT_EQ(s.spectral_unit, 2);
    ASSERT_EQ(s.values.size(), 500u);
    for (int i : {0, 1, 250, 498, 499})
        EXPECT_NEAR(s.values[std::size_t(i)], 3 * s.x_at_index(i) / 100, 2e-4) << i;
    EXPECT_TRUE(services.messages.isEmpty());

    // Channel from the options; a field that does not convert counts as 0 and is reported.
    questions = scripted_answers();
    // Row 5 (x = 450) has "-" in every channel, and channel 6 comes from the options, so no
    // question is asked.
    ASSERT_EQ(read("customer-5", customer_5_file([](int k, QByteArray l) {
                       return k == 5 ? QByteArray("\t450,0\t-\t-\t-\t-\t-\t-") : l;
                   }),
                   6),
              import_result::problem);
    EXPECT_TRUE(questions.prompts.isEmpty());
    // The reported line shows the decimal comma already turned into a point.
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error occured in line \t450.0\t-\t-\t-\t-\t-\t-")});
    // Channel 6 at x = 400 gives 6 * 400 / 100 = 24.
    EXPECT_NEAR(s.values[0], 24.0f, 1e-3);
}

TEST_F(CustomerFormats, Customer5SplineFailure)
{
    // x not strictly increasing: 500 points over the file's range, no value from the file.
    const QByteArray file = customer_5_file([](int k, QByteArray l) {
        return k == 10 ? QByteArray("\t490,0\t1\t2\t3\t4\t5\t6") : l;
    });
    ASSERT_EQ(read("customer-5", file, 2), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error in spline interpolation ...")});
    EXPECT_EQ(s.number_of_points, 500);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 710.0f);
    // The first 20 old values survive the resize to 500 points, and every new point is 0.
    EXPECT_EQ(s.values[19], 7.0f);   // kept
    EXPECT_EQ(s.values[20], 0.0f);   // new
    EXPECT_EQ(s.values[499], 0.0f);

    // Extreme values that overflow the spline arithmetic are refused the same way.
    services.messages.clear();
    // Only one channel, alternating between +3e38 and -3e38 from row to row.
    const QByteArray extreme = customer_5_file([](int k, QByteArray) {
        return QByteArray("\t") + QByteArray::number(400 + 10 * k) + (k % 2 ? "\t3e38" : "\t-3e38");
    });
    EXPECT_EQ(read("customer-5", extreme, 1), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error in spline interpolation ...")});
    for (float v : s.values)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CustomerFormats, Customer5Structure)
{
    QByteArray cut = customer_5_file();
    // Cutting before "500,0" leaves the ten rows 400 through 490 and the tab that starts the next
    // line.
    cut.truncate(cut.indexOf("500,0"));
    for (const QByteArray& file : {QByteArray("Messung\nKanal 2\nx\n"), cut}) {
        services.messages.clear();
        EXPECT_EQ(read("customer-5", file, 0), import_result::problem);
        EXPECT_EQ(services.messages, QStringList{QStringLiteral("Unexpected file structure - no data imported!")});
        EXPECT_TRUE(questions.prompts.isEmpty());
        // Neither file leads to a question, and the 20 points stay.
        EXPECT_EQ(s.number_of_points, 20);
    }
}

// ---- tracto-cli convert ---------------------------------------------------------------

TEST(CustomerCli, Convert)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed ASSERT inside this lambda returns only from the lambda, so the test goes on.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("c1.txt", customer_1_file("400, 1\r\n500, 2\r\n600, 3\r\n"));
    write("c2.spe", "FILE\n400 600 0 3\nINTENSITY\n1\n2\n3\n");
    write("c3.txt", "Lambda\n-\n400 0 0 0 0 1\n500 0 0 0 0 2\n600 0 0 0 0 3\n");
    write("c4.dat", "NM\nU 400 x 9\nU 500 x 9\nNM\nU 400 x 1\nU 500 x 2\nU 600 x 3\n");
    write("c5.txt", customer_5_file());
    write("bad.txt", "nothing here\n");
    struct case_t {
        const char* name;
        QStringList arguments;
        int exit_code;
        QByteArray output;
    } cases[] = {
        {"customer 1", {"c1.txt", "--from", "customer-1"}, 0, " 400   1.0\r\n 500   2.0\r\n 600   3.0\r\n"},
        {"customer 2 by extension", {"c2.spe"}, 0, " 400   1.0\r\n 500   2.0\r\n 600   3.0\r\n"},
        {"customer 3", {"c3.txt", "--from", "customer-3"}, 0, " 400   1.0\r\n 500   2.0\r\n 600   3.0\r\n"},
        {"customer 4, second block", {"c4.dat", "--from", "customer-4", "--spectrum", "2"}, 0,
         " 400   1.0\r\n 500   2.0\r\n 600   3.0\r\n"},
        {"customer 4, first block by default", {"c4.dat", "--from", "customer-4"}, 0, " 400   9.0\r\n 500   9.0\r\n"},
        {"customer 4, no such block", {"c4.dat", "--from", "customer-4", "--spectrum", "3"}, 1, {}},
        {"customer 5, channel 2", {"c5.txt", "--from", "customer-5", "--spectrum", "2"}, 0, {}},
        {"customer 5, nothing", {"bad.txt", "--from", "customer-5"}, 1, {}},
        {"customer 3, nothing", {"bad.txt", "--from", "customer-3"}, 1, {}},
    };
    for (const case_t& c : cases) {
        // Removing o.xy first lets the failure cases check that nothing was written.
        QFile::remove(dir.filePath("o.xy"));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // The built program runs in the temporary folder, so relative names resolve there. Every
        // case adds the same output name and formats.
        p.start(QStringLiteral(TRACTO_CLI), QStringList{"convert"} + c.arguments
                                                + QStringList{"o.xy", "--x-format", "4,0", "--y-format", "6,1"});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.name;
        const QString err = QString::fromLatin1(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exit_code) << c.name << ": " << err.toStdString();
        QFile out(dir.filePath("o.xy"));
        if (!c.output.isEmpty()) {
            ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(out.readAll(), c.output) << c.name;
        } else if (c.exit_code == 0) {
            ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << c.name;
            // trimmed() strips the first line's leading blank and the final CRLF, so after
            // splitting on '\n' the first line keeps its '\r' and the last has none.
            const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
            ASSERT_EQ(lines.size(), 500) << c.name;
            // Channel 2 gives 2 * 400 / 100 = 8 at the first point and 2 * 710 / 100 = 14.2 at the
            // last.
            EXPECT_EQ(lines.front(), "400   8.0\r") << c.name;  // trimmed
            EXPECT_EQ(lines.back(), " 710  14.2") << c.name;
        } else {
            // Failures write no output file and report the structure error on stderr.
            EXPECT_FALSE(out.exists()) << c.name;
            EXPECT_TRUE(err.contains(QStringLiteral("Unexpected file structure"))) << c.name << ": " << err.toStdString();
        }
    }
}

}  // namespace
