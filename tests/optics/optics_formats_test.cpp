// The complex field and dielectric function file formats: the registry, the standard
// format in both forms with its column questions, the data table's separators, SOPRA,
// the customer formats, NanoCalc, DDSCAT, the eps table, the binary files and *.df.
#include "basics/generation.h"
#include "basics/units.h"
#include "objects/configuration.h"
#include "objects/screen.h"
#include "optics/formats/complex_format_registry.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace optics;

namespace {

// Answers the input boxes from a script (then the presets) and records the prompts.
class scripted_answers : public import_questions {
public:
    // Answers are used front to back; with an empty list every question accepts its preset.
    explicit scripted_answers(QStringList a = {}) : answers(std::move(a)) {}
    // Records each question as caption|prompt|preset, so a test can check what was asked and what
    // was offered.
    QString input(const QString& caption, const QString& prompt, const QString& preset) override
    {
        prompts << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + preset;
        return answers.isEmpty() ? preset : answers.takeFirst();
    }
    // Choice questions always keep the current entry.
    int choose(const QString&, const QString&, const QStringList&, int current) override { return current; }
    QStringList answers;
    QStringList prompts;
};

// The screen size is set for each test and cleared afterwards. file_generation is put back so a
// test that changes it leaves the next test unaffected.
class OpticsFormatsTest : public testing::Test {
protected:
    void SetUp() override { objects::set_screen_size(QSize(1000, 800)); }
    void TearDown() override
    {
        objects::set_screen_size(QSize());
        basics::file_generation = basics::program_generation;
    }

    // Every import goes through import_complex_bytes with the fixture's scripted answers; options
    // default to none set.
    import_result read(nv_generic_complex_field& f, const complex_format& format, const QByteArray& bytes,
                       complex_options options = {})
    {
        return import_complex_bytes(f, format, bytes, options, answers);
    }

