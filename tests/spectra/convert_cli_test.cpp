// tracto-cli convert and plot, end to end on the built program.
#include "basics/generation.h"
#include "graphics/plot_parameters.h"
#include "objects/configuration.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/nv_y_field.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include "cli_test.h"

#include <gtest/gtest.h>

namespace {

using test_support::run_result;

// Every test starts with a.xy, whose rows are out of x order (3, 1, 2, 4) and end in CRLF. The
// first conversion below writes the values in x order, 10 through 40.
class Cli : public test_support::cli_test {
protected:
    void SetUp() override
    {
        cli_test::SetUp();
        write("a.xy", "3.0 30\r\n1.0 10\r\n2.0 20\r\n4.0 40\r\n");
    }
};

}  // namespace

TEST_F(Cli, ConvertsBetweenFormats)
{
    // The window file has a braced title line and then three columns. The expected output shows x
    // multiplied by 1000 (0.5 becomes 500) with the third column as y.
    write("w.dat", "{ window }\n0.5 0.9 0.1\n0.75 0.8 0.2\n1.0 0.7 0.3\n");
    write("c.txt", "x,a,b\n1,5,50\n2,6,60\n3,7,70\n");
    // Thirty filler lines come before the Results line, so the keyword has to be found well below
    // the top of the file; the lower-case --keyword still matches it.
    QByteArray csv;
    for (int i = 0; i < 30; ++i)
        csv += "meta\r\n";
    csv += "Results\r\nx,s,t,u,v\r\n1,0,0,0,11\r\n2,0,0,0,22\r\n3,0,0,0,33\r\n";
    write("k.csv", csv);
    struct case_t {
        const char* name;
        QStringList arguments;
        const char* output;
        QByteArray content;
    } cases[] = {
        {"xy to std", {"a.xy", "b.std", "--y-format", "8,2"}, "b.std",
         " 1.00000000000000E+0000\r\n 4.00000000000000E+0000\r\n4 1\r\n\r\n   10.00\r\n   20.00\r\n   30.00\r\n   40.00\r\n"},
        {"std to xy", {"b.std", "b.xy", "--x-format", "4,1", "--y-format", "6,1"}, "b.xy",
         " 1.0  10.0\r\n 2.0  20.0\r\n 3.0  30.0\r\n 4.0  40.0\r\n"},
        {"window text, reflectance front", {"w.dat", "w.xy", "--from", "window-rf", "--x-format", "6,0", "--y-format", "5,1"},
         "w.xy", "   500  0.1\r\n   750  0.2\r\n  1000  0.3\r\n"},
        {"column table", {"c.txt", "c.xy", "--from", "xy-columns", "--column", "2", "--x-format", "2,0", "--y-format", "4,0"},
         "c.xy", " 1  50\r\n 2  60\r\n 3  70\r\n"},
        {"keyword table", {"k.csv", "k.xy", "--from", "keyword-csv", "--keyword", "results", "--x-format", "2,0", "--y-format", "4,0"},
         "k.xy", " 1  11\r\n 2  22\r\n 3  33\r\n"},
    };
    // The cases run in order and depend on one another: "std to xy" reads the b.std that the first
    // case wrote. Output fields are joined with no separator, so W alone fixes each column.
    for (const case_t& c : cases) {
        const run_result r = run(QStringList{"convert"} + c.arguments);
        EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(read(QString::fromLatin1(c.output)), c.content) << c.name;
    }
    // 97 bytes: two 25-byte bound lines, the 5-byte "4 1" line, a 2-byte empty line and four
    // 10-byte value lines. This proves nothing follows the last value.
    EXPECT_EQ(read("b.std").size(), 97);

    // Binary outputs by extension.
    ASSERT_EQ(run({"convert", "a.xy", "a.spc"}).exit_code, 0);
    // A 544-byte header and one int32 per point, the same layout the binary export test checks
    // field by field.
    EXPECT_EQ(read("a.spc").size(), 544 + 4 * 4);
    EXPECT_EQ(read("a.spc")[1], char(0x4B));
    ASSERT_EQ(run({"convert", "a.xy", "a.sp"}).exit_code, 0);
    EXPECT_EQ(read("a.sp").size(), 512 + 4 * 4);
}

