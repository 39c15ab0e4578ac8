// The JASCO, Hitachi ASCII, Minolta and HunterLab UltraScan imports: their layouts,
// messages and spectrum questions on small files, the real instrument files where they
// are at hand, and tracto-cli convert.
#include "../support/test_support.h"

#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

// Answers the selection dialog with a fixed index and records what it was shown.
class recorded_choice : public spectra::import_questions {
public:
    // answer is returned from every choose call, whatever list is shown.
    explicit recorded_choice(int answer) : answer_(answer) {}
    // Counts the calls and returns the preset unchanged, so input questions never alter an import.
    QString input(const QString&, const QString&, const QString& preset) override
    {
        ++inputs;
        return preset;
    }
    // Records the caption, prompt, items and preselected index of the last call so the tests can
    // check what the user would have seen.
    int choose(const QString& c, const QString& p, const QStringList& i, int current) override
    {
        ++asked;
        caption = c;
        prompt = p;
        items = i;
        preselected = current;
        return answer_;
    }
    int asked = 0, inputs = 0, preselected = -1;
    QString caption, prompt;
    QStringList items;

private:
    int answer_;
};

// A spectrum that has been something else before: 5 points over 1000-2000, unit 3.
struct spectrum : nv_generic_y_field {
    // Every value is 9 and the grid is 5 points over 1000 to 2000 in unit 3, so any of these that
    // an import leaves untouched can be spotted in the expected numbers.
    spectrum() : nv_generic_y_field(QStringLiteral("s"))
    {
        set_grid(5, 3, 1000, 2000);
        for (int i = 0; i < 5; ++i)
            values[std::size_t(i)] = 9.0f;
    }
};

class Instrument : public testing::Test {
protected:
    // Clears the recorded messages first, so messages() returns only what this import reported.
    // The format is looked up by its CLI name and dereferenced, so the name must be registered.
    import_result import(nv_generic_y_field& s, const char* format, const QByteArray& bytes,
                         spectra::import_questions& q, int spectrum = 0)
    {
        spectra::import_options o;
        o.spectrum = spectrum;
        services.messages.clear();
        return spectra::import_from_bytes(s, *spectra::format_by_cli_name(QLatin1String(format)), bytes, o, q);
    }
    // Convenience overload for cases that need no scripted choice; it answers with preset_answers.
    import_result import(nv_generic_y_field& s, const char* format, const QByteArray& bytes, int spectrum = 0)
    {
        spectra::preset_answers q;
        return import(s, format, bytes, q, spectrum);
    }
    QStringList messages() const { return services.messages; }

