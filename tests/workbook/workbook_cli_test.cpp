// tracto-cli workbook and workbook-split, end to end on the built program.
#include "cli_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test_support::run_result;

// Every test starts from t.txt: tab-separated with CRLF line ends, a header row, then two data
// rows.
class WorkbookCli : public test_support::cli_test {
protected:
    void SetUp() override
    {
        cli_test::SetUp();
        // A header row, then x and two y columns; one y is a formula.
        write("t.txt", "x\ty\tz\r\n1\t10\t0.5\r\n2\t=A3*20\t0.25\r\n");
    }
};

// The same table with the formula replaced by its value: A3 is the x of the second data row, 2, so
// =A3*20 gives 40.
const QByteArray calculated = "x\ty\tz\r\n1\t10\t0.5\r\n2\t40\t0.25\r\n";

}  // namespace

TEST_F(WorkbookCli, ConvertsThroughEveryWrittenKindAndCalculatesFormulas)
{
    // Each middle form is written from the text and then read back to text. Both must calculate
    // the formula, because only its value 40 matches `calculated`.
    for (const char* middle : {"m.xlsx", "m.bin"}) {
        run_result r = run({"workbook", "t.txt", middle});
        ASSERT_EQ(r.exit_code, 0) << middle << ": " << r.err.toStdString();
        r = run({"workbook", middle, "back.txt"});
        ASSERT_EQ(r.exit_code, 0) << middle << ": " << r.err.toStdString();
        EXPECT_EQ(read("back.txt"), calculated) << middle;
    }
}

TEST_F(WorkbookCli, SplitWritesOneFilePerColumnNamedByItsNumber)
{
    run_result r = run({"workbook", "t.txt", "t.xlsx"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // --cell 2,1 points at the first data row's x. Each later column becomes one file, named from
    // the prefix plus the column's number (spec1 for y, spec2 for z), holding x and that column as
    // comma-separated CRLF lines without the header.
    r = run({"workbook-split", "t.xlsx", ".", "spec", "--cell", "2,1", "--sheet", "SHEET1"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(read("spec1.csv"), QByteArray("1,10\r\n2,40\r\n"));
    EXPECT_EQ(read("spec2.csv"), QByteArray("1,0.5\r\n2,0.25\r\n"));
    // The program lists the files it wrote on standard output; the check looks for the last one.
    EXPECT_TRUE(r.out.contains(QStringLiteral("spec2.csv"))) << r.out.toStdString();
}

TEST_F(WorkbookCli, UsageErrorsAndFailures)
{
    // It opens like a zip archive but holds none, so the reader must report a broken container
    // instead of failing silently.
    write("broken.xlsx", "PK\x03\x04 not really a zip");
    struct case_t {
        QStringList arguments;
        int exit_code;
        const char* says;
    } cases[] = {
        {{"workbook", "t.txt"}, 2, "INPUT and OUTPUT are needed"},
        {{"workbook", "t.csv", "o.xlsx"}, 2, "INPUT must end in"},
        {{"workbook", "t.txt", "o.ods"}, 2, "OUTPUT must end in"},
        {{"workbook", "missing.xlsx", "o.txt"}, 1, "missing.xlsx"},
        {{"workbook", "broken.xlsx", "o.txt"}, 1, "not a complete zip container"},
        {{"workbook-split", "t.txt", ".", "s"}, 2, "--cell R,C is needed"},
        {{"workbook-split", "t.txt", ".", "s", "--cell", "0,1"}, 2, "--cell needs"},
        {{"workbook-split", "t.txt", ".", "s", "--cell", "2,1", "--sheet", "Other"}, 1, "no sheet named"},
        {{"workbook-split", "t.txt", ".", "s", "--cell", "2,3"}, 1, "no y column"},
        {{"workbook-split", "t.txt", "nowhere", "s", "--cell", "2,1"}, 1, "does not exist"},
    };
    // Exit code 2 marks usage errors such as missing or malformed arguments, and 1 marks failures
    // on the files themselves. "0,1" is refused as usage because row 0 lies outside the sheet, and
    // "2,3" fails because column 3 is the last, which leaves no y.
    for (const case_t& c : cases) {
        const run_result r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.arguments.join(' ').toStdString() << ": "
                                                           << r.err.toStdString();
        if (c.exit_code == 1) {
            EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.arguments.join(' ').toStdString();
        }
    }
    // The failed conversions into o.txt must leave no partial output behind.
    EXPECT_FALSE(QFile::exists(path("o.txt")));
    for (const char* name : {"workbook", "workbook-split"}) {
        const run_result r = run({name, "--help"});
        EXPECT_EQ(r.exit_code, 0) << name;
        // --help succeeds and prints the usage line for that command on standard output.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: tracto-cli ") + QLatin1String(name))) << name;
    }
}
