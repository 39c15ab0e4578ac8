// The spectrum's standard and column formats, the clipboard text and the import
// dispatch, on small files written by the tests.
#include "hostile_numbers.h"
#include "basics/text_file.h"
#include "platform/platform.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/io_paras_dialog_model.h"
#include "spectra/nv_generic_y_field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

class clipboard_platform : public platform::platform_services {
public:
    QString clipboard_text() const override { return text; }
    void set_clipboard_text(const QString& t) override { text = t; }
    QString text;
};

// Each test gets its own temporary directory and scripted UI services. TearDown fails the test if
// a queued dialog or input was never consumed, or if any call arrived that was not queued.
class Formats : public testing::Test {
protected:
    // Every path below lives in `dir`, so a directory that failed to be created would make all
    // writes meaningless.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        EXPECT_TRUE(services.steps.empty());
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }

    // Writes `content` under `name` in the temporary directory and returns the path. A failed open
    // is only an expectation, so the path is still returned and the import under test then sees a
    // missing or empty file.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // A file that cannot be opened reads as an empty array, so a missing export compares unequal
    // to any expected text instead of aborting.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Answers an export format dialog with these texts (empty: leave as filled).
    void answer_formats(bool ok, QStringList texts)
    {
        // The two-format model's edits are taken in the order x width, x decimals, y width, y
        // decimals, and the one-format model's as width, decimals. A shorter `texts` leaves the
        // remaining edits as the dialog filled them.
        services.expect_dialog([ok, texts](ui::modal_dialog_model& m) {
            if (auto* two = dynamic_cast<spectra::Tio_paras_2_model*>(&m)) {
                QString* edits[] = {&two->x_columnsize, &two->x_decimals, &two->columnsize, &two->decimals};
                for (int i = 0; i < texts.size(); ++i)
                    *edits[i] = texts[i];
            } else if (auto* one = dynamic_cast<spectra::Tio_paras_1_model*>(&m)) {
                QString* edits[] = {&one->columnsize, &one->decimals};
                for (int i = 0; i < texts.size(); ++i)
                    *edits[i] = texts[i];
            }
            // The returned flag is the dialog's answer: false acts as a cancel.
            return ok;
        });
    }
    // Lays a grid of `n` points from `from` to `to` and fills value i with i*1.5-2. For n=7 that
    // is -2, -0.5, 1, 2.5, 4, 5.5, 7.
    static void ramp(nv_generic_y_field& f, int n, float from, float to)
    {
        f.set_grid(n, 0, from, to);
        for (int i = 0; i < n; ++i)
            f.values[std::size_t(i)] = float(i) * 1.5f - 2.0f;
    }

    // Member order matters: `scope` is built after `services` and destroyed before it, so the
    // installed services never outlive the object they point to.
    QTemporaryDir dir;
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

}  // namespace

// ---- standard format ---------------------------------------------------------------