    // scope is declared after services, so it is built after services and destroyed before it; the
    // redirection therefore never points at a dead object.
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// Returns an empty array when the fixture path is empty or the file cannot be opened; callers
// treat that as "skip".
QByteArray fixture_bytes(const QString& relative)
{
    const QString path = test_support::fixture(relative);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Appended to the JASCO "not recognized" errors in the expected messages.
const QString jasco_help = QStringLiteral("\nPlease ask Veltrik Hard- and Software for help.");

}  // namespace

// ---- JASCO ----------------------------------------------------------------------------

TEST_F(Instrument, JascoLayouts)
{
    // In values, only the leading values are compared. For example, the descending case reads
    // 600→1, 500→2, 400→3 and stores them by rising x, giving {3, 2, 1} over 400 to 600. Failed
    // cases that keep 1000/2000 or the 9s show which fields the import left alone.
    struct case_t {
        const char* name;
        QByteArray bytes;
        import_result status;
        int points;
        float x_min, x_max;
        int unit;
        std::vector<float> values;  // the first ones
        QStringList messages;
    } cases[] = {
        {"tab layout, ascending, nm",
         "TITLE\t\r\nDELTAX\t100\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t400\r\nLASTX\t600\r\nNPOINTS\t3\r\nXYDATA\r\n"
         "400\t1\r\n500\t2\r\n600\t3\r\n",
         import_result::ok, 3, 400, 600, 1, {1, 2, 3}, {}},
        {"descending: the first line is the last value",
         "DELTAX\t-100\r\nFIRSTX\t600\r\nLASTX\t400\r\nNPOINTS\t3\r\nXUNITS\t1/CM\r\nXYDATA\r\n600\t1\r\n500\t2\r\n400\t3\r\n",
         import_result::ok, 3, 400, 600, 0, {3, 2, 1}, {}},  // 1/CM: the wavenumber unit
        {"comma layout with footer",
         "TITLE,a, b\nDELTAX,100\nXUNITS,NANOMETERS\nFIRSTX,  400\nLASTX, 600\nNPOINTS,    3\nXYDATA\n"
         "400,1\n500,2\n600,3\n\n##### Extended Information\n[Comments]\nSample name,7,8\n",
         import_result::ok, 3, 400, 600, 1, {1, 2, 3}, {}},
        {"no DELTAX: the range gives the direction",
         "TITLE,r\nXUNITS,1/CM\nFIRSTX,600\nLASTX,400\nNPOINTS,2\nXYDATA\n600,1\n400,2\n", import_result::ok, 2, 400,
         600, 0, {2, 1}, {}},
        {"no NPOINTS: the table up to the footer gives the count",
         "DELTAX\t1\nFIRSTX\t1\nLASTX\t2\nXYDATA\n1\t5\n2\t6\n[footer]\n3\t7\n", import_result::ok, 2, 1, 2, 3, {5, 6}, {}},
        {"DELTA not recognized: the count only",
         "DELTAX\tx\nFIRSTX\t1\nLASTX\t3\nNPOINTS\t3\nXYDATA\n1\t5\n2\t6\n3\t7\n", import_result::problem, 3, 1000, 2000,
         3, {9, 9, 9}, {"Error: DELTA not recognized!" + jasco_help}},
        {"FIRSTX not recognized: 0, and the data are read",
         "DELTAX\t1\nFIRSTX\tx\nLASTX\t3\nNPOINTS\t2\nXYDATA\n1\t5\n2\t6\n", import_result::problem, 2, 0, 3, 3, {5, 6},
         {"Error: FIRSTX not recognized!" + jasco_help}},
        {"NPOINTS not recognized: counted from the table",
         "DELTAX\t1\nFIRSTX\t1\nLASTX\t2\nNPOINTS\t?\nXYDATA\n1\t5\n2\t6\n", import_result::problem, 2, 1, 2, 3, {5, 6},
         {"Error: NPOINTS not recognized!" + jasco_help}},
        {"NPOINTS beyond the table: nothing imported",
         "DELTAX\t1\nFIRSTX\t1\nLASTX\t2\nNPOINTS\t2000000000\nXYDATA\n1\t5\n2\t6\n", import_result::problem, 5, 1000,
         2000, 3, {9, 9},
         {"JASCO text file: NPOINTS is 2000000000, but the table holds only 2 lines. No data imported!"}},
        {"a value that is no number ends the reading",
         "DELTAX\t1\nFIRSTX\t1\nLASTX\t3\nNPOINTS\t3\nXYDATA\n1\t5\n2\tx\n3\t7\n", import_result::problem, 3, 1, 3, 3,
         {5, 9}, {"JASCO text file: no number in line 7 (\"x\")."}},
        {"no XYDATA", "DELTAX\t1\nFIRSTX\t1\nLASTX\t3\nNPOINTS\t3\n", import_result::problem, 5, 1000, 2000, 3, {9},
         {"JASCO text file: no XYDATA line. No data imported!"}},
    };
    // SCOPED_TRACE tags each failure with the case name, since every case runs in one test.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        spectrum s;
        EXPECT_EQ(import(s, "jasco", c.bytes), c.status);
        EXPECT_EQ(s.number_of_points, c.points);
        EXPECT_EQ(s.x_min, c.x_min);
        EXPECT_EQ(s.x_max, c.x_max);
        EXPECT_EQ(s.spectral_unit, c.unit);
        // This guards the slice below against a spectrum that holds fewer values than the case
        // lists.
        ASSERT_GE(s.values.size(), c.values.size());
        EXPECT_EQ(std::vector<float>(s.values.begin(), s.values.begin() + qsizetype(c.values.size())), c.values);
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(Instrument, JascoFixtures)
{
    // first and last are the y values at x_min and x_max, after the import has put the points in
    // order of rising x.
    struct case_t {
        const char* file;
        int points;
        float x_min, x_max;
        int unit;
        float first, last;  // y at x_min and at x_max
    } cases[] = {
        {"jasco/PbSe_batch_4_2012-02-21.txt", 1251, 750, 2000, 1, 0.78552f, 0.02884f},
        {"jasco/uvvis_test.csv", 1001, 500, 1000, 1, -0.0549044f, -0.0983645f},
        {"jasco/ftir_test.csv", 12447, 999.9101f, 7000.335f, 0, 0.572538f, 0.0295649f},  // XUNITS 1/CM
        {"jasco/raman_test.csv", 1024, 545.8049f, 1597.9994f, 0, 199, 204},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture_bytes(QLatin1String(c.file));
        // A missing fixture folder skips the whole test rather than failing it.
        if (bytes.isEmpty())
            GTEST_SKIP() << "fixture folder not found";
        // Content detection is checked on at most the first 4096 bytes; std::min keeps the slice
        // valid for shorter files.
        EXPECT_EQ(spectra::format_by_content(bytes.first(std::min<qsizetype>(bytes.size(), 4096))),
                  spectra::format_by_cli_name(QStringLiteral("jasco")));
        spectrum s;
        // When the status differs, the import's messages are printed to show why.
        EXPECT_EQ(import(s, "jasco", bytes), import_result::ok) << messages().join('\n').toStdString();
        EXPECT_EQ(s.number_of_points, c.points);
        EXPECT_EQ(s.x_min, c.x_min);
        EXPECT_EQ(s.x_max, c.x_max);
        EXPECT_EQ(s.spectral_unit, c.unit);
        // The size is asserted before front() and back() so that a short result cannot be read out
        // of range.
        ASSERT_EQ(s.values.size(), std::size_t(c.points));
        EXPECT_EQ(s.values.front(), c.first);
        EXPECT_EQ(s.values.back(), c.last);
    }
}

// ---- Hitachi ASCII --------------------------------------------------------------------

TEST_F(Instrument, HitachiLayouts)
{
    // The report text for an unexpected unit code. Per the second case, it is a message only: the
    // import still returns ok.
    const QString unexpected = QStringLiteral("Hitachi ASCII format: Unexpected file content.\n"
                                              "Please contact Veltrik Hard- and Software (")
                               + spectra::support_email + QStringLiteral(") and attach the file causing the error.");
    // In the first case the header gives 3 points with the first bound 4000 above the second, 400.
    // The values read as 1, 2, 3 are stored reversed, so they come out as {3, 2, 1} over 400 to
    // 4000.
    struct case_t {
        const char* name;
        QByteArray bytes;
        import_result status;
        int points;
        float x_min, x_max;
        int unit;
        std::vector<float> values;
        QStringList messages;
    } cases[] = {
        {"a > b stores the first value at y[n-1]", "3\r\n4000\r\n400\r\n3\r\nh5\r\nh6\r\n1\r\n2\r\n3\r\n",
         import_result::ok, 3, 400, 4000, 1, {3, 2, 1}, {}},
        {"ascending; another unit code is reported, the import goes on", "3\n400\n4000\n2\n\n\n1\n2\n3\n",
         import_result::ok, 3, 400, 4000, 3, {1, 2, 3}, {unexpected}},
        {"fewer than 2 points", "1\n400\n4000\n3\nx\ny\n1\n", import_result::problem, 5, 1000, 2000, 1, {9},
         {"Number of data points<1. No data imported!"}},
        {"a count beyond the file", "2000000000\n400\n4000\n3\nx\ny\n1\n2\n", import_result::problem, 5, 1000, 2000, 1,
         {9}, {"Hitachi ASCII format: 2000000000 data points announced, but only 2 values follow. No data imported!"}},
        {"a value that is no number", "3\n400\n4000\n3\nx\ny\n1\nabc\n3\n", import_result::problem, 3, 400, 4000, 1,
         {1, 9}, {"Hitachi ASCII format: line 8 holds no value (\"abc\")."}},
        {"another Hitachi export", "Sample:\tx\r\nData Points\r\ns\tAbs\r\n0.0\t0.4\r\n", import_result::problem, 5,
         1000, 2000, 3, {9},
         {"Hitachi ASCII format: the first line holds no number of data points (\"Sample:\"), so this is no Hitachi "
          "ASCII file. No data imported!"}},
    };
    // Unlike the JASCO loop there is no size guard before the slice; every case here leaves at
    // least as many values as it lists.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        spectrum s;
        EXPECT_EQ(import(s, "hitachi", c.bytes), c.status);
        EXPECT_EQ(s.number_of_points, c.points);
        EXPECT_EQ(s.x_min, c.x_min);
        EXPECT_EQ(s.x_max, c.x_max);
        EXPECT_EQ(s.spectral_unit, c.unit);
        EXPECT_EQ(std::vector<float>(s.values.begin(), s.values.begin() + qsizetype(c.values.size())), c.values);
        EXPECT_EQ(messages(), c.messages);
    }
}

// The file must be refused with one message and the spectrum left at its 5 points of 9. Content
// detection must not claim it for any format.
TEST_F(Instrument, HitachiFixtureIsNoHitachiAsciiFile)
{
    // A UV Solutions time-scan report: refused with a message, the spectrum untouched.
    const QByteArray bytes = fixture_bytes(QStringLiteral("hitachi/10cells_970buffer_20imaz_lsz_1.TXT"));
    if (bytes.isEmpty())
        GTEST_SKIP() << "fixture folder not found";
    spectrum s;
    EXPECT_EQ(import(s, "hitachi", bytes), import_result::problem);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("no Hitachi ASCII file")));
    EXPECT_EQ(s.number_of_points, 5);
    EXPECT_EQ(s.values, std::vector<float>(5, 9.0f));
    EXPECT_EQ(spectra::format_by_content(bytes), nullptr);
}