    // services is declared before scope, so it exists when scope takes its address and is
    // destroyed after scope.
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
    scripted_answers answers;
};

// Decodes as Latin-1 and splits at CRLF. The empty string after the final CRLF is dropped, so a
// text of n lines gives n entries.
QStringList lines_of(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A field in nm from `from` to `to`.
void set_field(nv_generic_complex_field& f, float from, float to, const std::vector<float>& re,
               const std::vector<float>& im)
{
    f.spectral_unit = basics::unit_nm;
    // The point count comes from re; im is expected to be the same length.
    f.set_number_of_points(int(re.size()));
    f.x_min = from;
    f.x_max = to;
    f.real_part = re;
    f.imaginary_part = im;
}

}  // namespace

// Every CLI name must be unique and must look up to the same format object.
TEST_F(OpticsFormatsTest, RegistryNamesFiltersAndFuzzList)
{
    QSet<QString> names;
    QStringList readable;
    for (const complex_format* f : complex_formats()) {
        const QString name = QString::fromLatin1(f->cli_name);
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        EXPECT_EQ(complex_format_by_cli_name(name), f);
        if (f->readable())
            readable << name;
    }
    for (const char* name : {"std", "table", "nk-std", "nk-table", "sopra", "customer-1", "customer-2", "nanocalc",
                             "df", "idf"})
        EXPECT_TRUE(complex_format_by_cli_name(QLatin1String(name))->readable()) << name;
    for (const char* name : {"std", "table", "nanocalc", "ddscat", "eps", "real-binary", "imag-binary", "df"})
        EXPECT_TRUE(complex_format_by_cli_name(QLatin1String(name))->writable()) << name;
    // Each filter is a list of description and pattern pairs joined by |.
    EXPECT_EQ(complex_import_filter(),
              QStringLiteral("Standard format|*.std|Data table (x, real, imag)|*.txt|SOPRA format|*.nk|n and k from "
                             "standard file|*.std|n and k from data table (x, n, k)|*.txt|Customer format 1|*.DATA|"
                             "Customer format 2|*.nk|NanoCalc format|*.*"));
    EXPECT_EQ(complex_export_filter(), QStringLiteral("Standard format|*.std|Table: x, real part, imaginary part|*.xy|"
                                                      "NanoCalc format|*.txt|DDSCAT format|*.tab"));
    // The extension match ignores case. Customer format 2 also lists *.nk, yet the lookup gives
    // SOPRA.
    EXPECT_EQ(complex_format_by_extension(QStringLiteral("a.NK")), &sopra_format());
    EXPECT_EQ(complex_format_by_extension(QStringLiteral("a.idf")), &idf_file_format());

    // The fuzz targets cover exactly the readable rows.
    QFile cmake(QStringLiteral(TRACTO_SOURCE_DIR "/fuzz/optics.cmake"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    // The capture takes everything up to the closing parenthesis of set(optics_fuzz_formats ...).
    const QRegularExpression set(QStringLiteral(R"(set\(optics_fuzz_formats\s+([^)]*)\))"));
    const QRegularExpressionMatch m = set.match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(m.hasMatch());
    // simplified() collapses line breaks and runs of blanks, so the list may span several lines.
    // Sorting both sides makes the order irrelevant.
    QStringList listed = m.captured(1).simplified().split(QLatin1Char(' '));
    listed.sort();
    readable.sort();
    EXPECT_EQ(listed, readable);
}

TEST_F(OpticsFormatsTest, StandardEquidistantFormKeepsTheGrid)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    // Header: from 400 nm, to 800, then 5 points and 2 columns with trailing text, then the
    // comment line. "3 4 rest" shows that extra text on a row is ignored too.
    EXPECT_EQ(read(f, standard_complex_format(), "400 nm\n800\n5 2 x\nmy comment\n1 2\n3 4 rest\n5 6\n7 8\n9 10\n"),
              import_result::ok);
    EXPECT_EQ(f.number_of_points, 5);
    EXPECT_EQ(f.x_min, 400.0f);
    EXPECT_EQ(f.x_max, 800.0f);
    // The grid is equidistant with step (800 − 400)/4 = 100, so index 1 is 500.
    EXPECT_EQ(f.x_at_index(1), 500.0f);
    EXPECT_EQ(f.comment, QStringLiteral("my comment"));
    EXPECT_EQ(f.real_part, (std::vector<float>{1, 3, 5, 7, 9}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{2, 4, 6, 8, 10}));
    EXPECT_EQ(f.changed, 1);
    EXPECT_TRUE(answers.prompts.isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(OpticsFormatsTest, StandardColumnQuestionsRepeatUntilValid)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    // Used in order: 0 and x are refused for the real part and 3 is taken. 4 is refused for the
    // imaginary part, since there are only 3 columns, and 2 is taken. That makes five prompts.
    answers.answers = {QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("3"), QStringLiteral("4"),
                       QStringLiteral("2")};
    // x-column form (x1 = x2): column 1 is the first value after x.
    EXPECT_EQ(read(f, standard_complex_format(), "0\n0\n3 3\n\n10 1 2 3\n20 4 5 6\n30 7 8 9\n"), import_result::ok);
    ASSERT_EQ(answers.prompts.size(), 5);
    // The real part is offered column 1 first and the imaginary part column 3; prompts[3] is the
    // first imaginary question.
    EXPECT_EQ(answers.prompts[0],
              QStringLiteral("Import from standard format|3 columns in the file. Read real part from column |1"));
    EXPECT_EQ(answers.prompts[3],
              QStringLiteral("Import from standard format|3 columns in the file. Read imaginary part from column |3"));
    // Resampled onto the rows' range with the file's count.
    EXPECT_EQ(f.number_of_points, 3);
    EXPECT_EQ(f.x_min, 10.0f);
    EXPECT_EQ(f.x_max, 30.0f);
    // Real from column 3 and imaginary from column 2 of the rows 10 1 2 3, 20 4 5 6 and 30 7 8 9.
    EXPECT_EQ(f.real_part, (std::vector<float>{3, 6, 9}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{2, 5, 8}));

    // Columns given by the caller are not asked.
    answers.prompts.clear();
    complex_options o;
    o.real_column = 1;
    o.imaginary_column = 3;
    EXPECT_EQ(read(f, standard_complex_format(), "400\n800\n2 3\n\n1 2 3\n4 5 6\n", o), import_result::ok);
    EXPECT_TRUE(answers.prompts.isEmpty());
    EXPECT_EQ(f.real_part, (std::vector<float>{1, 4}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{3, 6}));
}

TEST_F(OpticsFormatsTest, StandardFailures)
{
    // message is the expected report, prefixed by the object name. bad_comment says whether the
    // comment was replaced by the read-error warning.
    struct failing {
        const char* text;
        bool with_x;
        const char* message;
        bool bad_comment;
    };
    // The rows cover one point, one column, one point with an x column, a non-number, too few
    // rows, a count no file can hold, an infinite value and an empty file. The standard format
    // joins name and text directly; customer format 2 puts ": " between them.
    const failing cases[] = {
        {"400\n800\n1 2\n\n1 2\n", false, "objIncorrect data file!", false},
        {"400\n800\n5 1\n\n1\n2\n3\n4\n5\n", false, "objIncorrect data file!", false},
        {"400\n800\n1 2\n\n1 2\n", true, "obj: Incorrect data file!", false},
        {"400\n800\n3 2\n\n1 2\n3 x\n5 6\n", false, "objInput operation failed !", true},
        {"400\n800\n3 2\n\n1 2\n3 4\n", false, "objInput operation failed !", true},
        {"400\n800\n2000000000 2\n\n1 2\n", false, "objInput operation failed !", true},
        {"0\n0\n3 2\n\n1 2 3\n4 5 inf\n7 8 9\n", true, "obj: Input operation failed !", true},
        {"", false, "objInput operation failed !", true},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.text);
        nv_dielectric_function f(QStringLiteral("obj"));
        // Starts from known values, so any change made by a failed read is visible.
        set_field(f, 1, 3, {1, 2, 3}, {4, 5, 6});
        services.messages.clear();
        const import_result r = read(f, c.with_x ? customer_format_2() : standard_complex_format(), c.text);
        EXPECT_EQ(r, import_result::problem);
        EXPECT_EQ(services.messages, QStringList{QLatin1String(c.message)});
        // Only failures that happen once rows are being read mark the comment; the others leave
        // both comment and values.
        EXPECT_EQ(f.comment == QStringLiteral("!!!  Warning: bad data due to read error !!!"), c.bad_comment);
        if (!c.bad_comment) {
            // Nothing was read: the function is not converted as if it were n and k.
            EXPECT_EQ(f.real_part, (std::vector<float>{1, 2, 3}));
            EXPECT_EQ(f.imaginary_part, (std::vector<float>{4, 5, 6}));
        }
    }
}

TEST_F(OpticsFormatsTest, StandardRoundTrip)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    set_field(f, 400, 800, {1.25f, -2.5f, 3.125f, 4.0625f, 1e-3f}, {0, 0.5f, 1.75f, -3.5f, 1234.5f});
    f.comment = QStringLiteral("line\nbreak");
    f.real_decimals = 6;
    // Decimals of −1 write the exponent form seen in the first row below, while 6 gives the fixed
    // 1.250000.
    f.imaginary_decimals = -1;
    const QByteArray bytes = standard_complex_format().write(f);
    const QStringList lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 9);
    // Written in the x-column form: 0.0 and 0.0 as the range, 5 points and 2 columns. The newline
    // in the comment becomes a blank.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"0.0", "0.0", "5 2", "line break"}));
    EXPECT_EQ(lines[4], QStringLiteral(" 4.00000000000000E+0002   1.250000  0.00000000000000E+0000 "));

