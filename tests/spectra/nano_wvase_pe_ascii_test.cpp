// NanoSpec, NanoCalc, WVASE32 and Perkin-Elmer ASCII imports: layouts and damaged lines
// on small files, the instrument files of the shared fixture folder, and tracto-cli.
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

// Each text is compared whole against what the readers pass to the scripted services, so a change
// to a reader's wording has to be copied here as well.
const QString not_enough = QStringLiteral("Warning: not enough data points!");
const QString not_found = QStringLiteral("Error: Not enough data points were found.");
const QString unexpected = QStringLiteral(
    "The file format is different from the expected one. Please report the problem to Veltrik Hard- and Software!");
// type_prompt and angle_prompt are the logged forms of the two input boxes the wvase32 reader
// opens when it gets no type or no usable angle; their presets, uT and 0.0, appear at their ends.
const QString type_prompt = QStringLiteral(
    "input: Import WVASE32 data: Enter spectrum type to search for (pT, sT, uT, pR, sR, uR, pRb, sRb, uRb, pRr, sRr, "
    "uRr): [uT]");
const QString angle_prompt = QStringLiteral("input: Import WVASE32 data: Enter angle of incidence: [0.0]");

// What a spectrum holds after an import; unset fields are not checked.
struct expected {
    // check() compares result, messages, point count, range and unit in every case, so a case
    // names only what differs from these defaults; values alone is checked no further than it is
    // filled.
    import_result result = import_result::ok;
    // What fresh() left unless the import set it.
    int points = 20;
    float x_min = 1, x_max = 2;
    int unit = 0;
    // A case that expects an untouched spectrum lists {7}, the fill value fresh() writes, to show
    // that value 0 was not overwritten.
    std::vector<float> values;  // from index 0
    QStringList messages;
};

