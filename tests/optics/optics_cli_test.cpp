// tracto-cli optics, combine and query, end to end on the built program.
#include "cli_test.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test_support::run_result;

// The base SetUp runs first, then m.nk is written for every test. Its header "4 400 700 3" holds 3
// intervals, so the four rows fall at 400, 500, 600 and 700 nm.
class OpticsCli : public test_support::cli_test {
protected:
    void SetUp() override
    {
        cli_test::SetUp();
        // n = 2, k = 1 from 400 to 700 nm (SOPRA, unit code 4).
        write("m.nk", "4 400 700 3\r\n2 1\r\n2 1\r\n2 1\r\n2 1\r\n");
    }
};

// Uses CRLF line ends, as the CSV output does.
const QByteArray properties_header = "nm,e1,e2,,n,k,,alpha [1/cm],,energy loss\r\n";

}  // namespace

TEST_F(OpticsCli, OpticsWritesPropertiesAndResamplesOntoAGrid)
{
    // With n = 2 and k = 1: e1 = n² − k² = 3, e2 = 2nk = 4, and energy loss e2/(e1² + e2²) = 4/25
    // = 0.16. alpha = 4πk/λ, which at 400 nm is 4π/(4e-5 cm) ≈ 314159.25.
    run_result r = run({"optics", "m.nk", "m.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(read("m.csv"), properties_header + "400,3,4,,2,1,,314159.25,,0.16\r\n500,3,4,,2,1,,251327.4,,0.16\r\n"
                                                 "600,3,4,,2,1,,209439.5,,0.16\r\n700,3,4,,2,1,,179519.58,,0.16\r\n");

    // A grid inside the data: no warning; the df round trip keeps it.
    r = run({"optics", "m.nk", "g.df", "--grid", "nm,450,650,3"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    r = run({"optics", "g.df", "g.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(read("g.csv").startsWith(properties_header + "450,3,4,"));
    // In the grid text unit,from,to,count, the count is the number of points. 450 to 650 in 3
    // points gives 450, 550 and 650, so the file has a header and three rows: four line ends.
    EXPECT_EQ(read("g.csv").count("\r\n"), 4);

    // Beyond the data: one warning, the end values there.
    r = run({"optics", "m.nk", "b.csv", "--grid", "nm,100,700,3"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("warning")), 1) << r.err.toStdString();
    // 100 to 700 in 3 points gives 100, 400 and 700. 100 nm lies below the data, so it takes the
    // 400 nm values (3, 4) and causes the single warning.
    EXPECT_TRUE(read("b.csv").contains("\r\n100,3,4,")) << read("b.csv").toStdString();

    // --relabel keeps values and range, only the unit changes.
    r = run({"optics", "m.nk", "r.csv", "--relabel", "micron"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // The numbers stay those of 400 nm; only the first header cell changes.
    EXPECT_TRUE(read("r.csv").startsWith("micron,e1,e2,,n,k,,alpha [1/cm],,energy loss\r\n400,3,4,"));

    // Registry writers by name: the x/real/imaginary table.
    r = run({"optics", "m.nk", "m.out", "--to", "table"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Four line ends for four points, so the table has no header line.
    EXPECT_EQ(read("m.out").count("\r\n"), 4);
}

TEST_F(OpticsCli, CombineInBothModes)
{
    write("n.xy", "400 2\r\n500 2\r\n600 2\r\n700 2\r\n");
    write("k.xy", "400 1\r\n500 1\r\n600 1\r\n700 1\r\n");
    // nk mode reads the two files as n and k, giving e1 = 3 and e2 = 4 as for m.nk.
    run_result r = run({"combine", "n.xy", "k.xy", "nk.csv", "--mode", "nk"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(read("nk.csv").startsWith(properties_header + "400,3,4,,2,1,"));
    // Direct mode on a grid of its own, in another unit.
    r = run({"combine", "n.xy", "k.xy", "d.csv", "--mode", "direct", "--grid", "micron,0.5,0.6,2"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Direct mode takes the two columns as e1 and e2 unchanged. At 0.5 micron = 500 nm they are 2
    // and 1.
    EXPECT_TRUE(read("d.csv").startsWith("micron,e1,e2,,n,k,,alpha [1/cm],,energy loss\r\n0.5,2,1,"))
        << read("d.csv").toStdString();
}

TEST_F(OpticsCli, QueryAnswersOrFails)
{
    // Only the answer goes to stdout, followed by a newline.
    run_result r = run({"query", "m.nk", "n at 500 nm"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2\n"));
    // The question's unit need not match the grid's. 0.5 micron is 500 nm, a point of the 50 nm
    // grid from 400 to 700.
    r = run({"query", "m.nk", "k at 0.5 micron", "--grid", "nm,400,700,7"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    // Its messages, and a text that is no question at all.
    r = run({"query", "m.nk", "n at many nm"});
    // An amount that is not a number gives exit code 1 and nothing on stdout.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("Error in function evaluation"))) << r.err.toStdString();
    // An unknown quantity is reported with the whole question text.
    r = run({"query", "m.nk", "colour at 500 nm"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("colour at 500 nm"))) << r.err.toStdString();
}

TEST_F(OpticsCli, PlotDrawsEachViewOfOpticalConstants)
{
    // .nk is known only as optical constants, so no --view is needed for the default view.
    run_result r = run({"plot", "m.nk", "eps.svg"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    QList<QByteArray> pictures{read("eps.svg")};
    // The default view is compared with three named views, each written to its own file.
    for (const char* view : {"nk", "alpha", "loss"}) {
        const QString out = QLatin1String(view) + QStringLiteral(".svg");
        r = run({"plot", "m.nk", out, "--view", view});
        ASSERT_EQ(r.exit_code, 0) << view << ": " << r.err.toStdString();
        pictures << read(out);
    }
    // Every pair of pictures must differ, so a view that draws the same as another fails here.
    for (int i = 0; i < pictures.size(); ++i) {
        EXPECT_TRUE(pictures[i].contains("<svg")) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "views " << j << " and " << i << " look the same";
    }
    // A name both registries know is a spectrum unless --view says otherwise.
    r = run({"optics", "m.nk", "m.std", "--to", "std"});
    // m.std is written first so that plot has a std file to read; --from std names its format.
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    r = run({"plot", "m.std", "s.png", "--from", "std", "--view", "nk"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
}

TEST_F(OpticsCli, UsageErrorsAndFailures)
{
    // Exit code 2 for argument errors and 1 when reading or converting fails; says is a piece of
    // the expected error text.
    struct case_t {
        QStringList arguments;
        int exit_code;
        const char* says;
    } cases[] = {
        {{"optics", "m.nk"}, 2, "INPUT and OUTPUT are needed"},
        {{"optics", "m.nk", "x.csv", "--from", "jcamp"}, 2, "unknown input format"},
        {{"optics", "m.nk", "x.df", "--to", "sopra"}, 2, "only read"},
        {{"optics", "m.nk", "x.csv", "--grid", "nm,700,400,3"}, 2, "--grid needs"},
        {{"optics", "m.nk", "x.csv", "--columns", "1"}, 2, "--columns needs"},
        {{"combine", "a.xy", "b.xy", "c.csv"}, 2, "--mode needs"},
        {{"query", "m.nk"}, 2, "FILE and TEXT are needed"},
        {{"optics", "missing.nk", "x.csv"}, 1, "cannot be read"},
        {{"optics", "m.nk", "x.csv", "--from", "std"}, 1, "failed"},
        {{"combine", "missing.xy", "m.xy", "c.csv", "--mode", "nk"}, 1, "cannot be read"},
        {{"plot", "m.nk", "p.svg", "--view", "colour"}, 2, "--view needs"},
        {{"plot", "m.nk", "p.svg", "--2d", "t.2d"}, 2, "--2d applies to spectra only"},
        {{"plot", "missing.nk", "p.svg", "--view", "nk"}, 1, "cannot be read"},
    };
    for (const case_t& c : cases) {
        const run_result r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.arguments.join(' ').toStdString() << ": "
                                                           << r.err.toStdString();
    }
    // --help exits with 0 and prints the usage for that command on stdout.
    for (const char* name : {"optics", "combine", "query"}) {
        const run_result r = run({name, "--help"});
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: tracto-cli ") + QLatin1String(name))) << name;
    }
}

TEST_F(OpticsCli, SilverAt500NmFromTheFixture)
{
    const QString ag = test_support::fixture(QStringLiteral("nk/Ag.nk"));
    // The fixture file is optional; without it the test is skipped rather than failed.
    if (ag.isEmpty())
        GTEST_SKIP() << "fixture nk/Ag.nk not present";
    // 500 nm = 2.48 eV, between the rows of 2.45 and 2.5 eV (n 0.13 there).
    const run_result r = run({"query", ag, "n at 500 nm", "--from", "sopra"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    bool ok = false;
    const double n = r.out.trimmed().toDouble(&ok);
    ASSERT_TRUE(ok) << r.out.toStdString();
    EXPECT_NEAR(n, 0.13, 0.002);
}