    nv_generic_complex_field g(QStringLiteral("g"));
    g.spectral_unit = basics::unit_nm;
    // On reading back, the x column 400 to 800 in 5 even steps resamples onto itself, so the
    // values match to float precision.
    EXPECT_EQ(read(g, standard_complex_format(), bytes), import_result::ok);
    EXPECT_EQ(g.number_of_points, 5);
    EXPECT_EQ(g.x_min, 400.0f);
    EXPECT_EQ(g.x_max, 800.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(g.real_part[std::size_t(i)], f.real_part[std::size_t(i)]);
        EXPECT_FLOAT_EQ(g.imaginary_part[std::size_t(i)], f.imaginary_part[std::size_t(i)]);
    }
    EXPECT_EQ(g.comment, QStringLiteral("line break"));
}

TEST_F(OpticsFormatsTest, SeparatorDetectionPerRow)
{
    const QString x_sep = QStringLiteral("No separator between the x- and the real value has been identified!");
    const QString re_sep = QStringLiteral("No separator between real and imaginary value has been identified!");
    // Builds the conversion error text for one field.
    auto bad = [](const char* t) {
        return QStringLiteral("Error converting the string ") + QLatin1String(t)
               + QStringLiteral(" to a floating point number!");
    };
    // x_read is false when no x could be taken; messages are the errors collected in data.
    struct row_case {
        const char* line;
        bool customer;
        float x, re, im;
        bool x_read;
        QStringList messages;
    };
    // In "1,5 2,5 3,5" the comma is taken as separator, so x is 1, and the texts "5 2" and "5 3,5"
    // fail and leave 0. In the plain form a fourth number stays in the imaginary text; in the
    // customer form it is ignored and x becomes 2π·1000/x, so 400 gives about 15.71. A customer x
    // of 0 is not converted and counts as unread, with no message. "abc" and "1e39" leave x
    // unread, yet the real and imaginary values are still read.
    const row_case cases[] = {
        {"1,5 2,5 3,5", false, 1, 0, 0, true, {bad("5 2"), bad("5 3,5")}},
        {"400 1.5 0.2", false, 400, 1.5f, 0.2f, true, {}},
        {"400\t1.5\t0.2", false, 400, 1.5f, 0.2f, true, {}},
        {"  400, 1.5, 0.2  ", false, 400, 1.5f, 0.2f, true, {}},
        // The real part is the text up to the separator, blank included.
        {"400, 1.5 ,0.2", false, 400, 0, 0.2f, true, {bad("1.5 ")}},
        {"400 1.5 0.2 7", false, 400, 1.5f, 0, true, {bad("0.2 7")}},
        {"", false, 0, 0, 0, false, {x_sep}},
        {"400", false, 0, 0, 0, false, {x_sep}},
        {"400 1.5", false, 400, 0, 0, true, {re_sep}},
        {"abc 1 2", false, 0, 1, 2, false, {bad("abc")}},
        {"1e39 1 2", false, 0, 1, 2, false, {bad("1e39")}},
        {"400 1.5 0.2 7", true, float(2 * 3.1415926535897932385L * 1000 / 400), 1.5f, 0.2f, true, {}},
        {"6.283185 1 2", true, float(2 * 3.1415926535897932385L * 1000 / 6.283185L), 1, 2, true, {}},
        {"0 1 2", true, 0, 1, 2, false, {}},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.line);
        complex_import data;
        const separated_row r = read_separated_row(QLatin1String(c.line), c.customer, data);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.real, c.re);
        EXPECT_EQ(r.imaginary, c.im);
        EXPECT_EQ(r.x_read, c.x_read);
        EXPECT_EQ(data.messages, c.messages);
    }
    complex_import data;
    // 2π·1000/6.283185 is just above 1000. The table case above pins the exact float; this one
    // pins the value.
    EXPECT_NEAR(read_separated_row(QStringLiteral("6.283185 1 2"), true, data).x, 1000.0f, 0.001f);
}