// ---- Minolta --------------------------------------------------------------------------

namespace {

// Builds a header of five label columns and 39 wavelength columns, 360nm up to 360 + 10·38 =
// 740nm. first_column renames only the first wavelength column, so a test can remove the 360nm
// anchor.
QByteArray minolta_table(const QList<QByteArray>& rows, const QByteArray& first_column = "360nm")
{
    QByteArray header = "No\tName\tDate\tMode\tObs";
    for (int k = 0; k < 39; ++k)
        header += '\t' + (k == 0 ? first_column : QByteArray::number(360 + 10 * k) + "nm");
    QByteArray out = header + "\r\n";
    for (const QByteArray& r : rows)
        out += r + "\r\n";
    return out;
}

// The 39 values are start, start+1, …, start+38, written with a decimal comma. For example, start
// 20.5 gives "20,5" up to "58,5". replace_last, if set, replaces the 39th field.
QByteArray minolta_row(const QByteArray& name, float start, const QByteArray& replace_last = {})
{
    QByteArray row = "1\t" + name + "\t2024\tSCI\t10";
    for (int k = 0; k < 39; ++k) {
        QByteArray v = QByteArray::number(start + k).replace('.', ',');
        row += '\t' + (k == 38 && !replace_last.isEmpty() ? replace_last : v);
    }
    return row;
}

}  // namespace