TEST_F(Cli, UnitAndConfigurationFiles)
{
    // --unit micron is stored as spectral_unit 3 in the configuration file, and the W of
    // --y-format is stored as y_export_width.
    const run_result r = run({"convert", "a.xy", "a.v98", "--unit", "micron", "--y-format", "9,3"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    spectra::nv_generic_y_field s(QStringLiteral("check"));
    ASSERT_TRUE(objects::load_configuration_file(s, path("a.v98")));
    EXPECT_EQ(s.spectral_unit, 3);
    EXPECT_EQ(s.plot_parameters.x_axis.unit_text, QStringLiteral("micron"));
    EXPECT_EQ(s.number_of_points, 4);
    EXPECT_EQ(s.x_max, 4.0f);
    EXPECT_EQ(s.values, (std::vector<float>{10, 20, 30, 40}));
    EXPECT_EQ(s.y_export_width, 9);

    // Back from the configuration; the unit changes, the values stay.
    ASSERT_EQ(run({"convert", "a.v98", "v.xy", "--unit", "1/cm", "--x-format", "2,0", "--y-format", "4,0"}).exit_code, 0);
    EXPECT_EQ(read("v.xy"), QByteArray(" 1  10\r\n 2  20\r\n 3  30\r\n 4  40\r\n"));
    // A v98-to-v98 conversion with unit None is reloaded into the same object and stores
    // spectral_unit 5.
    ASSERT_EQ(run({"convert", "a.v98", "b.v98", "--unit", "None"}).exit_code, 0);
    ASSERT_TRUE(objects::load_configuration_file(s, path("b.v98")));
    EXPECT_EQ(s.spectral_unit, 5);
}

// Runtime failures (an unreadable input, too few points, an unwritable output) exit with 1, and
// malformed command lines exit with 2. The message for too few points is matched exactly,
// including its trailing "\n\r".
TEST_F(Cli, ConvertFailures)
{
    write("few.xy", "1.0 1\r\n2.0 2\r\n");
    struct case_t {
        const char* name;
        QStringList arguments;
        int exit_code;
        const char* message;
    } cases[] = {
        {"missing input", {"missing.xy", "o.std"}, 1, "cannot be read"},
        {"too few points", {"few.xy", "o.std"}, 1, "Warning: not enough data points!\n\r"},
        {"unwritable output", {"a.xy", "no/such/folder/o.std"}, 1, "Error - file not exported!"},
        {"unknown extension", {"a.xy", "o.abc"}, 2, "names no format"},
        {"unknown format", {"a.xy", "o.std", "--from", "jpeg"}, 2, "unknown format"},
        {"read-only format", {"a.xy", "o.std", "--to", "window-t"}, 2, "only read"},
        {"keyword missing", {"a.xy", "o.std", "--from", "keyword-csv"}, 2, "--keyword"},
        {"unknown unit", {"a.xy", "o.std", "--unit", "furlong"}, 2, "unknown unit"},
        {"bad format", {"a.xy", "o.xy", "--x-format", "10"}, 2, "W,D"},
        {"bad column", {"a.xy", "o.xy", "--column", "0"}, 2, "--column"},
        {"one file", {"a.xy"}, 2, "INPUT and OUTPUT"},
    };
    for (const case_t& c : cases) {
        const run_result r = run(QStringList{"convert"} + c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << c.name;
    }
    // o.std is the output name in most cases, and no case may leave it behind, not even one that
    // fails only after reading its input.
    EXPECT_FALSE(QFile::exists(path("o.std")));
}

// Rows are matched as literal substrings, so the column spacing of the formats table is part of
// what is checked.
TEST_F(Cli, FormatsListAndContentDetection)
{
    const run_result list = run({"formats"});
    ASSERT_EQ(list.exit_code, 0);
    for (const char* line : {"std          yes   yes    yes     .std", "jcamp        yes   -      yes     .dx,.jdx,.jcm",
                             "v98          yes   yes    -       .v98", "window-rb    yes   -"})
        EXPECT_TRUE(list.out.contains(QLatin1String(line))) << line << "\n" << list.out.toStdString();

    // A standard file under a foreign extension is recognised by its content.
    write("s.dat", "100\r\n300\r\n3 1\r\n\r\n1\r\n2\r\n3\r\n");
    // The bounds 100 and 300 with 3 points give the grid 100, 200, 300.
    ASSERT_EQ(run({"convert", "s.dat", "s.xy", "--x-format", "4,0", "--y-format", "3,0"}).exit_code, 0);
    EXPECT_EQ(read("s.xy"), " 100  1\r\n 200  2\r\n 300  3\r\n");

    // A file forced through the wrong reader, and the options of the instrument formats.
    const run_result spc = run({"convert", "a.xy", "o.std", "--from", "spc"});
    EXPECT_EQ(spc.exit_code, 1);
    EXPECT_TRUE(spc.err.contains(QStringLiteral("nothing imported"))) << spc.err.toStdString();
    const run_result jcamp = run({"convert", "a.xy", "o.std", "--from", "jcamp"});
    EXPECT_EQ(jcamp.exit_code, 1);
    EXPECT_TRUE(jcamp.err.contains(QStringLiteral("no JCAMP-DX spectrum table"))) << jcamp.err.toStdString();
    // Reader failures exit with 1, while out-of-range option values (--spectrum -1, a non-numeric
    // --angle) are refused as usage errors with exit code 2.
    EXPECT_EQ(run({"convert", "a.xy", "o.std", "--from", "minolta", "--spectrum", "2"}).exit_code, 1);
    EXPECT_EQ(run({"convert", "a.xy", "o.std", "--spectrum", "-1"}).exit_code, 2);
    EXPECT_EQ(run({"convert", "a.xy", "o.std", "--from", "wvase32", "--type", "uR", "--angle", "x"}).exit_code, 2);
}

TEST_F(Cli, PlotsIntoPictures)
{
    // --size gives the raster picture's width and height in pixels.
    run_result r = run({"plot", "a.xy", "p.png", "--size", "400x300"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("p.png")).size(), QSize(400, 300));
    ASSERT_EQ(run({"plot", "a.xy", "p.pdf"}).exit_code, 0);
    EXPECT_TRUE(read("p.pdf").startsWith("%PDF"));
    ASSERT_EQ(run({"plot", "a.xy", "p.emf"}).exit_code, 0);
    const QByteArray emf = read("p.emf");
    ASSERT_GT(emf.size(), 100);
    EXPECT_EQ(emf.left(4), QByteArray("\x01\x00\x00\x00", 4));  // the header record
    // The EMF header record carries its " EMF" signature at byte 40.
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));

    // A *.2d file brings its own title.
    graphics::xy_plotparameter_object p = spectra::nv_generic_y_field(QStringLiteral("t")).plot_parameters;
    p.title = QStringLiteral("Reflectance of sample 7");
    write("t.2d", p.to_old_form());
    r = run({"plot", "a.xy", "p.svg", "--2d", "t.2d"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(read("p.svg").contains("Reflectance of sample 7"));

    // A *.2d file that is too short fails at runtime with exit 1. The .bmp extension and a zero
    // width are usage errors with exit 2. None of these runs may create q.svg.
    write("short.2d", "too short");
    EXPECT_EQ(run({"plot", "a.xy", "q.svg", "--2d", "short.2d"}).exit_code, 1);
    EXPECT_EQ(run({"plot", "a.xy", "q.bmp"}).exit_code, 2);
    EXPECT_EQ(run({"plot", "a.xy", "q.png", "--size", "0x10"}).exit_code, 2);
    EXPECT_EQ(run({"plot", "missing.xy", "q.png"}).exit_code, 1);
    EXPECT_FALSE(QFile::exists(path("q.svg")));
}

TEST_F(Cli, FormulaOnANewGridAndOnAnImportedSpectrum)
{
    // Five points from 1000 to 5000 give a step of 1000, so x/1000 yields 1 through 5. The default
    // output format is used, since no --x-format or --y-format is given.
    run_result r = run({"formula", "x/1000", "f.xy", "--unit", "1/cm", "--min", "1000", "--max", "5000",
                        "--points", "5"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(read("f.xy"), QByteArray("1000.00000   1.00000\r\n2000.00000   2.00000\r\n3000.00000   3.00000\r\n"
                                       "4000.00000   4.00000\r\n5000.00000   5.00000\r\n"));

    // Y is the imported spectrum's value; the v98 file keeps the formula.
    r = run({"formula", "Y*2", "g.v98", "--input", "a.xy"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    spectra::nv_y_field back(QStringLiteral("back"));
    ASSERT_TRUE(objects::load_configuration_file(back, path("g.v98")));
    EXPECT_EQ(back.formula, QStringLiteral("Y*2"));
    EXPECT_EQ(back.values, (std::vector<float>{20, 40, 60, 80}));

    // The formula is refused at runtime with exit code 1, and no output file is written.
    r = run({"formula", "2*-X", "h.std"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("h: Error in formula")));
    EXPECT_FALSE(QFile::exists(path("h.std")));

    // --input together with --points, a .jdx output and --min above --max are each refused as
    // usage errors.
    EXPECT_EQ(run({"formula", "X", "h.std", "--input", "a.xy", "--points", "3"}).exit_code, 2);
    EXPECT_EQ(run({"formula", "X", "h.jdx"}).exit_code, 2);
    EXPECT_EQ(run({"formula", "X", "h.std", "--min", "5", "--max", "1"}).exit_code, 2);
}

TEST_F(Cli, ConvertSkipsHostileNumbers)
{
    // Rows whose x or y is no finite 4-byte float are skipped like rows without numbers.
    write("h.xy", "1 10\r\n1e999 15\r\n2 20\r\n3 1e39\r\n2.5 inf\r\n4 40\r\n4.5 " + QByteArray(10'000'000, '9')
                      + "\r\n3.5 NaN\r\n");
    run_result r = run({"convert", "h.xy", "h.std", "--y-format", "6,1"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // The expected 30 at x = 3 lies on the line between the kept rows (2, 20) and (4, 40), because
    // the row with 1e39 was dropped.
    EXPECT_EQ(read("h.std"), QByteArray(" 1.00000000000000E+0000\r\n 4.00000000000000E+0000\r\n4 1\r\n\r\n"
                                        "  10.0\r\n  20.0\r\n  30.0\r\n  40.0\r\n"));
    // The std file written from the filtered rows must read back without error.
    r = run({"convert", "h.std", "h2.xy"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();

    // Every row is invalid, so no point remains: the import fails with exit code 1 and no output
    // is written.
    write("all.xy", "1e999 1\r\n2 inf\r\n3 -1e39\r\nnan 4\r\n");
    r = run({"convert", "all.xy", "all.std"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Warning: not enough data points!"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("all.std")));
}