TEST_F(OpticsFormatsTest, DataTableImport)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    // An empty last line is a row at x = 0 outside the tracked range: it takes part in
    // the resampling.
    EXPECT_EQ(read(f, data_table_format(), "300 3 30\r\n200 2 20\r\n100 1 10\r\n\r\n"), import_result::ok);
    // Only the empty line gives a message. The range stays 100 to 300, but that line adds a fourth
    // point.
    EXPECT_EQ(services.messages,
              QStringList{QStringLiteral("No separator between the x- and the real value has been identified!")});
    EXPECT_EQ(f.x_min, 100.0f);
    EXPECT_EQ(f.x_max, 300.0f);
    EXPECT_EQ(f.number_of_points, 4);

    // Descending rows.
    services.messages.clear();
    // Rows are ordered by x, so 100, 200, 300 give real parts 1, 2, 3.
    EXPECT_EQ(read(f, data_table_format(), "300 3 30\r\n200 2 20\r\n100 1 10\r\n"), import_result::ok);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(f.x_min, 100.0f);
    EXPECT_EQ(f.x_max, 300.0f);
    EXPECT_EQ(f.number_of_points, 3);
    EXPECT_EQ(f.real_part, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{10, 20, 30}));

    // Header lines, then fewer than 3 rows.
    services.messages.clear();
    complex_options o;
    // Skipping two header lines leaves two rows. Fewer than three are refused, and f keeps its
    // previous range.
    o.header_lines = 2;
    EXPECT_EQ(read(f, data_table_format(), "h\nh\n1 2 3\n4 5 6\n", o), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Warning: not enough data points!")});
    EXPECT_EQ(f.x_min, 100.0f);

    // The table written back.
    f.x_columnsize = 6;
    f.x_decimals = 1;
    f.real_columnsize = 4;
    f.real_decimals = 0;
    f.imaginary_columnsize = 5;
    f.imaginary_decimals = 2;
    EXPECT_EQ(lines_of(data_table_format().write(f)),
              (QStringList{" 100.0    1 10.00 ", " 200.0    2 20.00 ", " 300.0    3 30.00 "}));
}