// The choice answers index 1, the second row. That index is 0-based: front 20.5 and back 20.5 + 38
// = 58.5 come from that row.
TEST_F(Instrument, MinoltaSelectionAndValues)
{
    const QByteArray two = minolta_table({minolta_row("first", 10), minolta_row("second", 20.5f)});
    EXPECT_EQ(spectra::format_by_content(two), spectra::format_by_cli_name(QStringLiteral("minolta")));

    recorded_choice q(1);
    spectrum s;
    ASSERT_EQ(import(s, "minolta", two, q), import_result::ok);
    EXPECT_EQ(q.asked, 1);
    EXPECT_EQ(q.caption, QStringLiteral("Select Minolta spectrum"));
    EXPECT_EQ(q.prompt, QStringLiteral("Select the spectrum to be imported from the list below and press OK:"));
    EXPECT_EQ(q.items, QStringList({"1  first  2024  SCI  10", "1  second  2024  SCI  10"}));
    EXPECT_EQ(q.preselected, 0);
    EXPECT_EQ(s.number_of_points, 39);
    EXPECT_EQ(s.x_min, 360.0f);
    EXPECT_EQ(s.x_max, 740.0f);
    EXPECT_EQ(s.spectral_unit, 1);
    EXPECT_EQ(s.values.front(), 20.5f);  // "20,5"
    EXPECT_EQ(s.values.back(), 58.5f);

    // A given number asks nothing; one data line asks nothing either.
    for (auto [bytes, number, expected] : {std::tuple{two, 1, 10.0f}, std::tuple{minolta_table({minolta_row("only", 3)}), 0, 3.0f}}) {
        // Answering 5 would be out of range, so the asked == 0 check is what matters here.
        recorded_choice none(5);
        spectrum t;
        ASSERT_EQ(import(t, "minolta", bytes, none, number), import_result::ok);
        EXPECT_EQ(none.asked, 0);
        EXPECT_EQ(t.values.front(), expected);
    }
}