TEST_F(Formats, StandardRoundTrip)
{
    nv_generic_y_field out(QStringLiteral("out"));
    // Seven points over 1000..2500, with values -2, -0.5, 1, 2.5, 4, 5.5, 7 before the next line
    // overwrites index 3.
    ramp(out, 7, 1000, 2500);
    out.values[3] = -0.00001f;  // keeps its minus sign at 3 decimals
    out.comment = QStringLiteral("measured \u00B5 sample");
    // Width 12 and 3 decimals for the y values; the asserts below confirm both are stored on the
    // field.
    answer_formats(true, {"12", "3"});
    const QString path = dir.filePath("a.std");
    ASSERT_TRUE(out.export_standard_file(path));
    EXPECT_EQ(out.y_export_width, 12);
    EXPECT_EQ(out.y_export_decimals, 3);
    const QStringList lines = basics::split_text_lines(read(path));
    // Four header lines (x-min, x-max, "points columns", comment) plus seven values make 11.
    // lines[4] is value 0 (-2) and lines[7] is value 3.
    ASSERT_EQ(lines.size(), 11);
    // The x bounds use a fixed scientific layout: a sign position, 14 decimals and a four-digit
    // exponent.
    EXPECT_EQ(lines[0], QStringLiteral(" 1.00000000000000E+0003"));
    EXPECT_EQ(lines[1], QStringLiteral(" 2.50000000000000E+0003"));
    EXPECT_EQ(lines[2], QStringLiteral("7 1"));
    EXPECT_EQ(lines[4], QStringLiteral("      -2.000"));
    EXPECT_EQ(lines[7], QStringLiteral("      -0.000"));
    EXPECT_TRUE(read(path).endsWith("\r\n"));

    nv_generic_y_field in(QStringLiteral("in"));
    in.spectral_unit = 3;
    ASSERT_EQ(in.import_standard_file(path), import_result::ok);
    EXPECT_EQ(in.x_min, 1000.0f);
    EXPECT_EQ(in.x_max, 2500.0f);
    EXPECT_EQ(in.number_of_points, 7);
    EXPECT_EQ(in.comment, out.comment);
    EXPECT_EQ(in.spectral_unit, 3);  // the format carries no unit
    // A successful import marks the field as changed.
    EXPECT_EQ(in.changed, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(in.values[std::size_t(i)], out.values[std::size_t(i)], 0.0005) << i;
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(Formats, StandardTableFormWithColumns)
{
    // x-min = x-max: each line holds x and then the columns.
    const QString path = write("t.std", "0\r\n0\r\n3 2\r\ntable\r\n400 1 2\r\n500 3 4\r\n600 5 6\r\n");
    nv_generic_y_field f(QStringLiteral("f"));
    // The header declares 2 data columns, so the import asks which one to read; answering "2"
    // gives the second number after x: 2, 4, 6.
    services.expect_input(QStringLiteral("2"));
    ASSERT_EQ(f.import_standard_file(path), import_result::ok);
    // The question is logged once, since the first answer was valid.
    ASSERT_EQ(services.log.size(), 1);
    EXPECT_TRUE(services.log[0].contains(QStringLiteral("The file has 2 data columns. Read from column ")));
    EXPECT_EQ(f.number_of_points, 3);
    EXPECT_EQ(f.x_min, 400.0f);
    EXPECT_EQ(f.x_max, 600.0f);
    EXPECT_EQ(f.values, (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(f.comment, QStringLiteral("table"));

    // The plain import only reverses; the column import sorts.
    const QString unordered = write("u.std", "0\n0\n4 1\n\n1 10\n3 30\n2 20\n4 40\n");
    nv_generic_y_field plain(QStringLiteral("p")), sorted(QStringLiteral("s"));
    // Sorting the four (x, y) pairs by x gives 10, 20, 30, 40 over the grid 1..4.
    ASSERT_EQ(sorted.import_standard_file_column(unordered, 1), import_result::ok);
    EXPECT_EQ(sorted.values, (std::vector<float>{10, 20, 30, 40}));
    ASSERT_EQ(plain.import_standard_file(unordered), import_result::ok);
    // The plain import reports a zero data interval once, yet still returns ok with four points.
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Problem with xy-import: data interval is zero!")});
    EXPECT_EQ(plain.number_of_points, 4);
    // Interpolated in file order over 1 .. 4, each grid point between the pairs found first.
    EXPECT_EQ(plain.values, (std::vector<float>{10, 20, 30, 40}));
}

TEST_F(Formats, StandardColumnQuestionAndEquidistantColumns)
{
    // x-min 100 differs from x-max 200, so the lines hold only columns and no x. The trailing
    // "extra" on the header and the fourth number on the last line are ignored.
    const QString path = write("c.std", "100\n200\n3 3 extra\nthree columns\n1 2 3\n4 5 6\n7 8 9 10\n");
    nv_generic_y_field f(QStringLiteral("f"));
    services.expect_input(QStringLiteral("4"));   // out of range: asked again
    services.expect_input(QStringLiteral("x"));
    services.expect_input(std::nullopt);          // cancelled: the preset (3 columns -> 3)
    ASSERT_EQ(f.import_standard_file(path), import_result::ok);
    // Three log entries, one for each time the column was asked: the two rejected answers and the
    // cancel.
    EXPECT_EQ(services.log.size(), 3);
    EXPECT_TRUE(services.log[0].contains(QStringLiteral("The file has 3 data columns. Read from column:")));
    EXPECT_EQ(f.values, (std::vector<float>{3, 6, 9}));
    // With the column given, nothing is asked. Column 2 yields the middle numbers 2, 5, 8.
    ASSERT_EQ(f.import_standard_file_column(path, 2), import_result::ok);
    EXPECT_EQ(f.values, (std::vector<float>{2, 5, 8}));
}

TEST_F(Formats, StandardFailures)
{
    // Each case pairs a broken file with the single message it must produce and the point count
    // and comment left behind. A freshly built field starts with 20 points.
    struct case_t {
        const char* name;
        QByteArray content;
        const char* message;
        int points;          // afterwards
        const char* comment;
    } cases[] = {
        {"one point", "1\n2\n1 1\nc\n5\n", "Number of data points incorrect !", 20, "before"},
        {"more points than lines", "1\n2\n2000000000 1\nc\n5\n6\n", "Number of data points incorrect !", 20, "before"},
        {"bad header", "one\n2\n3 1\nc\n1\n2\n3\n", "Input operation failed !", 20,
         "!!!  Warning: bad data due to read error !!!"},
        {"bad value", "1\n2\n3 1\nc\n1\nx\n3\n", "Input operation failed !", 3,
         "!!!  Warning: bad data due to read error !!!"},
        {"too few values on the lines", "1\n2\n3 2\nc\n1 1\n2 2\n3\n", "Input operation failed !", 3,
         "!!!  Warning: bad data due to read error !!!"},
    };
    for (const case_t& c : cases) {
        services.messages.clear();
        nv_generic_y_field f(QStringLiteral("f"));
        f.comment = QStringLiteral("before");
        f.values[0] = 42;
        const QString path = write(QStringLiteral("bad.std"), c.content);
        // Only this case declares two columns, so only it asks for one. Queuing the answer for any
        // other case would leave it unused and fail TearDown.
        if (QByteArray(c.name) == "too few values on the lines")
            services.expect_input(QStringLiteral("2"));
        // In the first two cases the count is rejected before any value is read: points stay 20
        // and the comment stays "before". The other three cases replace the comment with the
        // read-error warning. In the last two the point count of 3 was already taken from the
        // header.
        EXPECT_EQ(f.import_standard_file(path), import_result::problem) << c.name;
        EXPECT_EQ(services.messages, QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(f.number_of_points, c.points) << c.name;
        EXPECT_EQ(f.comment, QString::fromLatin1(c.comment)) << c.name;
        if (QByteArray(c.name) == "bad value") {
            EXPECT_EQ(f.values[0], 1.0f);  // what was read stays
        }
    }
    nv_generic_y_field f(QStringLiteral("f"));
    // A file that does not exist is reported as unreadable rather than as a problem.
    EXPECT_EQ(f.import_standard_file(dir.filePath("missing.std")), import_result::unreadable);
}

// ---- xy tables ---------------------------------------------------------------------

TEST_F(Formats, XyImportRefinesTheGrid)
{
    // Each xy file is checked for the grid it produces. The values are compared only where the
    // case lists them.
    struct case_t {
        const char* name;
        QByteArray content;
        int points;
        float x_min, x_max;
        std::vector<float> values;  // empty: not checked
    } cases[] = {
        {"step 1 and 2", "1 10\r\n2 20\r\n4 40\r\n", 4, 1, 4, {10, 20, 30, 40}},
        {"descending", "4 40\n2 20\n1 10\n", 4, 1, 4, {10, 20, 30, 40}},
        {"unordered, decimal commas", "2,0;20\n1,0;10\nheader line\n4,0;40\n", 4, 1, 4, {10, 20, 30, 40}},
        {"cap", "0.0 0\n0.001 1\n1000 2\n", 10000, 0, 1000, {}},
    };
    // In the first three cases the smallest x step of 1 over the span 1..4 gives 4 points, and the
    // missing x=3 is interpolated to 30. The cap case would need a step of 0.001 over 0..1000, but
    // it stops at 10000 points.
    for (const case_t& c : cases) {
        nv_generic_y_field f(QStringLiteral("f"));
        // The xy format carries no unit, so the preset 4 must survive every case.
        f.spectral_unit = 4;
        ASSERT_EQ(f.import_xy_file(write(QStringLiteral("a.xy"), c.content)), import_result::ok) << c.name;
        EXPECT_EQ(f.number_of_points, c.points) << c.name;
        // The value vector is resized to match the point count.
        EXPECT_EQ(int(f.values.size()), c.points) << c.name;
        EXPECT_EQ(f.x_min, c.x_min) << c.name;
        EXPECT_EQ(f.x_max, c.x_max) << c.name;
        EXPECT_EQ(f.spectral_unit, 4) << c.name;
        if (!c.values.empty()) {
            EXPECT_EQ(f.values, c.values) << c.name;
        }
    }
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(Formats, XyImportProblems)
{
    nv_generic_y_field f(QStringLiteral("f"));
    // Only two lines form pairs ("no pair" is skipped), which is too few. The message joins the
    // warning, "\n\r" and the file path, and the field keeps its 20 points.
    const QString two = write("two.xy", "1.0 1\n2.0 2\nno pair\n");
    EXPECT_EQ(f.import_xy_file(two), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Warning: not enough data points!\n\r") + two});
    EXPECT_EQ(f.number_of_points, 20);

    services.messages.clear();
    // Three identical x values still import as ok, with 3 points spanning 5..5 and a zero-interval
    // message.
    ASSERT_EQ(f.import_xy_file(write("same.xy", "5.0 1\n5.0 2\n5.0 3\n")), import_result::ok);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Problem with xy-import: data interval is zero!")});
    EXPECT_EQ(f.number_of_points, 3);
    EXPECT_EQ(f.x_min, 5.0f);
    EXPECT_EQ(f.x_max, 5.0f);
    EXPECT_EQ(f.values, (std::vector<float>{1, 1, 1}));  // the first value, never a division by zero
    // As with the standard format, a missing file is unreadable with no result read.
    EXPECT_EQ(f.import_xy_file(dir.filePath("missing.xy")), import_result::unreadable);
}

TEST_F(Formats, XyRoundTripAndExportLayout)
{
    nv_generic_y_field out(QStringLiteral("out"));
    // Five points over 400..800 with values -2, -0.5, 1, 2.5, 4; the next line turns index 2 into
    // -0.01, which prints as "-0.0" at one decimal.
    ramp(out, 5, 400, 800);
    out.values[2] = -0.01f;
    // The two-format dialog gets x width 8, x decimals 1, y width 9, y decimals 1. That is why
    // each line below is an 8-wide x, a 9-wide y and CRLF.
    answer_formats(true, {"8", "1", "9", "1"});
    const QString path = dir.filePath("out.xy");
    ASSERT_TRUE(out.export_xy_file(path));
    EXPECT_EQ(read(path), QByteArray("   400.0     -2.0\r\n   500.0     -0.5\r\n   600.0     -0.0\r\n"
                                     "   700.0      2.5\r\n   800.0      4.0\r\n"));

    nv_generic_y_field in(QStringLiteral("in"));
    ASSERT_EQ(in.import_xy_file(path), import_result::ok);
    EXPECT_EQ(in.number_of_points, 5);
    EXPECT_EQ(in.x_min, 400.0f);
    EXPECT_EQ(in.x_max, 800.0f);
    // The value written as "-0.0" reads back as a zero. EXPECT_EQ on floats treats -0.0f and 0 as
    // equal, so only the magnitude is checked.
    EXPECT_EQ(in.values, (std::vector<float>{-2, -0.5f, -0.0f, 2.5f, 4}));

    // One point: its x is x_min, nothing divided by zero.
    nv_generic_y_field one(QStringLiteral("one"));
    one.set_grid(1, 0, 300, 300);
    one.values[0] = 1;
    // The silent export shows no dialog and uses the stored formats. Here that gives two
    // ten-character fields with five decimals.
    ASSERT_TRUE(one.export_xy_file_silent(path));
    EXPECT_EQ(read(path), QByteArray(" 300.00000   1.00000\r\n"));
}

TEST_F(Formats, ExportDialogsCancelAndFailures)
{
    nv_generic_y_field f(QStringLiteral("f"));
    const QString path = write("keep.std", "previous");
    // A cancelled dialog refuses the export, shows the warning, and leaves the existing file
    // untouched.
    answer_formats(false, {});
    EXPECT_FALSE(f.export_standard_file(path));
    answer_formats(true, {"12", "two"});  // the width is stored, the export refused
    EXPECT_FALSE(f.export_standard_file(path));
    // The decimals keep the field's prior value of 5, because "two" is not a number.
    EXPECT_EQ(f.y_export_width, 12);
    EXPECT_EQ(f.y_export_decimals, 5);
    answer_formats(true, {"7", "99999"});  // beyond the 16-bit format
    EXPECT_FALSE(f.export_xy_file(path));
    EXPECT_EQ(f.x_export_width, 7);
    EXPECT_EQ(f.x_export_decimals, 5);
    // Each of the three refusals shows the warning exactly once.
    EXPECT_EQ(services.messages, QStringList(3, QStringLiteral("Warning: no output to file!")));
    EXPECT_EQ(read(path), QByteArray("previous"));

    // A target that cannot be replaced keeps what it was.
    services.messages.clear();
    const QString folder = dir.filePath("folder.std");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.std"));
    // A file inside the folder makes the directory non-empty, so it cannot be replaced by an
    // exported file.
    ASSERT_TRUE(QFile(folder + "/inside").open(QIODevice::WriteOnly));
    EXPECT_FALSE(f.export_standard_file_silent(folder));
    EXPECT_FALSE(f.export_xy_file_silent(folder));
    EXPECT_FALSE(f.export_spc(folder));
    // A target inside folders that do not exist fails in the same way as the non-empty directory.
    EXPECT_FALSE(f.export_perkin_elmer(dir.filePath("no/such/folder/x.sp")));
    // Four failed exports produce four messages, one each.
    EXPECT_EQ(services.messages, QStringList(4, QStringLiteral("Error - file not exported!")));
    EXPECT_TRUE(QFileInfo(folder + "/inside").exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.std"});  // no leftovers
}

TEST_F(Formats, ColumnMemoWindowAndKeywordImports)
{
    nv_generic_y_field f(QStringLiteral("f"));
    // Column tables: y from the chosen field; a line without separator is reported in
    // both passes.
    const QString table = write("cols.txt", "title\n1,10,100\n2,20,200\n\n3,30,300\n4,40\n");
    // With column 2, the third comma field is read, giving 100, 200, 300. "title" and the blank
    // line give no pair, and "4,40" lacks that field, so it is dropped without a message.
    ASSERT_EQ(f.import_xy_file_columns(table, 2), import_result::ok);
    EXPECT_EQ(f.values, (std::vector<float>{100, 200, 300}));
    EXPECT_EQ(services.messages, QStringList(2, QStringLiteral("No separator between the x- and y-values has been identified!")));
    services.messages.clear();
    // No line has a field for column 3, so fewer than two pairs remain. That gives one separator
    // message and then the "not enough data points" warning.
    EXPECT_EQ(f.import_xy_file_columns(table, 3), import_result::problem);
    EXPECT_EQ(services.messages.last(), QStringLiteral("Warning: not enough data points!"));
    EXPECT_EQ(services.messages.size(), 2);

    services.messages.clear();
    // Tab, comma-space and space all separate x from y, and the pairs come out sorted by x as 10,
    // 20, 30. Only "oops" is named in the two messages, so "x" passes without a report.
    ASSERT_EQ(f.import_xy_memo({"3 30", "1\t10", "2, 20", "x", "oops"}), import_result::ok);
    EXPECT_EQ(f.values, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(services.messages,
              QStringList(2, QStringLiteral("No separator between the x- and y-values has been identified!\n\r"
                                            "The line that caused the error is this: oops")));

    services.messages.clear();
    // The braced header and the blank line are skipped. The x values 0.5..1.0 become 500..1000 and
    // the spectral unit is set to 1. Column 3 picks the last number on each line.
    const QString window = write("w.txt", "{ Window 6 }\n\n0.5 0.9 0.1 0.2\n0.75 0.8 0.2 0.3\n1.0 0.7 0.3 0.4\n");
    f.spectral_unit = 0;
    ASSERT_EQ(f.import_window_text_file(window, 3), import_result::ok);
    EXPECT_EQ(f.spectral_unit, 1);
    EXPECT_EQ(f.x_min, 500.0f);
    EXPECT_EQ(f.x_max, 1000.0f);
    EXPECT_EQ(f.values, (std::vector<float>{0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(services.messages.isEmpty());

    // Keyword tables: the keyword counts from the 30th line on; data start two lines below.
    QByteArray csv;
    for (int i = 0; i < 29; ++i)
        csv += i == 3 ? "DATA\r\n" : "meta,1\r\n";
    // The header row "x,a,b,c,d" is not data. "n/a" reads as 0, and the blank line ends the table,
    // so the row with x=9 is never reached and x_max is 3.
    csv += "data\r\nx,a,b,c,d\r\n1,0,0,0,11\r\n2,0,0,0,22\r\n3,0,0,0,n/a\r\n\r\n9,9,9,9,99\r\n";
    const QString keyword = write("k.csv", csv);
    f.spectral_unit = 0;
    // Column 1 reads the fifth comma field here (11, 22, n/a). The spectral unit is left as it
    // was.
    ASSERT_EQ(f.import_keyword_csv(keyword, QStringLiteral("Data"), 1), import_result::ok);
    EXPECT_EQ(f.values, (std::vector<float>{11, 22, 0}));
    EXPECT_EQ(f.x_max, 3.0f);
    EXPECT_EQ(f.spectral_unit, 0);
    // A keyword that never appears fails with a problem result but shows no message.
    EXPECT_EQ(f.import_keyword_csv(keyword, QStringLiteral("absent"), 1), import_result::problem);
    EXPECT_TRUE(services.messages.isEmpty());
}

// ---- clipboard ---------------------------------------------------------------------

TEST_F(Formats, ClipboardText)
{
    clipboard_platform clip;
    // `install` returns the services it replaces, which are put back at the end of the test so
    // later tests see the platform unchanged.
    platform::platform_services* previous = platform::install(&clip);
    nv_generic_y_field out(QStringLiteral("out"));
    // Three points over 1.23456..2.5 with spectral unit 3, which the clipboard text below names
    // "micron".
    out.set_grid(3, 3, 1.23456f, 2.5f);
    out.values = {1.5f, -0.000123456f, 12345.6f};
    out.data_to_clipboard();
    // Each label line is followed by its value. Numbers are written in scientific form with three
    // decimals and a four-digit exponent, so x-min becomes 1.235 and -0.000123456 becomes
    // -1.235E-0004.
    EXPECT_EQ(clip.text, QStringLiteral("VEKTA data\r\nx-min\r\n 1.235E+0000\r\nx-max\r\n 2.500E+0000\r\n"
                                        "Number of points\r\n3\r\nSpectral unit\r\nmicron\r\n"
                                        "Number of data columns\r\n1\r\nData\r\n 1.500E+0000\r\n"
                                        "-1.235E-0004\r\n 1.235E+0004\r\n"));
    nv_generic_y_field in(QStringLiteral("in"));
    in.data_from_clipboard();
    EXPECT_EQ(in.number_of_points, 3);
    // "micron" maps back to unit 3, and the read values carry the clipboard's rounding rather than
    // the originals.
    EXPECT_EQ(in.spectral_unit, 3);
    EXPECT_EQ(in.x_min, 1.235f);
    EXPECT_EQ(in.x_max, 2.5f);
    EXPECT_EQ(in.values, (std::vector<float>{1.5f, -0.0001235f, 12350.0f}));
    EXPECT_EQ(in.plot_parameters.x_axis.unit_text, QStringLiteral("micron"));

    // Every case below is a paste that must leave the field `in` exactly as the successful paste
    // above left it.
    struct case_t {
        const char* name;
        QString text;
        QStringList messages;
    } cases[] = {
        {"not ours", QStringLiteral("vekta data\nx-min\n1\nx-max\n2\nNumber of points\n1\nSpectral unit\nnm\n\n1\nData\n5\n"), {}},
        {"bad x-min", QStringLiteral("VEKTA data\nx-min\n1,5\nx-max\n2\nNumber of points\n1\nSpectral unit\nnm\n\n1\nData\n5\n"),
         {QStringLiteral("Problem reading a number from this string:\n1,5")}},
        {"bad value", QStringLiteral("VEKTA data\nx-min\n1\nx-max\n2\nNumber of points\n2\nSpectral unit\nnm\n\n1\nData\n5\nfive\n"),
         {QStringLiteral("Problem reading a number from this string:\nfive")}},
        {"count beyond the text", QStringLiteral("VEKTA data\nx-min\n1\nx-max\n2\nNumber of points\n999999999\nSpectral unit\nnm\n\n1\nData\n5\n"),
         {QStringLiteral("Problem reading a number from this string:\n")}},
        {"no points", QStringLiteral("VEKTA data\nx-min\n1\nx-max\n2\nNumber of points\n0\nSpectral unit\nnm\n\n1\nData\n"),
         {QStringLiteral("Problem reading a number from this string:\n0")}},
    };
    // Only the "VEKTA data" marker with that exact case is accepted: "not ours" is ignored
    // silently. The other cases show one message quoting the bad text: "1,5", "five", an empty
    // string past the end of the text, or the count 0.
    for (const case_t& c : cases) {
        services.messages.clear();
        clip.text = c.text;
        in.data_from_clipboard();
        EXPECT_EQ(services.messages, c.messages) << c.name;
        EXPECT_EQ(in.number_of_points, 3) << c.name;
        EXPECT_EQ(in.x_min, 1.235f) << c.name;
    }
    // Restores the platform services that were in place before this test.
    platform::install(previous);
}

// ---- dispatch ------------------------------------------------------------------------

TEST_F(Formats, ImportFileDispatch)
{
    // Each line is x followed by three y columns, and the standard file holds the values 1, 2, 3.
    const QString xy = write("d.txt", "0.5 0.1 0.2 0.3\n0.6 0.2 0.3 0.4\n0.7 0.3 0.4 0.5\n");
    const QString std_file = write("d.std", "1\n3\n3 1\n\n1\n2\n3\n");
    struct case_t {
        int index;
        QString file;
        import_result result;
        float first;
    } cases[] = {
        {1, std_file, import_result::ok, 1},     {2, xy, import_result::ok, 0.1f},
        {21, xy, import_result::ok, 0.1f},       {22, xy, import_result::ok, 0.2f},
        {23, xy, import_result::ok, 0.3f},       {0, xy, import_result::unsupported, 0},
        {-1, xy, import_result::unsupported, 0},
        // Beyond the last entry nothing; the last entry ("All spectrum files") reads .txt as xy.
        {spectra::all_files_dialog_index() + 1, xy, import_result::unsupported, 0},
        {spectra::all_files_dialog_index(), xy, import_result::ok, 0.1f},
    };
    // Index 1 reads the standard format and index 2 the xy table. Indices 21 to 23 read the first,
    // second and third y column. Indices 0 and -1 are unsupported, and then the fresh field's
    // first value stays at 0.
    for (const case_t& c : cases) {
        nv_generic_y_field f(QStringLiteral("f"));
        // The third argument is fixed at 0 for every case.
        EXPECT_EQ(f.import_file(c.file, c.index, 0), c.result) << c.index;
        EXPECT_EQ(f.values[0], c.first) << c.index;
    }
    EXPECT_TRUE(services.messages.isEmpty());
}

// ---- hostile numbers -------------------------------------------------------------------

namespace {

using spectra_tests::hostile_numbers;

// The same five pairs in every layout, the third one's y replaced by `y3`.
QByteArray five_pairs(const char* layout, const QByteArray& y3)
{
    // Five lines from one layout, with x = 1..5 and y = 10*x, except the third line's y. For
    // example, "%x %y\r\n" with y3 "abc" gives "1 10\r\n2 20\r\n3 abc\r\n4 40\r\n5 50\r\n".
    QByteArray out;
    for (int i = 1; i <= 5; ++i)
        out += QByteArray(layout).replace("%x", QByteArray::number(i)).replace("%y", i == 3 ? y3 : QByteArray::number(10 * i));
    return out;
}

QByteArray keyword_table(const QByteArray& rows)
{
    // 29 filler lines put "Data" on the 30th line, and the header row follows it, so the rows
    // start two lines below the keyword.
    QByteArray csv;
    for (int i = 0; i < 29; ++i)
        csv += "meta\r\n";
    return csv + "Data\r\nx,a,b,c,d\r\n" + rows;
}

}  // namespace

// One table of hostile numbers through every text reader: each skips the line, refuses
// the pair or shows its message exactly as it does for a text that is no number, and
// what it took in is written back finite and read again unchanged.
TEST_F(Formats, HostileNumbersInEveryTextReader)
{
    clipboard_platform clip;
    platform::platform_services* previous = platform::install(&clip);
    const std::vector<float> pairs_without_third{10, 20, 30, 40, 50};  // 30 interpolated
    // The readers handle an unreadable third y in four ways: the pair is skipped, the value reads
    // as 0, the standard reader fails, or the clipboard shows a message.
    enum class expect { third_skipped, third_zero, read_failed, clipboard_message };
    struct reader {
        const char* name;
        const char* layout;  // one pair; "%x" and "%y" stand for the numbers
        std::function<import_result(nv_generic_y_field&, const QString&)> import;
        expect outcome;
    } readers[] = {
        {"xy", "%x %y\r\n", [](auto& f, auto& p) { return f.import_xy_file(p); }, expect::third_skipped},
        {"xy semicolon", "%x;%y\r\n", [](auto& f, auto& p) { return f.import_xy_file(p); }, expect::third_skipped},
        {"column table", "%x,0,%y\r\n", [](auto& f, auto& p) { return f.import_xy_file_columns(p, 2); },
         expect::third_skipped},
        {"window text", "%x %y 0\r\n", [](auto& f, auto& p) { return f.import_window_text_file(p, 1); },
         expect::third_skipped},
        {"memo", "%x\t%y\n",
         [this](auto& f, auto& p) {
             // The file is split into memo lines on '\n' only, dropping empty entries, so it reads
             // the same pairs as the file readers.
             return f.import_xy_memo(QString::fromLatin1(read(p)).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
         },
         expect::third_skipped},
        {"keyword csv", "%x,0,0,0,%y\r\n",
         [this](auto& f, auto& p) {
             // The five rows are wrapped into a keyword table, written as a separate file and read
             // with the keyword in lower case.
             return f.import_keyword_csv(write("k.csv", keyword_table(read(p))), QStringLiteral("data"), 1);
         },
         expect::third_zero},
        {"standard", "%y\r\n",
         [this](auto& f, auto& p) { return f.import_standard_file(write("s.std", "1\r\n5\r\n5 1\r\nc\r\n" + read(p))); },
         expect::read_failed},
        {"standard table", "%x %y\r\n",
         [this](auto& f, auto& p) { return f.import_standard_file(write("t.std", "0\r\n0\r\n5 1\r\nc\r\n" + read(p))); },
         expect::read_failed},
        {"clipboard", "%y\r\n",
         [&clip, this](auto& f, auto& p) {
             // A complete clipboard text whose data are the five y values. The reader's result is
             // always reported as ok because this case is judged by its message alone.
             clip.text = QStringLiteral("VEKTA data\r\nx-min\r\n1\r\nx-max\r\n5\r\nNumber of points\r\n5\r\nSpectral unit\r\n"
                                        "nm\r\nNumber of data columns\r\n1\r\nData\r\n")
                         + QString::fromLatin1(read(p));
             f.data_from_clipboard();
             return import_result::ok;
         },
         expect::clipboard_message},
    };
    // What a spectrum holds is written by every text export and read back the same.
    auto round_trip = [&](nv_generic_y_field& in, const std::string& name) {
        const QString std_path = dir.filePath("back.std"), xy_path = dir.filePath("back.xy");
        ASSERT_TRUE(in.export_standard_file_silent(std_path)) << name;
        ASSERT_TRUE(in.export_xy_file_silent(xy_path)) << name;
        in.data_to_clipboard();
        for (const QByteArray& text : {read(std_path), read(xy_path), clip.text.toLatin1()}) {
            // No export may print an infinity or NaN, in any letter case.
            EXPECT_FALSE(text.toUpper().contains("INF") || text.toUpper().contains("NAN")) << name << "\n" << text.toStdString();
        }
        nv_generic_y_field from_std(QStringLiteral("s")), from_xy(QStringLiteral("x")), from_clip(QStringLiteral("c"));
        ASSERT_EQ(from_std.import_standard_file(std_path), import_result::ok) << name;
        ASSERT_EQ(from_xy.import_xy_file(xy_path), import_result::ok) << name;
        from_clip.data_from_clipboard();
        for (const nv_generic_y_field* back : {&from_std, &from_xy, &from_clip}) {
            ASSERT_EQ(back->number_of_points, in.number_of_points) << name;
            // Bounds are compared within a relative 1e-3, which matches the three decimals of the
            // clipboard text.
            EXPECT_NEAR(back->x_min, in.x_min, std::fabs(in.x_min) * 1e-3) << name;
            EXPECT_NEAR(back->x_max, in.x_max, std::fabs(in.x_max) * 1e-3) << name;
            for (int i = 0; i < in.number_of_points; ++i) {
                const float v = in.values[std::size_t(i)];
                // The extra 1e-5 lets values of zero, whose relative tolerance is zero, still
                // compare.
                EXPECT_NEAR(back->values[std::size_t(i)], v, std::fabs(v) * 1e-3 + 1e-5) << name << " " << i;
            }
        }
        EXPECT_TRUE(services.messages.isEmpty()) << name;
        services.messages.clear();
    };

    for (const QByteArray& number : hostile_numbers()) {
        for (const reader& r : readers) {
            const std::string name = std::string(r.name) + " with " + number.left(20).toStdString();
            services.messages.clear();
            nv_generic_y_field f(QStringLiteral("f"));
            // The field starts with known values, so the clipboard case can check that nothing was
            // overwritten.
            f.set_grid(5, 1, 1, 5);
            f.values = {1, 2, 3, 4, 5};
            f.comment = QStringLiteral("before");
            const import_result result = r.import(f, write("in.txt", five_pairs(r.layout, number)));
            // Whatever the outcome, no reader may leave a non-finite value or bound behind.
            for (float v : f.values)
                EXPECT_TRUE(std::isfinite(v)) << name;
            EXPECT_TRUE(std::isfinite(f.x_min) && std::isfinite(f.x_max)) << name;
            switch (r.outcome) {
            case expect::third_skipped:
            case expect::third_zero:
                ASSERT_EQ(result, import_result::ok) << name;
                EXPECT_TRUE(services.messages.isEmpty()) << name;
                // Only the keyword reader keeps the third point, reading its value as 0. The
                // others drop the pair and interpolate 30 from its neighbours.
                EXPECT_EQ(f.values, (r.outcome == expect::third_zero ? std::vector<float>{10, 20, 0, 40, 50}
                                                                     : pairs_without_third))
                    << name;
                // Only imports that succeeded are written back out and read again.
                round_trip(f, name);
                break;
            case expect::read_failed:
                EXPECT_EQ(result, import_result::problem) << name;
                EXPECT_EQ(services.messages, QStringList{QStringLiteral("Input operation failed !")}) << name;
                EXPECT_EQ(f.comment, QStringLiteral("!!!  Warning: bad data due to read error !!!")) << name;
                break;
            case expect::clipboard_message:
                EXPECT_EQ(services.messages,
                          QStringList{QStringLiteral("Problem reading a number from this string:\n") + QString::fromLatin1(number)})
                    << name;
                // A refused paste changes none of the values.
                EXPECT_EQ(f.values, (std::vector<float>{1, 2, 3, 4, 5})) << name;
                break;
            }
        }
    }

    // As x, and where only the float conversion overflows: the window text's micrometres
    // times 1000, the standard header, the clipboard's x-min.
    services.messages.clear();
    // An x of 1e39 or "inf" makes the xy and column readers drop that pair, giving four points
    // over 1..4 with 30 interpolated. As the standard header's x-min, the same text makes the
    // import fail.
    for (const QByteArray& x : {QByteArray("1e39"), QByteArray("inf")}) {
        nv_generic_y_field f(QStringLiteral("f"));
        ASSERT_EQ(f.import_xy_file(write("x.xy", "1 10\r\n2 20\r\n" + x + " 30\r\n4 40\r\n")), import_result::ok);
        EXPECT_EQ(f.values, (std::vector<float>{10, 20, 30, 40}));
        ASSERT_EQ(f.import_xy_file_columns(write("x.txt", "1,10\r\n2,20\r\n" + x + ",30\r\n4,40\r\n"), 1), import_result::ok);
        EXPECT_EQ(f.values, (std::vector<float>{10, 20, 30, 40}));
        EXPECT_EQ(f.import_standard_file(write("h.std", x + "\r\n5\r\n3 1\r\nc\r\n1\r\n2\r\n3\r\n")), import_result::problem);
    }
    nv_generic_y_field w(QStringLiteral("w"));
    // 1e36 micrometres times 1000 overflows a float, so the pair is dropped and x_max is 4 times
    // 1000.
    ASSERT_EQ(w.import_window_text_file(write("w.txt", "1 10\r\n2 20\r\n1e36 30\r\n4 40\r\n"), 1), import_result::ok);
    EXPECT_EQ(w.x_max, 4000.0f);
    // These are the two messages since the clear before the loop.
    EXPECT_EQ(services.messages, QStringList(2, QStringLiteral("Input operation failed !")));
    services.messages.clear();
    clip.text = QStringLiteral("VEKTA data\nx-min\n1e39\nx-max\n5\nNumber of points\n1\nSpectral unit\nnm\n\n1\nData\n5\n");
    // An x-min of 1e39 is refused with its message, and `w` keeps the grid it read from the window
    // file.
    w.data_from_clipboard();
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Problem reading a number from this string:\n1e39")});
    EXPECT_EQ(w.x_max, 4000.0f);
    services.messages.clear();

    // Finite numbers at the float's limits come in and go out readable.
    nv_generic_y_field limits(QStringLiteral("limits"));
    // The largest finite float as x-min, as y and as a negative y must import without being turned
    // into infinity.
    ASSERT_EQ(limits.import_xy_file(write("l.xy", "-3.4028235e38 3.4028235e38\r\n0 -3.4028235e38\r\n"
                                                  "3.4028235e38 1e30\r\n")),
              import_result::ok);
    ASSERT_EQ(limits.number_of_points, 3);
    round_trip(limits, "limits");
    // The values include the smallest negative subnormal, -1e-45, which must also survive every
    // text export and import.
    for (float v : {3.4028235e38f, -3.4e38f, 1e30f, -1e-45f}) {
        limits.values.assign(3, v);
        round_trip(limits, "value " + std::to_string(v));
    }
    // Restores the previous platform services, as the clipboard test does.
    platform::install(previous);
}