TEST_F(OpticsFormatsTest, CustomerFormats)
{
    nv_generic_complex_field f(QStringLiteral("c"));
    f.spectral_unit = basics::unit_ev;
    // The read fails, yet the unit is switched to nm anyway.
    EXPECT_EQ(read(f, customer_format_1(), "2\n1 2 3\n4 5 6\n"), import_result::problem);
    EXPECT_EQ(f.spectral_unit, basics::unit_nm);
    EXPECT_EQ(f.number_of_points, 20);

    // x = 2π·1000/x; rows beyond the count are not read; a fourth number is ignored.
    EXPECT_EQ(read(f, customer_format_1(), "3 rows\n6.283185307 1 2 99\n3.1415926535 3 4\n12.56637061 5 6\n7 7 7\n"),
              import_result::ok);
    // 2π·1000 divided by 6.283, 3.1416 and 12.566 gives 1000, 2000 and 500 nm. In ascending order
    // the real part at 500 nm is 5 and at 2000 nm is 3. "7 7 7" lies beyond the count of 3.
    EXPECT_NEAR(f.x_min, 500.0f, 0.01f);
    EXPECT_NEAR(f.x_max, 2000.0f, 0.01f);
    EXPECT_FLOAT_EQ(f.real_part.front(), 5);
    EXPECT_FLOAT_EQ(f.real_part.back(), 3);
    EXPECT_EQ(f.spectral_unit, basics::unit_nm);

    // Customer format 2 on a dielectric function: x, n, k resampled, then ε.
    nv_dielectric_function d(QStringLiteral("d"));
    EXPECT_EQ(read(d, customer_format_2(), "1\n2\n3 2\n\n100 2 1\n200 3 0\n300 1 1\n"), import_result::ok);
    EXPECT_EQ(d.number_of_points, 3);
    // Each row gives ε1 = n² − k² and ε2 = 2nk: (2, 1) → 3, 4; (3, 0) → 9, 0; (1, 1) → 0, 2.
    EXPECT_EQ(d.real_part, (std::vector<float>{3, 9, 0}));
    EXPECT_EQ(d.imaginary_part, (std::vector<float>{4, 0, 2}));
    // n/k rows need a dielectric function.
    EXPECT_EQ(read(f, customer_format_2(), "1\n2\n3 2\n\n100 2 1\n200 3 0\n300 1 1\n"), import_result::unsupported);
}