TEST_F(Instrument, MinoltaProblems)
{
    // Every case fails. The table records how far each one got: a missing 360nm column changes
    // only the count to 39, while a bad field comes after the grid (740, unit 1) is already set.
    struct case_t {
        const char* name;
        QByteArray bytes;
        int spectrum;
        int points;
        float x_max;
        int unit;
        QStringList messages;
    } cases[] = {
        {"no 360nm column: only the count changes", minolta_table({minolta_row("a", 1)}, "355nm"), 1, 39, 2000, 3,
         {"Error reading Minolta data: Could not identify data column"}},
        {"a field that is no number", minolta_table({minolta_row("a", 1, "n/a")}), 1, 39, 740, 1,
         {"Error reading Minolta file - the following string could not be converted to a number:\n\rn/a"}},
        {"no such spectrum", minolta_table({minolta_row("a", 1)}), 3, 39, 2000, 3,
         {"Error reading Minolta data: the file holds 1 spectra, so there is no spectrum 3."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        spectrum s;
        EXPECT_EQ(import(s, "minolta", c.bytes, c.spectrum), import_result::problem);
        EXPECT_EQ(s.number_of_points, c.points);
        EXPECT_EQ(s.x_max, c.x_max);
        EXPECT_EQ(s.spectral_unit, c.unit);
        EXPECT_EQ(messages(), c.messages);
    }
}

// ---- HunterLab UltraScan ----------------------------------------------------------------

TEST_F(Instrument, UltrascanWithoutWavelengthHeaderTakes40Values)
{
    // 45 value fields after the name; the first line is data too.
    QByteArray bytes;
    // Two headerless lines, each with a quoted name, three text fields and 45 numbers (100·line +
    // k). With no wavelength header, content detection is expected not to claim the data.
    for (int line = 0; line < 2; ++line) {
        bytes += "\"sample " + QByteArray::number(line + 1) + "\",x,y,z";
        for (int k = 0; k < 45; ++k)
            bytes += ',' + QByteArray::number(100 * line + k);
        bytes += "\r\n";
    }
    EXPECT_EQ(spectra::format_by_content(bytes), nullptr);
    recorded_choice q(1);
    spectrum s;
    // Answer 1 picks the second line. It yields 40 points from 360 to 750, i.e. 10 nm steps.
    ASSERT_EQ(import(s, "ultrascan", bytes, q), import_result::ok);
    EXPECT_EQ(q.caption, QStringLiteral("HunterLab UltraScan data import"));
    EXPECT_EQ(q.prompt, QStringLiteral("Select the spectrum to be imported from the list below and press OK:"));
    EXPECT_EQ(q.items, QStringList({"sample 1 | x | y | z", "sample 2 | x | y | z"}));
    EXPECT_EQ(q.preselected, 0);
    EXPECT_EQ(s.number_of_points, 40);
    EXPECT_EQ(s.x_min, 360.0f);
    EXPECT_EQ(s.x_max, 750.0f);
    EXPECT_EQ(s.spectral_unit, 1);
    // Fields 2 ... 41: "x", "y", "z" are no numbers and read as 0.
    EXPECT_EQ(s.values[0], 0.0f);
    EXPECT_EQ(s.values[3], 100.0f);
    EXPECT_EQ(s.values[39], 136.0f);
}

TEST_F(Instrument, UltrascanWavelengthHeaderIsSortedAndResampled)
{
    // The wavelength columns come in the order 420, 400, 410. Sorting them turns row a's 3, 1, 2
    // into {1, 2, 3} over 400 to 420. Spaces around the numbers and the extra Note column must not
    // disturb reading.
    const QByteArray bytes = "Name,Date,\"420 nm\",\"400 nm\",\"410 nm\",Note\n"
                             "a,1,3,1,2,x\n"
                             "b,2, 30 , 10 ,20\n";
    spectrum s;
    {
        // preset_answers is asked once and picks the first row; its block ends before the spectrum
        // is checked.
        spectra::preset_answers q;
        ASSERT_EQ(import(s, "ultrascan", bytes, q), import_result::ok);
        EXPECT_EQ(q.asked, 1);
    }
    EXPECT_EQ(s.number_of_points, 3);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 420.0f);
    EXPECT_EQ(s.spectral_unit, 1);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3}));

    spectrum t;
    recorded_choice none(0);
    // Spectrum number 2 selects row b without a question, and it is sorted the same way to {10,
    // 20, 30}.
    ASSERT_EQ(import(t, "ultrascan", bytes, none, 2), import_result::ok);
    EXPECT_EQ(none.asked, 0);
    EXPECT_EQ(t.values, (std::vector<float>{10, 20, 30}));

    spectrum u;
    // A number beyond the two rows fails and leaves u with its original 5 points.
    EXPECT_EQ(import(u, "ultrascan", bytes, 3), import_result::problem);
    EXPECT_EQ(messages(), QStringList{"HunterLab UltraScan: the file holds 2 spectra, so there is no spectrum 3. "
                                      "No data imported!"});
    EXPECT_EQ(u.number_of_points, 5);
}