// Each test gets its own temporary folder and scripted UI services that stay installed for the
// test's whole lifetime.
class NanoWvasePe : public testing::Test {
protected:
    // The ASSERT stops the test in SetUp before any file is written into a folder that could not
    // be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // Every input queued with expect_input must have been consumed, and nothing the test did
        // not foresee may have reached the services; the joined texts are printed so a failure
        // names them.
        EXPECT_TRUE(services.steps.empty());
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    QString write(const QByteArray& content)
    {
        // The counter gives each written file a new name (f1.dat, f2.dat, ...), so the cases of
        // one test never read each other's content.
        const QString path = dir.filePath(QStringLiteral("f%1.dat").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // f is closed when it leaves scope at the return, which flushes the bytes before the
        // caller's import opens the path.
        f.write(content);
        return path;
    }
    // A spectrum that shows what an import left unchanged: unit 0, range 1..2.
    static void fresh(nv_generic_y_field& s)
    {
        // Twenty points, unit 0, range 1 to 2 and every value 7; any field an import leaves alone
        // keeps these, which is what the defaults in expected mirror.
        s.set_grid(20, 0, 1, 2);
        std::fill(s.values.begin(), s.values.end(), 7.0f);
    }
    void check(const nv_generic_y_field& s, import_result got, const expected& e, const std::string& name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(got, e.result);
        // The list is cleared after the comparison so the next case of the loop starts with no
        // messages.
        EXPECT_EQ(services.messages, e.messages);
        services.messages.clear();
        // The count and the vector size are ASSERTed before the value loop, so values[i] is never
        // read past the end when a reader sized the vector differently.
        ASSERT_EQ(s.number_of_points, e.points);
        ASSERT_EQ(s.values.size(), std::size_t(e.points));
        EXPECT_FLOAT_EQ(s.x_min, e.x_min);
        EXPECT_FLOAT_EQ(s.x_max, e.x_max);
        // spectral_unit is cast to int so it compares with the plain int in expected, whatever its
        // declared type.
        EXPECT_EQ(int(s.spectral_unit), e.unit);
        for (std::size_t i = 0; i < e.values.size(); ++i)
            EXPECT_FLOAT_EQ(s.values[i], e.values[i]) << "value " << i;
    }

    // Member order matters: services is built before scope installs it, and scope is destroyed
    // first, so the installed pointer never outlives the services object.
    QTemporaryDir dir;
    int files = 0;
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

}  // namespace

// ---- NanoSpec --------------------------------------------------------------------------

TEST_F(NanoWvasePe, NanoSpecLayouts)
{
    // Each case holds a name for the trace, a file body and the spectrum the import must leave;
    // the file is written anew for every case.
    struct case_t {
        const char* name;
        QByteArray file;
        expected e;
    } const cases[] = {
        {"two header lines, x after the first blank, y after the third, descending",
         "NanoSpec\r\nheader\r\n1 600 a 0.3\r\n2 500 a 0.2\r\n3 400 a 0.1\r\n",
         {.points = 3, .x_min = 400, .x_max = 600, .unit = 1, .values = {0.1f, 0.2f, 0.3f}}},
        {"leading blanks removed, single blanks count",
         "h\nh\n   1 400  0.1\n 2 450  0.2\n3 500  0.4\n",
         {.points = 3, .x_min = 400, .x_max = 500, .unit = 1, .values = {0.1f, 0.2f, 0.4f}}},
        {"two data lines only: warning, the unit is still set",
         "h\nh\n1 400 a 0.1\n2 500 a 0.2\n",
         {.result = import_result::problem, .unit = 1, .values = {7}, .messages = {not_enough}}},
        // The pair at 0 sorts first and gives y[0]; the grid spans the pairs read.
        {"a second blank but no third is reported, its pair stays at 0 and the rest is read",
         "h\nh\n1 400 a 1\n2 500 2\n3 600 a 3\n4 700 a 4\n",
         {.points = 4, .x_min = 400, .x_max = 700, .unit = 1, .values = {0, 2, 3, 4},
          .messages = {unexpected, QStringLiteral("The following string caused the problem: 2 500 2"),
                       QStringLiteral("Data point 1")}}},
        {"no line has a readable x: warning, nothing but the unit",
         "h\nh\n1 a b 1\n2 c d 2\n3 e f 3\n",
         {.result = import_result::problem, .unit = 1, .values = {7}, .messages = {not_enough}}},
    };
    // First case traced: x values 600, 500, 400 read top to bottom become the range 400 to 600,
    // and the y values are reordered to ascending x as 0.1, 0.2, 0.3. Two data lines are too few,
    // so only the unit changes and values[0] keeps fresh()'s 7.
    for (const case_t& c : cases) {
        // A new spectrum per case keeps one case's grid from leaking into the next.
        nv_generic_y_field s(QStringLiteral("s"));
        fresh(s);
        check(s, s.import_nanospec(write(c.file)), c.e, c.name);
    }
}

// ---- NanoCalc --------------------------------------------------------------------------

TEST_F(NanoWvasePe, NanoCalcLayouts)
{
    struct case_t {
        const char* name;
        QByteArray file;
        expected e;
    } const cases[] = {
        {"pairs behind [data], trimmed",
         "[header]\r\ndate=1\r\n[data]\r\n400, 0.1\r\n500,0.2\r\n  600 ,  0.3  \r\n",
         {.points = 3, .x_min = 400, .x_max = 600, .unit = 1, .values = {0.1f, 0.2f, 0.3f}}},
        {"no data lines after [data]: ends without a division by zero",
         "[header]\n[data]\n",
         {.result = import_result::problem, .messages = {not_enough}}},
        {"no [data] line (the keyword is exact)",
         "[Data]\n400,1\n500,2\n",
         {.result = import_result::problem, .messages = {not_enough}}},
        {"all x equal: the zero interval gives the left value",
         "[data]\n500,1\n500,2\n500,3\n",
         {.points = 3, .x_min = 500, .x_max = 500, .unit = 1, .values = {1, 1, 1}}},
        {"one pair",
         "[data]\n500,4\n",
         {.points = 1, .x_min = 500, .x_max = 500, .unit = 1, .values = {4}}},
        {"a line without a comma is reported, the pair stays at 0",
         "[data]\n-1,5\n0 6\n1,7\n",
         {.points = 3, .x_min = -1, .x_max = 1, .unit = 1, .values = {5, 0, 7},
          .messages = {unexpected, QStringLiteral("The following string caused the problem: 0 6"),
                       QStringLiteral("Data point 1")}}},
    };
    // With all x equal the interval is zero, and each grid point takes the left value 1 instead of
    // dividing by it; a single pair gives a one-point grid at 500. In the comma case the
    // unreadable line "0 6" keeps its slot as the pair (0, 0), so the middle value is 0 and the
    // range still spans -1 to 1.
    for (const case_t& c : cases) {
        nv_generic_y_field s(QStringLiteral("s"));
        fresh(s);
        // "[data]" is matched exactly, so a file with "[Data]" finds no data and gets the warning.
        check(s, s.import_nanocalc(write(c.file)), c.e, c.name);
    }
}

// ---- Perkin-Elmer ASCII ----------------------------------------------------------------

TEST_F(NanoWvasePe, PerkinElmerAsciiLayouts)
{
    struct case_t {
        const char* name;
        QByteArray file;
        expected e;
    } const cases[] = {
        {"tab pairs behind #DATA, descending, unit unchanged",
         "PE UV  SUBTECH  SPECTRUM  ASCII  PEDS  4.00\r\n#GR\r\nnm\r\n#DATA\r\n1500\t0.3\r\n1490\t0.2\r\n1480\t0.1\r\n",
         {.points = 3, .x_min = 1480, .x_max = 1500, .values = {0.1f, 0.2f, 0.3f}}},
        {"blank separator without a tab, the first comma a point, leading blanks",
         "#DATA\n  400 1,5\n500  2,5 \n600 3\n",
         {.points = 3, .x_min = 400, .x_max = 600, .values = {1.5f, 2.5f, 3}}},
        {"no #DATA line",
         "PE UV\n400\t1\n500\t2\n600\t3\n",
         {.result = import_result::problem, .messages = {not_enough}}},
        {"two pairs",
         "#DATA\n400\t1\n\n500\t2\n",
         {.result = import_result::problem, .messages = {not_enough}}},
        {"an empty line stays a pair at 0 and the count holds: the last line is not read",
         "#DATA\n400\t1\n\n500\t2\n600\t3\n",
         {.points = 3, .x_min = 400, .x_max = 500, .values = {0, 1.5f, 2}}},
    };
    // In the second case a comma is read as the decimal point, so "1,5" becomes 1.5. In the last
    // case the blank line counts as a pair (0, 0), so the pairs read are (400, 1), (0, 0) and
    // (500, 2), and the line with 600 is never reached. The range is 400 to 500, and 1.5 lies
    // midway between the values at 400 and 500. The unit stays 0 throughout, so this reader never
    // sets it.
    for (const case_t& c : cases) {
        nv_generic_y_field s(QStringLiteral("s"));
        fresh(s);
        check(s, s.import_perkin_elmer_ascii(write(c.file)), c.e, c.name);
    }
}

// ---- WVASE32 ---------------------------------------------------------------------------

TEST_F(NanoWvasePe, Wvase32Layouts)
{
    // Type and angle go straight to import_wvase32, so none of these cases opens a box.
    struct case_t {
        const char* name;
        QByteArray file;
        const char* type;
        float angle;
        expected e;
    } const cases[] = {
        {"no unit line: Angstrom, the range divided by 10 and the unit nm",
         "title\nVASEmethod[x]\nuT 6000 0 0.3\nuT 5000 0 0.2\nuT 4000 0 0.1\n", "uT", 0,
         {.points = 3, .x_min = 400, .x_max = 600, .unit = 1, .values = {0.1f, 0.2f, 0.3f}}},
        {"an eV unit line", "title\nVASEmethod[x]\n eV \nuT 1 0 0.1\nuT 2 0 0.2\nuT 3 0 0.3\n", "uT", 0,
         {.points = 3, .x_min = 1, .x_max = 3, .unit = 2, .values = {0.1f, 0.2f, 0.3f}}},
        {"a 1/cm unit line, then Angstroms again",
         "t\n1/cm\nAngstroms\nuT 10 0 1\nuT 20 0 2\nuT 30 0 3\n", "uT", 0,
         {.points = 3, .x_min = 1, .x_max = 3, .unit = 1, .values = {1, 2, 3}}},
        {"only the rows at the angle, of the type; pR does not take pRb; the type ignores case",
         "t\nnm\npR 400 50 1\npRb 400 60 9\npR 400 60 2\npr 500 60 4\npR 500 50 3\npRb 600 60 9\npR 600 60 6\n", " PR ", 60,
         {.points = 3, .x_min = 400, .x_max = 600, .unit = 1, .values = {2, 4, 6}}},
        {"an angle differing in float precision is skipped",
         "t\nnm\nE 400 70 1\nE 450 70.00001 9\nE 500 70.0000001 2\nE 550 69.99999 9\nE 600 70 3\n", "E", 70,
         {.points = 3, .x_min = 400, .x_max = 600, .unit = 1, .values = {1, 2, 3}}},
        {"untagged psi/delta rows read as type E, tab-separated",
         "t\nVASEmethod[x]\nOriginal[y]\nnm\n300\t65\t12\t1.5\n300\t70\t99\t1\n350\t65\t13\t1\n400\t65\t14\t1\n",
         "E", 65, {.points = 3, .x_min = 300, .x_max = 400, .unit = 1, .values = {12, 13, 14}}},
        {"a value that does not convert: fewer pairs than rows, every value 0",
         "t\nnm\nuR 400 50 1\nuR 500 50 inf\nuR 600 50 3\n", "uR", 50,
         {.result = import_result::problem, .points = 3, .x_min = 1, .x_max = 2, .unit = 1,
          .values = {0, 0, 0}, .messages = {not_found}}},
        {"no row of the type at the angle: nothing changes",
         "t\nnm\nuR 400 50 1\nuR 500 50 2\n", "uR", 55,
         {.result = import_result::problem, .messages = {not_found}}},
    };
    // First case: 6000 to 4000 Angstrom divided by 10 gives 400 to 600 nm, and the unit becomes 1.
    // In the third case the later "Angstroms" line wins over "1/cm", so 10 to 30 become 1 to 3. In
    // the fourth, " PR " is trimmed and matched without regard to case, so "pr 500 60" counts
    // while the pRb rows and the rows at 50 do not, leaving 2, 4, 6.
    for (const case_t& c : cases) {
        nv_generic_y_field s(QStringLiteral("s"));
        fresh(s);
        // The angle is compared as a float. 70.0000001 rounds to 70.0f and is kept, while 70.00001
        // and 69.99999 are distinct floats and are dropped. In the untagged file the columns are
        // x, angle, psi and delta; type E takes the third, and the row at 70 is skipped. With
        // "inf" the count is set to 3 while the range stays 1 to 2.
        check(s, s.import_wvase32(write(c.file), QString::fromLatin1(c.type), c.angle), c.e, c.name);
    }
}

TEST_F(NanoWvasePe, Wvase32FilterAsksTypeThenAngleUntilValid)
{
    // Three sR rows, all at 45 degrees.
    const QString file = write("t\nnm\nsR 400 45 1\nsR 500 45 2\nsR 600 45 3\n");
    nv_generic_y_field s(QStringLiteral("s"));
    // Answers are taken in order: one for the type box, then three for the angle box. "forty-five"
    // does not parse and -45 is refused, and each brings the angle box back, so the log ends with
    // one type prompt and three angle prompts.
    services.expect_input(QStringLiteral("sR"));
    services.expect_input(QStringLiteral("forty-five"));
    services.expect_input(QStringLiteral("-45"));
    services.expect_input(QStringLiteral("45"));
    // This call passes no type or angle, so both boxes open before the file is read.
    EXPECT_EQ(s.import_file(file, 17, 0), import_result::ok);
    EXPECT_EQ(services.log, (QStringList{type_prompt, angle_prompt, angle_prompt, angle_prompt}));
    EXPECT_EQ(s.number_of_points, 3);
    EXPECT_FLOAT_EQ(s.x_max, 600);

    // A cancelled box answers its preset: uT at 0.0.
    services.log.clear();
    // nullopt answers a box as if it were cancelled. The reader then falls back to uT at 0.0,
    // which matches the two uT rows at angle 0 in the next file.
    services.expect_input(std::nullopt);
    services.expect_input(std::nullopt);
    const QString ut = write("t\nnm\nuT 400 0 1\nuT 500 0 2\n");
    // An empty type and a negative angle count as not given, so both boxes open again.
    EXPECT_EQ(s.import_wvase32(ut, QString(), -1), import_result::ok);
    EXPECT_EQ(services.log, (QStringList{type_prompt, angle_prompt}));
    EXPECT_EQ(s.number_of_points, 2);

    // Given type and angle ask nothing.
    services.log.clear();
    // The log was cleared first, so an empty log here proves this call opened no box.
    EXPECT_EQ(s.import_wvase32(file, QStringLiteral("sR"), 45), import_result::ok);
    EXPECT_TRUE(services.log.isEmpty());
}

// ---- Instrument files ------------------------------------------------------------------

TEST_F(NanoWvasePe, InstrumentFiles)
{
    struct case_t {
        const char* file;
        const char* format;  // also what the content checks say
        const char* type;
        float angle;
        expected e;
        // The listed values are compared within 1e-5 at their indexes only.
        std::vector<std::pair<int, float>> at;  // index, value
    } const cases[] = {
        // 126 pairs 1500 -> 250 nm, stored ascending; "#GR" names nm.
        {"pe_asc/Sample15.Sample.ASC", "pe-ascii", "", -1,
         {.points = 126, .x_min = 250, .x_max = 1500, .unit = 1},
         {{0, 5.986299f}, {1, 10.0f}, {124, 0.298543f}, {125, 0.295f}}},
        // CompleteEASE: E rows at three angles, in Angstrom: 193 -> 1700 nm.
        {"woollam/complete_ease_example.dat", "wvase32", "E", 50,
         {.points = 1088, .x_min = 193, .x_max = 1700, .unit = 1},
         {{0, 40.014217f}, {1087, 29.875265f}}},
        // WVASE: untagged psi/delta rows at 65, 70 and 75 degrees, 300 -> 1200 nm.
        {"woollam/wvase_example.dat", "wvase32", "E", 65,
         {.points = 181, .x_min = 300, .x_max = 1200, .unit = 1},
         {{0, 12.140821f}, {1, 12.102021f}, {180, 13.601892f}}},
        {"woollam/wvase_example.dat", "wvase32", "dpolE", 55,
         {.points = 71, .x_min = 300, .x_max = 1000, .unit = 1},
         {{0, 1.30314f}, {1, 0.335272f}}},
        // Every uR value is "inf".
        {"woollam/complete_ease_example.dat", "wvase32", "uR", 60,
         {.result = import_result::problem, .points = 1088, .x_min = 1, .x_max = 2, .unit = 1,
          .values = {0, 0}, .messages = {not_found}},
         {}},
    };
    // Counts the fixtures found; the test is skipped only when none of them exists.
    int read = 0;
    for (const case_t& c : cases) {
        const QString path = test_support::fixture(QLatin1String(c.file));
        // fixture() returns an empty path for an absent file, and that case is passed over instead
        // of failing.
        if (path.isEmpty())
            continue;
        ++read;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Only the first format_head_size bytes go to content detection, the same amount it sees
        // when picking a format for a file.
        const QByteArray head = f.read(spectra::format_head_size);
        const spectra::spectrum_format* claimed = spectra::format_by_content(head);
        ASSERT_TRUE(claimed) << c.file;
        // Detection must name the expected format before the import runs through that same claimed
        // format.
        EXPECT_STREQ(claimed->cli_name, c.format);

        nv_generic_y_field s(QStringLiteral("s"));
        fresh(s);
        spectra::import_options o;
        // An empty type leaves spectrum_type at its default, so the pe-ascii case sets only the
        // angle.
        if (*c.type)
            o.spectrum_type = QLatin1String(c.type);
        o.angle = c.angle;
        check(s, claimed->import(s, path, o), c.e, c.file);
        for (const auto& [i, v] : c.at)
            EXPECT_NEAR(s.values[std::size_t(i)], v, 1e-5) << c.file << " value " << i;
    }
    // The skip comes after the loop, so a folder holding only some of the files still runs the
    // cases it has.
    if (read == 0)
        GTEST_SKIP() << "the shared fixture folder is not there";
}

TEST_F(NanoWvasePe, ContentChecksLeaveOtherFiles)
{
    const spectra::spectrum_format* pe = spectra::format_by_cli_name(QStringLiteral("pe-ascii"));
    const spectra::spectrum_format* wvase = spectra::format_by_cli_name(QStringLiteral("wvase32"));
    // Both lookups are ASSERTed because they are dereferenced in the loop.
    ASSERT_TRUE(pe && wvase);
    // Each sample shares leading text with one of the two formats: a binary signature, a binary
    // first line, a title-tagged header, "VASEmethod[" on the third line, and "VASEmethod[" on the
    // first line. Neither check may claim any of them.
    for (const char* other : {"PEPE\x01\x00binary", "PE UV  SUBTECH  SPECTRUM  BINARY", "##TITLE=PE\n##JCAMP-DX=4.24\n",
                              "t\n\nVASEmethod[\n", "VASEmethod[x]\nuT 1 2 3\n"}) {
        EXPECT_FALSE(pe->looks_like(other)) << other;
        EXPECT_FALSE(wvase->looks_like(other)) << other;
    }
    // The accepted form has "VASEmethod[" opening the second line, here with CRLF endings.
    EXPECT_TRUE(wvase->looks_like("t\r\nVASEmethod[a, b]\r\nnm\r\n"));
}

// ---- tracto-cli ------------------------------------------------------------------------

TEST_F(NanoWvasePe, CliConvertsEachFormat)
{
    struct case_t {
        const char* name;
        QByteArray file;
        QStringList options;
        int exit_code;
        QByteArray output;  // the xy file
        const char* error;  // part of standard error
    } const cases[] = {
        {"nanospec", "h\nh\n1 400 a 1\n2 500 a 2\n3 600 a 3\n", {"--from", "nanospec"}, 0,
         "   400   1.0\r\n   500   2.0\r\n   600   3.0\r\n", ""},
        {"nanocalc", "[data]\n600,3\n400,1\n500,2\n", {"--from", "nanocalc"}, 0,
         "   400   1.0\r\n   500   2.0\r\n   600   3.0\r\n", ""},
        {"pe-ascii", "#DATA\n600\t3\n500\t2\n400\t1\n", {"--from", "pe-ascii"}, 0,
         "   400   1.0\r\n   500   2.0\r\n   600   3.0\r\n", ""},
        {"wvase32 with type and angle", "t\nnm\nuT 400 20 1\nuT 400 30 9\nuT 500 20 2\nuT 600 20 3\n",
         {"--from", "wvase32", "--type", "uT", "--angle", "20"}, 0, "   400   1.0\r\n   500   2.0\r\n   600   3.0\r\n",
         ""},
        {"wvase32 recognised by its second line, presets uT at 0",
         "t\nVASEmethod[]\nnm\nuT 400 0 1\nuT 500 0 2\nuT 600 0 3\n", {}, 0,
         "   400   1.0\r\n   500   2.0\r\n   600   3.0\r\n", ""},
        {"wvase32 without rows at the angle", "t\nnm\nuT 400 20 1\nuT 500 20 2\n",
         {"--from", "wvase32", "--type", "uT", "--angle", "30"}, 1, "", "Error: Not enough data points were found."},
        {"nanocalc without data", "[data]\n", {"--from", "nanocalc"}, 1, "", "Warning: not enough data points!"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = write(c.file);
        const QString out = dir.filePath(QStringLiteral("out.xy"));
        // The output is removed before each run, so a failing case cannot pass on the file a
        // previous case left.
        QFile::remove(out);
        QProcess p;
        // "--x-format 6,0" and "--y-format 6,1" give columns six characters wide with 0 and 1
        // decimals, e.g. "   400" and "   1.0", and lines end in CRLF. The nanocalc input 600,
        // 400, 500 comes out sorted by ascending x.
        p.start(QStringLiteral(TRACTO_CLI), QStringList{QStringLiteral("convert"), in, out, QStringLiteral("--x-format"),
                                                        QStringLiteral("6,0"), QStringLiteral("--y-format"),
                                                        QStringLiteral("6,1")}
                                                + c.options);
        // Waits at most 60 seconds; a tool that hangs fails the ASSERT.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), c.exit_code);
        // QString::contains with an empty string is true, so the successful cases, whose error is
        // "", check nothing on standard error.
        EXPECT_TRUE(QString::fromLatin1(p.readAllStandardError()).contains(QLatin1String(c.error)));
        QFile f(out);
        // A missing output file reads as empty, which is what the failing cases expect.
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.output);
    }
}