TEST_F(OpticsFormatsTest, NAndKBeyondAFloatOnceSquaredAreRefused)
{
    // Each n/k reader with one row whose n squared is no 4-byte float: refused with the
    // SOPRA reader's "Input error", the dielectric function as it was. (SOPRA itself
    // keeps the rows before, as it does for every read failure: partial reading is its
    // designed behaviour; no value is infinite either way.)
    {
        nv_dielectric_function d(QStringLiteral("d"));
        // Unit code 1, range 0.6 to 6.6, 2 intervals: three rows, the second with n = 1e30.
        EXPECT_EQ(read(d, sopra_format(), "1 0.6 6.6 2\n1 1\n1e30 1\n1 1\n"), import_result::problem);
        EXPECT_EQ(services.messages, QStringList{QStringLiteral("Input error")});
        for (std::size_t i = 0; i < d.real_part.size(); ++i)
            EXPECT_TRUE(std::isfinite(d.real_part[i]) && std::isfinite(d.imaginary_part[i])) << i;
    }
    // Each case starts from a known 4-point eV grid from 1 to 2. After the refusal it checks that
    // grid, unit and values are untouched.
    const struct {
        const complex_format& format;
        QByteArray text;
        int header_lines;
    } cases[] = {
        {nk_data_table_format(), "400 2 1\n500 1e30 1\n600 1 1\n", 0},
        {nk_standard_format(), "400 nm\n800\n3 2 x\nc\n1 2\n1e30 1\n3 4\n", 0},
        {customer_format_2(), "1\n2\n3 2\n\n400 2 1\n500 1e30 1\n600 1 1\n", 0},
        {nk_data_table_format(), "400 2 1\n500 1e20 1e20\n600 1 1\n", 0},  // 2nk beyond
    };
    for (const auto& c : cases) {
        nv_dielectric_function d(QStringLiteral("d"));
        d.set_grid(4, basics::unit_ev, 1, 2);
        d.real_part = {1, 2, 3, 4};
        d.imaginary_part = {5, 6, 7, 8};
        services.messages.clear();
        complex_options o;
        o.header_lines = c.header_lines;
        EXPECT_EQ(read(d, c.format, c.text, o), import_result::problem) << c.format.cli_name;
        EXPECT_TRUE(services.messages.contains(QStringLiteral("Input error"))) << c.format.cli_name;
        EXPECT_EQ(d.number_of_points, 4) << c.format.cli_name;
        EXPECT_EQ(d.x_min, 1.0f) << c.format.cli_name;
        EXPECT_EQ(d.spectral_unit, basics::unit_ev) << c.format.cli_name;
        EXPECT_EQ(d.real_part, (std::vector<float>{1, 2, 3, 4})) << c.format.cli_name;
        EXPECT_EQ(d.imaginary_part, (std::vector<float>{5, 6, 7, 8})) << c.format.cli_name;
    }
}