TEST_F(Instrument, ContentChecksKeepToTheirFormats)
{
    // Each positive sample is claimed by its own format.
    const QByteArray ultrascan = "Name,\"360 nm\",\"370 nm\",\"380 nm\"\n a,1,2,3\n";
    EXPECT_EQ(spectra::format_by_content(ultrascan), spectra::format_by_cli_name(QStringLiteral("ultrascan")));
    const QByteArray jasco = "TITLE\t\nXUNITS\tNANOMETERS\nNPOINTS\t1\nXYDATA\n1\t2\n";
    EXPECT_EQ(spectra::format_by_content(jasco), spectra::format_by_cli_name(QStringLiteral("jasco")));
    // Each sample looks partly like one of the layouts above but must not be claimed by any
    // format. The Hitachi-shaped one shows that this layout is recognised only through its
    // extension or --from, as the CLI cases use it.
    for (const QByteArray& other : {QByteArray("TITLE\nXYDATA\n1 2\n"), QByteArray("wavelength,400 nm\n1,2\n"),
                                    QByteArray("No\t360nm\n1\t2\n"), QByteArray("3\n400\n4000\n3\n\n\n1\n2\n3\n")})
        EXPECT_EQ(spectra::format_by_content(other), nullptr) << other.toStdString();
}

// ---- tracto-cli convert -----------------------------------------------------------------

TEST(InstrumentCli, ConvertsWithSpectrumNumber)
{
    // All inputs and outputs live in this directory, which is also the working directory of the
    // CLI process.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& content) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    // A descending file (FIRSTX 3 to LASTX 1). Once stored by rising x, the first output line is x
    // 1 with y 10.
    write("j.txt", "TITLE\t\r\nDELTAX\t-1\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t3\r\nLASTX\t1\r\nNPOINTS\t3\r\nXYDATA\r\n"
                   "3\t30\r\n2\t20\r\n1\t10\r\n");
    write("h.asp", "3\r\n1\r\n3\r\n3\r\n\r\n\r\n10\r\n20\r\n30\r\n");
    write("m.txt", minolta_table({minolta_row("a", 1), minolta_row("b", 2)}));
    // Two rows, a and b. Spectrum 2 selects b, so its first output line carries 10.
    write("u.csv", "Name,\"360 nm\",\"370 nm\",\"380 nm\"\na,1,2,3\nb,10,20,30\n");
    write("bad.asp", "Sample:\tx\r\n");
    // first_line is compared after trimming, so only its inner spacing has to match the fixed
    // --x-format and --y-format arguments.
    struct case_t {
        QStringList arguments;
        int exit_code;
        QByteArray first_line;  // of the output
    } cases[] = {
        {{"j.txt", "j.xy"}, 0, " 1  10"},  // recognised by content
        {{"h.asp", "h.xy"}, 0, " 1  10"},  // by extension
        {{"h.asp", "h.xy", "--from", "hitachi"}, 0, " 1  10"},
        {{"m.txt", "m.xy", "--from", "minolta"}, 0, "360   1"},
        {{"m.txt", "m.xy", "--from", "minolta", "--spectrum", "2"}, 0, "360   2"},
        {{"u.csv", "u.xy", "--from", "ultrascan"}, 0, "360   1"},
        {{"u.csv", "u.xy", "--spectrum", "2"}, 0, "360  10"},  // by content
        {{"u.csv", "u.xy", "--from", "ultrascan", "--spectrum", "3"}, 1, {}},
        {{"bad.asp", "bad.xy", "--from", "hitachi"}, 1, {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The output is removed first because cases reuse names such as u.xy; otherwise a failing
        // case could see a file left by an earlier success.
        const QString out = dir.filePath(c.arguments[1]);
        QFile::remove(out);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // TRACTO_CLI must expand to the path of the CLI executable. Every case appends the same
        // output formats.
        p.start(QStringLiteral(TRACTO_CLI),
                QStringList{"convert"} + c.arguments + QStringList{"--x-format", "3,0", "--y-format", "4,0"});
        // A conversion that does not finish within 60 seconds fails the test.
        ASSERT_TRUE(p.waitForFinished(60000));
        // On a wrong exit code, the CLI's stderr is printed for diagnosis.
        EXPECT_EQ(p.exitCode(), c.exit_code) << p.readAllStandardError().toStdString();
        QFile f(out);
        // A failed conversion must leave no output file behind.
        if (c.exit_code != 0) {
            EXPECT_FALSE(f.exists());
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readLine().trimmed(), c.first_line.trimmed());
    }
}