TEST_F(OpticsFormatsTest, Sopra)
{
    nv_dielectric_function d(QStringLiteral("d"));
    // Unit code 4 is nm. 100 intervals from 300 to 400 need 101 rows, each n = 2 and k = 1, which
    // gives ε = 3 + 4i; the third word on each row is ignored.
    QByteArray text = "4 300 400 100\n";
    for (int i = 0; i <= 100; ++i)
        text += "2 1 extra\n";
    complex_options o;
    // Only the last part of the file name becomes the object name.
    o.file_name = QStringLiteral("/some/where/Ag.nk");
    EXPECT_EQ(read(d, sopra_format(), text, o), import_result::ok);
    EXPECT_EQ(d.number_of_points, 101);
    EXPECT_EQ(d.spectral_unit, basics::unit_nm);
    EXPECT_EQ(d.x_min, 300.0f);
    EXPECT_EQ(d.x_max, 400.0f);
    EXPECT_EQ(d.real_part, std::vector<float>(101, 3.0f));
    EXPECT_EQ(d.imaginary_part, std::vector<float>(101, 4.0f));
    EXPECT_EQ(d.object_name, QStringLiteral("Ag.nk"));

    // A read failure keeps what was read; a count the file cannot hold reads nothing.
    services.messages.clear();
    // Unit code 1 is eV, and 1 to 3 in 2 intervals gives 3 points. Row "1 0" is read as ε = 1 and
    // then "2 x" fails; the header's grid and the first value stay.
    EXPECT_EQ(read(d, sopra_format(), "1 1 3 2\n1 0\n2 x\n0 0\n", o), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Input error")});
    EXPECT_EQ(d.spectral_unit, basics::unit_ev);
    EXPECT_EQ(d.number_of_points, 3);
    EXPECT_EQ(d.real_part[0], 1.0f);
    // A count of 2e9 is refused before any row is read, so the 3 points of the last read remain.
    EXPECT_EQ(read(d, sopra_format(), "2 1 3 2000000000\n1 0\n", o), import_result::problem);
    EXPECT_EQ(d.number_of_points, 3);
    // n = 1e30 squared is beyond a float, so this read fails too.
    EXPECT_EQ(read(d, sopra_format(), "1 1 3 1\n1e30 0\n1 0\n", o), import_result::problem);
}

TEST_F(OpticsFormatsTest, NanoCalcWritesAndReadsBack)
{
    // The blanks at both ends should be trimmed, and the inner blank becomes an underscore.
    nv_dielectric_function d(QStringLiteral(" silver film "));
    // ε = (n + ik)² with n = 2, k = 0.5 everywhere, 300 to 700 nm.
    set_field(d, 300, 700, std::vector<float>(41, 3.75f), std::vector<float>(41, 2.0f));
    const QStringList lines = lines_of(nanocalc_complex_format().write(d));
    // Four header lines, then 150 to 1100 nm in 1 nm steps: 951 rows, 955 lines. The second line
    // gives n and k at 633 nm; the third gives the range the data covers.
    ASSERT_EQ(lines.size(), 955);
    EXPECT_EQ(lines[0], QStringLiteral("silver_film"));
    EXPECT_EQ(lines[1], QStringLiteral("633,2.0000,0.5000"));
    EXPECT_EQ(lines[2], QStringLiteral("300,700"));
    EXPECT_EQ(lines[3], QStringLiteral("0,0,0,0,0,0"));
    EXPECT_EQ(lines[4], QStringLiteral("150,2.0000,0.5000"));
    EXPECT_EQ(lines[954], QStringLiteral("1100,2.0000,0.5000"));

    // No data inside 150 to 1100 nm.
    set_field(d, 2000, 3000, {1, 1}, {0, 0});
    // The range line then reads 1101,149, its start after its end.
    EXPECT_EQ(lines_of(nanocalc_complex_format().write(d))[2], QStringLiteral("1101,149"));

    nv_dielectric_function back(QStringLiteral("b"));
    set_field(d, 300, 700, std::vector<float>(41, 3.75f), std::vector<float>(41, 2.0f));
    // The rows hold n and k, and reading back turns them into ε again: 2² − 0.5² = 3.75 and
    // 2·2·0.5 = 2, over 150 to 1100 nm.
    EXPECT_EQ(read(back, nanocalc_complex_format(), nanocalc_complex_format().write(d)), import_result::ok);
    // Comma rows: x, "n,k" is split at the first comma, so the rows read as in the file.
    EXPECT_EQ(back.x_min, 150.0f);
    EXPECT_EQ(back.x_max, 1100.0f);
    EXPECT_NEAR(back.real_part[0], 3.75f, 1e-5f);
    EXPECT_NEAR(back.imaginary_part[0], 2.0f, 1e-5f);
}

TEST_F(OpticsFormatsTest, DdscatAndEpsTables)
{
    nv_generic_complex_field f(QStringLiteral("gold"));
    set_field(f, 1, 2, {1.5f, -2}, {0.25f, 3});
    f.spectral_unit = basics::unit_ev;
    f.x_decimals = 2;
    f.real_decimals = 3;
    f.imaginary_decimals = 1;
    f.imaginary_columnsize = 6;
    // x is written with 2 decimals and the real part with 3; the imaginary part is 6 wide with 1
    // decimal, where 0.25 comes out as 0.3.
    const QStringList ddscat = lines_of(ddscat_format().write(f));
    EXPECT_EQ(ddscat, (QStringList{"gold", "1 0 0 2 3", "eV eps_real  eps_imag", "        1.00        1.500    0.3 ",
                                   "        2.00       -2.000    3.0 "}));
    // The eps table is the DDSCAT output without its first two lines.
    EXPECT_EQ(lines_of(eps_table_format().write(f)), ddscat.mid(2));
}

TEST_F(OpticsFormatsTest, FixedPointBinary)
{
    nv_generic_complex_field f(QStringLiteral("b"));
    std::vector<float> re(10, 1.5f);
    // Values are scaled by 65536 and rounded to 32-bit integers: 1.5 → 98304, −1 → −65536,
    // 2.5/65536 → a tie of 2.5 that goes to 2, and 1e20 is clamped to 2147483647.
    re[1] = 2.5f / 65536;  // a tie: to the even 2
    re[2] = -1.0f;
    re[3] = 1e20f;
    set_field(f, 400, 800, re, std::vector<float>(10, 0.5f));
    const QByteArray b = real_binary_format().write(f);
    // 544 bytes before the values plus ten 4-byte values make 584.
    ASSERT_EQ(b.size(), 584);
    auto i32 = [&](int at) {
        std::int32_t v = 0;
        std::memcpy(&v, b.constData() + at, 4);
        return v;
    };
    EXPECT_EQ(b.left(4), QByteArray("\x00\x4B\x00\x10", 4));
    EXPECT_EQ(i32(4), 10);
    double x = 0;
    std::memcpy(&x, b.constData() + 16, 8);
    // x_max is stored as a double at offset 16.
    EXPECT_EQ(x, 800.0);
    EXPECT_EQ(i32(24), 1);
    EXPECT_EQ(b.mid(28, 516), QByteArray(516, '\0'));
    EXPECT_EQ(i32(544), 98304);
    EXPECT_EQ(i32(548), 2);
    EXPECT_EQ(i32(552), -65536);
    EXPECT_EQ(i32(556), 2147483647);
    // The imaginary file holds 0.5 scaled by 65536 in the same way.
    EXPECT_EQ(imaginary_binary_format().write(f).mid(544, 4), QByteArray("\x00\x80\x00\x00", 4));
}

TEST_F(OpticsFormatsTest, ExportsThroughFilesAndDfRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    nv_dielectric_function d(QStringLiteral("d"));
    set_field(d, 400, 800, {1, 2, 3}, {4, 5, 6});
    const QString std_file = dir.filePath(QStringLiteral("a.std"));
    // The scripted services are told to expect the export's dialog by name before the export asks
    // for it.
    services.expect_dialog({}, QStringLiteral("Tcomp_field_export_dialog"));
    ASSERT_TRUE(d.export_standard_file(std_file));
    nv_dielectric_function e(QStringLiteral("e"));
    EXPECT_EQ(e.import_standard_file(std_file), import_result::ok);
    EXPECT_EQ(e.real_part, d.real_part);
    // A missing file is reported as unreadable, with a message ending in the file name.
    EXPECT_EQ(e.import_standard_file(dir.filePath(QStringLiteral("missing.std"))), import_result::unreadable);
    EXPECT_TRUE(services.messages.last().endsWith(QStringLiteral("missing.std")));

    // The .df written by export_to reads back with the same values and range.
    ASSERT_TRUE(dielectric_function_file_format().export_to(d, dir.filePath(QStringLiteral("a.df")), false));
    QFile df(dir.filePath(QStringLiteral("a.df")));
    ASSERT_TRUE(df.open(QIODevice::ReadOnly));
    nv_dielectric_function g(QStringLiteral("g"));
    EXPECT_EQ(read(g, dielectric_function_file_format(), df.readAll()), import_result::ok);
    EXPECT_EQ(g.real_part, d.real_part);
    EXPECT_EQ(g.imaginary_part, d.imaginary_part);
    EXPECT_EQ(g.x_max, 800.0f);
    // A *.df is no *.idf.
    EXPECT_EQ(read(g, idf_file_format(), objects::configuration_bytes(d)), import_result::unreadable);
}
