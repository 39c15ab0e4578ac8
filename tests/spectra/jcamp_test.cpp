// JCAMP-DX import: the value forms of the data lines, the two plain layouts, the header
// labels, and the instrument files of the shared fixture folder.
#include "platform/ui_services.h"
#include "spectra/formats/jcamp_decoder.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/spectrum_binary_exports.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using spectra::import_data;
using spectra::import_result;

namespace {

const spectra::spectrum_format& jcamp() { return *spectra::format_by_cli_name(QStringLiteral("jcamp")); }

import_data read(const QByteArray& bytes)
{
    spectra::preset_answers questions;
    return jcamp().read(bytes, {}, questions);
}

std::vector<float> floats(std::initializer_list<double> v) { return {v.begin(), v.end()}; }

QByteArray fixture_bytes(const QString& relative)
{
    const QString path = test_support::fixture(relative);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

TEST(JcampDecoder, ValueFormsOfTheStandard)
{
    const double nan = std::nan("");
    struct case_t {
        const char* text;
        std::vector<double> values;
    } const cases[] = {
        // The same six values in AFFN, commas, PAC, SQZ, DIF and DIF with DUP.
        {"99 98 97 96 98 93", {99, 98, 97, 96, 98, 93}},
        {"99,98,97,96,98,93", {99, 98, 97, 96, 98, 93}},
        {"99+98+97+96+98+93", {99, 98, 97, 96, 98, 93}},
        {"99I8I7I6I8I3", {99, 98, 97, 96, 98, 93}},
        {"99jjjKn", {99, 98, 97, 96, 98, 93}},
        {"99jUKn", {99, 98, 97, 96, 98, 93}},
        {"A000J000JJJ%%", {1000, 2000, 2001, 2002, 2003, 2003, 2003}},
        {"A000J000JU%%", {1000, 2000, 2001, 2002, 2003, 2003, 2003}},
        // Packed negative values, SQZ signs and DUP of a value.
        {"-10247+1201-5196", {-10247, 1201, -5196}},
        {"a0247A201e196", {-10247, 1201, -5196}},
        {"@A5T", {0, 15, 15}},
        {"1S0", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Missing values, a comment, decimals and exponents of free numbers.
        {"1 ? 3", {1, nan, 3}},
        {"?U", {nan, nan, nan}},
        {"1 2 $$ 3 4", {1, 2}},
        {"0.5 -1.25E-2 3e2", {0.5, -0.0125, 300}},
        // In a compressed line "E" is the SQZ digit 5, not an exponent.
        {"853102E610j08", {853102, 5610, 5502}},
        {"1E999", {1, 5999}},
        // A difference or a repeat with nothing before it adds nothing.
        {"J5 S3", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = spectra::jcamp::decode_values(c.text);
        ASSERT_EQ(got.size(), c.values.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.values[i]))
                EXPECT_TRUE(std::isnan(got[i])) << c.text << " at " << i;
            else
                EXPECT_DOUBLE_EQ(got[i], c.values[i]) << c.text << " at " << i;
        }
    }
}

TEST(JcampDecoder, DropsTheCheckValueAfterADifLineOnly)
{
    spectra::jcamp::asdf_decoder d;
    std::vector<double> out;
    // Line 1 ends in DIF form: line 2 repeats its last value (13) first.
    auto info = d.decode_line("100 A0JK", out, 100);
    EXPECT_TRUE(info.has_x);
    EXPECT_EQ(info.x, 100);
    info = d.decode_line("103 A3J", out, 100);
    EXPECT_EQ(info.x_index, 2);  // the abscissa belongs to the repeated point
    // Line 2 ends in DIF form as well; line 3 ends with a plain value, so line 4 has no check.
    d.decode_line("104 A4 A7", out, 100);
    d.decode_line("106 A7", out, 100);
    EXPECT_EQ(out, (std::vector<double>{10, 11, 13, 14, 17, 17}));
    EXPECT_EQ(d.check_failures, 0);
    // A check value that differs is dropped and counted.
    d.decode_line("107 A0J", out, 100);
    d.decode_line("108 A9 A1", out, 100);
    EXPECT_EQ(d.check_failures, 1);
    EXPECT_EQ(out.back(), 11);
    // Room ends the decoding, DUP included.
    std::vector<double> few;
    spectra::jcamp::asdf_decoder e;
    e.decode_line("1 A0Z99999999999", few, 5);
    EXPECT_EQ(few.size(), 5u);
}

namespace {

const QByteArray header_424 = "##TITLE=t\r\n##JCAMP-DX=4.24\r\n";
const QByteArray header_50 = "##TITLE=t\r\n##JCAMP-DX=5.00\r\n";

}  // namespace

TEST(Jcamp, PlainLinesOfBothVersions)
{
    const float keep = std::nanf("");  // the position keeps what it had
    struct case_t {
        const char* name;
        QByteArray file;
        int points;
        float x_min, x_max;
        std::vector<float> values;
    } const cases[] = {
        // 4.24: "+34-5" does not convert, stores nothing and still counts.
        {"4.24 packed signs", header_424 + "##FIRSTX=4000\r\n##LASTX=4002\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n"
                                           "4000 +12+34-5\r\n4002 +7\r\n##END=\r\n",
         3, 4000, 4002, {12, keep, 7}},
        // A leading value without its "+" and the factor.
        {"4.24 factor", header_424 + "##YFACTOR=0.5\r\n##FIRSTX=1\r\n##LASTX=3\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n"
                                     "1 -2+4+6\r\n",
         3, 1, 3, {-1, 2, 3}},
        // Other versions: single blanks; a value that does not convert stores 0.
        {"5.0 blanks", header_50 + "##FIRSTX=4000\r\n##LASTX=4003\r\n##NPOINTS=4\r\n##XYDATA=(X++(Y..Y))\r\n"
                                   "4000 12 -5 7\r\n4003 1.2.3\r\n",
         4, 4000, 4003, {12, -5, 7, 0}},
        {"no version, tabs", "##TITLE=t\r\n##FIRSTX=1\r\n##LASTX=2\r\n##NPOINTS=2\r\n##XYDATA=(X++(Y..Y))\r\n"
                             "  1\t+3 \t-4  \r\n",
         2, 1, 2, {3, -4}},
        // LASTX < FIRSTX: the range turns round and the values with it.
        {"descending", header_50 + "##FIRSTX=30\r\n##LASTX=10\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n30 1 2 3\r\n",
         3, 10, 30, {3, 2, 1}},
        // More values than NPOINTS: reading stops at NPOINTS.
        {"more than npoints", header_424 + "##FIRSTX=1\r\n##LASTX=2\r\n##NPOINTS=2\r\n##XYDATA=(X++(Y..Y))\r\n"
                                           "1 +1+2+3\r\n2 +4\r\n",
         2, 1, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        const import_data d = read(c.file);
        EXPECT_EQ(d.status, import_result::ok) << c.name << " " << d.messages.join(u'|').toStdString();
        ASSERT_TRUE(d.points && d.x_min && d.x_max) << c.name;
        EXPECT_EQ(*d.points, c.points) << c.name;
        EXPECT_EQ(*d.x_min, c.x_min) << c.name;
        EXPECT_EQ(*d.x_max, c.x_max) << c.name;
        ASSERT_EQ(d.values.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            if (std::isnan(c.values[i]))
                EXPECT_TRUE(std::isnan(d.values[i])) << c.name << " at " << i;
            else
                EXPECT_EQ(d.values[i], c.values[i]) << c.name << " at " << i;
        }
    }
}

TEST(Jcamp, AValueThatStoresNothingKeepsTheSpectrumsValue)
{
    ui::noninteractive_ui_services quiet;
    quiet.quiet = true;
    ui::scoped_services scope(&quiet);
    spectra::nv_generic_y_field s(QStringLiteral("s"));
    s.set_number_of_points(3);
    s.values = {9, 9, 9};
    spectra::preset_answers q;
    const QByteArray file = header_424 + "##FIRSTX=4002\r\n##LASTX=4000\r\n##NPOINTS=3\r\n##XYUNITS=x\r\n"
                                         "##XUNITS=1/CM\r\n##YUNITS= TRANSMITTANCE\r\n##XYDATA=(X++(Y..Y))\r\n"
                                         "4002 +12+34-5+7\r\n";
    EXPECT_EQ(spectra::import_from_bytes(s, jcamp(), file, {}, q), import_result::ok);
    EXPECT_EQ(s.values, floats({7, 9, 12}));
    EXPECT_EQ(s.x_min, 4000);
    EXPECT_EQ(s.x_max, 4002);
    // 1/CM is a spectral unit: the spectrum takes it, and the axis its texts.
    EXPECT_EQ(s.spectral_unit, 0);
    EXPECT_EQ(s.plot_parameters.x_axis.axis_text, QStringLiteral("Wavenumber"));
    EXPECT_EQ(s.plot_parameters.x_axis.unit_text, QStringLiteral("1/cm"));
    EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QStringLiteral(" TRANSMITTANCE"));  // not trimmed
}

TEST(Jcamp, XUnitsSetTheUnitWhereTheyNameOne)
{
    ui::scripted_ui_services quiet;
    ui::scoped_services scope(&quiet);
    struct case_t {
        const char* xunits;  // nullptr: no ##XUNITS line
        int unit;            // afterwards; the spectrum had 4 (THz)
        const char* axis_text;
        const char* unit_text;
    } const cases[] = {
        {"1/CM", 0, "Wavenumber", "1/cm"},
        {" NANOMETERS", 1, "Wavelength", "nm"},
        {"MICROMETERS", 3, "Wavelength", "micron"},
        {"EV", 2, "Energy", "eV"},
        {"HZ", 5, "HZ", ""},          // a unit, but no spectral one: none, the file's text
        {"SECONDS", 5, "SECONDS", ""},
        {"ARBITRARY UNITS", 4, "ARBITRARY UNITS", "THz"},  // states nothing: as before
        {nullptr, 4, "Frequency", "THz"},
    };
    for (const case_t& c : cases) {
        spectra::nv_generic_y_field s(QStringLiteral("s"));
        s.set_grid(3, 4, 1, 2);
        spectra::preset_answers q;
        QByteArray file = header_424 + "##FIRSTX=1\r\n##LASTX=3\r\n##NPOINTS=3\r\n";
        if (c.xunits)
            file += QByteArray("##XUNITS=") + c.xunits + "\r\n";
        file += "##XYDATA=(X++(Y..Y))\r\n1 +1+2+3\r\n";
        EXPECT_EQ(spectra::import_from_bytes(s, jcamp(), file, {}, q), import_result::ok) << c.xunits;
        EXPECT_EQ(int(s.spectral_unit), c.unit) << (c.xunits ? c.xunits : "none");
        EXPECT_EQ(s.plot_parameters.x_axis.axis_text, QLatin1String(c.axis_text)) << (c.xunits ? c.xunits : "none");
        EXPECT_EQ(s.plot_parameters.x_axis.unit_text, QLatin1String(c.unit_text)) << (c.xunits ? c.xunits : "none");
    }
}

TEST(Jcamp, AnImportAfterAnotherLeavesNoStaleYText)
{
    // After a JCAMP file's TRANSMITTANCE: a file that names its quantity shows it, one that
    // names none shows the default.
    ui::scripted_ui_services quiet;
    ui::scoped_services scope(&quiet);
    spectra::nv_generic_y_field s(QStringLiteral("s"));
    spectra::preset_answers q;
    const QByteArray jcamp_file = header_424 + "##FIRSTX=1\r\n##LASTX=3\r\n##NPOINTS=3\r\n##XUNITS=1/CM\r\n"
                                               "##YUNITS=TRANSMITTANCE\r\n##XYDATA=(X++(Y..Y))\r\n1 +1+2+3\r\n";
    ASSERT_EQ(spectra::import_from_bytes(s, jcamp(), jcamp_file, {}, q), import_result::ok);
    EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QStringLiteral("TRANSMITTANCE"));
    const spectra::spectrum_format* spc = spectra::format_by_cli_name(QStringLiteral("spc"));
    QByteArray absorbance = spectra::spc_bytes({1, 2, 3}, 400, 800, 1);
    absorbance[29] = 2;  // y type: absorbance
    ASSERT_EQ(spectra::import_from_bytes(s, *spc, absorbance, {}, q), import_result::ok);
    EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QStringLiteral("Absorbance"));
    EXPECT_EQ(s.spectral_unit, 1);
    const spectra::spectrum_format* xy = spectra::format_by_cli_name(QStringLiteral("xy"));
    ASSERT_EQ(spectra::import_from_bytes(s, *xy, "400 2\n500 3\n600 4\n", {}, q), import_result::ok);
    EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QStringLiteral("y-axis"));
    EXPECT_EQ(s.plot_parameters.y_axis.unit_text, QString());
}

TEST(Jcamp, HeaderAndTableVariants)
{
    struct case_t {
        const char* name;
        QByteArray file;
        int points;
        float x_min, x_max;
        std::vector<float> values;  // the first ones
        const char* message;        // a part of the only message, "" none
    } const cases[] = {
        // Labels compared without blanks, dashes, slashes, underscores and case.
        {"label spellings", "##title=t\n##JCAMP DX=5.0\n##Y_FACTOR=2\n##First-X=1\n##last x=3\n##n/points= 3\n"
                            "##XY DATA=(X++(Y..Y))\n1 1 2 3\n",
         3, 1, 3, {2, 4, 6}, ""},
        // No NPOINTS: counted; no LASTX: FIRSTX + DELTAX (n - 1).
        {"no npoints", "##TITLE=t\n##FIRSTX=100\n##DELTAX=-2\n##XYDATA=(X++(Y..Y))\n100 1 2\n96 3\n##END=\n", 3, 96, 100,
         {3, 2, 1}, ""},
        // No FIRSTX, LASTX or DELTAX: the abscissas times XFACTOR.
        {"abscissas only", "##TITLE=t\n##XFACTOR=0.5\n##XYDATA=(X++(Y..Y))\n10 1 2\n14 3 4\n", 4, 5, 8, {1, 2, 3, 4}, ""},
        // A compressed table with its Y check.
        {"difdup", "##TITLE=t\n##JCAMP-DX=4.24\n##FIRSTX=1\n##LASTX=6\n##NPOINTS=6\n##XYDATA=(X++(Y..Y))\n"
                   "1A0JT\n3A2J%\n5A3%\n",
         6, 1, 6, {10, 11, 12, 13, 13, 13}, ""},
        // A pair table, resampled.
        {"pairs", "##TITLE=t\n##XFACTOR=10\n##YFACTOR=0.5\n##NPOINTS=3\n##XYPOINTS=(XY..XY)\n3, 6; 1, 2\n2, 4;\n", 3, 10,
         30, {1, 2, 3}, ""},
        // The first spectrum block of a linked file.
        {"link", "##TITLE=all\n##JCAMP-DX=5.0\n##DATA TYPE=LINK\n##BLOCKS=2\n##TITLE=a\n##YFACTOR=10\n"
                 "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n1 1 2\n##END=\n##TITLE=b\n##FIRSTX=5\n"
                 "##LASTX=6\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n5 8 9\n##END=\n##END=\n",
         2, 1, 2, {10, 20}, ""},
        // A file that ends early keeps its count and says so.
        {"ends early", "##TITLE=t\n##FIRSTX=1\n##LASTX=4\n##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n1 5 6\n##END=\n##TITLE=u\n"
                       "##XYDATA=(X++(Y..Y))\n1 7 8\n",
         4, 1, 4, {5, 6}, "end after 2 of 4 points"},
        // A count the file cannot back takes the points read.
        {"npoints beyond the file", "##TITLE=t\n##FIRSTX=1\n##LASTX=2\n##NPOINTS=2000000000\n##XYDATA=(X++(Y..Y))\n1 5 6\n",
         2, 1, 2, {5, 6}, "end after 2 of 2000000000 points"},
    };
    for (const auto& c : cases) {
        const import_data d = read(c.file);
        ASSERT_TRUE(d.points && d.x_min && d.x_max) << c.name;
        EXPECT_EQ(*d.points, c.points) << c.name;
        EXPECT_FLOAT_EQ(*d.x_min, c.x_min) << c.name;
        EXPECT_FLOAT_EQ(*d.x_max, c.x_max) << c.name;
        ASSERT_GE(d.values.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(d.values[i], c.values[i]) << c.name << " at " << i;
        if (*c.message) {
            ASSERT_EQ(d.messages.size(), 1) << c.name;
            EXPECT_TRUE(d.messages[0].contains(QLatin1String(c.message))) << d.messages[0].toStdString();
            EXPECT_EQ(d.status, import_result::problem) << c.name;
        } else {
            EXPECT_TRUE(d.messages.isEmpty()) << c.name << " " << d.messages.join(u'|').toStdString();
            EXPECT_EQ(d.status, import_result::ok) << c.name;
        }
    }
}

TEST(Jcamp, FilesWithoutATableSetNothing)
{
    for (const QByteArray& file : {QByteArray("##TITLE=t\n##NPOINTS=5\n##PEAK TABLE=(XY..XY)\n1,2\n##END=\n"),
                                  QByteArray("##TITLE=t\n##XYDATA=(X++(Y..Y))\n##END=\n"), QByteArray()}) {
        const import_data d = read(file);
        EXPECT_EQ(d.status, import_result::problem) << file.toStdString();
        EXPECT_FALSE(d.points);
        EXPECT_TRUE(d.values.empty());
    }
}

TEST(Jcamp, ContentCheckAndExtensions)
{
    EXPECT_TRUE(jcamp().looks_like("##TITLE= 107-07-3\r\n##JCAMP-DX=4.24\r\n"));
    EXPECT_TRUE(jcamp().looks_like("\xEF\xBB\xBF\r\n##JCAMPDX= 5.0\n"));
    EXPECT_FALSE(jcamp().looks_like("TITLE\tx\nXYDATA\n"));
    EXPECT_FALSE(jcamp().looks_like("## comment\n"));
    for (const char* name : {"a.dx", "a.JDX", "a.jcm"})
        EXPECT_EQ(spectra::format_by_extension(QLatin1String(name)), &jcamp()) << name;
}

namespace {

struct fixture_case {
    const char* file;
    int points;
    float x_min, x_max;
    std::vector<std::pair<int, float>> values;  // index, value (relative tolerance 1e-5)
};

}  // namespace

TEST(Jcamp, InstrumentFiles)
{
    // The first 30 ordinates of the 1H NMR excerpts, written in four forms.
    const std::vector<float> nmr = {-10247, 1201,  -5196, 7245,  -5777, 5015, -8583, -3100, -5715, 5930,
                                    -5081,  11289, -6620, 2672,  1351,  6389, -4556, -258,  3665,  5691,
                                    -2155,  -1258, -624,  10,    -717,  -2215, -1712, -474,  -289,  -1613};
    auto nmr_excerpt = [&](const char* file, int n) {
        // FIRSTX 5592.84 falling by 0.34138 per point; stored ascending, so the file's first
        // ordinate is the last value.
        fixture_case c{file, n, float(5592.84116331095 - 0.341380770512785 * (n - 1)), 5592.84116331095f, {}};
        for (int i = 0; i < std::min(n, 30); ++i)
            c.values.push_back({n - 1 - i, nmr[std::size_t(i)]});
        return c;
    };
    std::vector<fixture_case> cases = {
        nmr_excerpt("jcamp/jcamp-fix.dx", 8),
        nmr_excerpt("jcamp/jcamp-packed.dx", 30),
        nmr_excerpt("jcamp/jcamp-difdup.dx", 30),
        nmr_excerpt("jcamp/jcamp-squeezed.dx", 38),
        nmr_excerpt("jcamp/jcamp-difdup-full.dx", 16384),
        nmr_excerpt("jcamp/jcamp-squeezed-full.dx", 16384),
        // Bruker IR, 4.24 DIFDUP; "853102E610" on its last line is SQZ, not an exponent.
        {"jcamp/BRUKER1.JCM", 3735, 400.1619262f, 4000.655017f,
         {{3734, 7460 * 1.220703125e-2f}, {3733, 7463 * 1.220703125e-2f}, {3732, 7471 * 1.220703125e-2f}, {0, 57.6416f}}},
        // Perkin-Elmer 1800 IR, 4.24 with "+" packed values.
        {"jcamp/PE1800.DX", 3301, 700, 4000, {{3300, 1.0160f}, {3299, 1.0159f}, {3298, 1.0159f}, {0, 1.0124f}}},
        // Perkin-Elmer UV/VIS, 4.24 with indented blank-separated values.
        {"pe_asc/Sample15.Sample.DX", 126, 250, 1500, {{125, 0.506990f}}},
        // A linked file of two IR blocks written as pair tables: the first block.
        {"jcamp/example_compound_file.jdx", 2074, 3999.691f, 11995.21f, {{2073, 0.032112f}}},
    };
    int found = 0;
    for (const auto& c : cases) {
        const QByteArray bytes = fixture_bytes(QLatin1String(c.file));
        if (bytes.isEmpty())
            continue;
        ++found;
        EXPECT_TRUE(jcamp().looks_like(bytes.first(std::min<qsizetype>(bytes.size(), 4096)))) << c.file;
        const import_data d = read(bytes);
        EXPECT_EQ(d.status, import_result::ok) << c.file << " " << d.messages.join(u'|').toStdString();
        ASSERT_TRUE(d.points && d.x_min && d.x_max) << c.file;
        EXPECT_EQ(*d.points, c.points) << c.file;
        EXPECT_EQ(d.values.size(), std::size_t(c.points)) << c.file;
        EXPECT_NEAR(*d.x_min, c.x_min, 1e-3) << c.file;
        EXPECT_NEAR(*d.x_max, c.x_max, 1e-3) << c.file;
        for (const auto& [i, v] : c.values) {
            ASSERT_LT(std::size_t(i), d.values.size()) << c.file;
            EXPECT_NEAR(d.values[std::size_t(i)], v, std::abs(v) * 1e-5) << c.file << " at " << i;
        }
        for (float v : d.values)
            ASSERT_TRUE(std::isfinite(v)) << c.file;
    }
    if (found == 0)
        GTEST_SKIP() << "fixture folder absent";
}

TEST(Jcamp, FullNmrFilesSumAsKnown)
{
    // The known sum of x (ppm) and y over both 16384-point files, less the x part.
    const double x_sum = 16384 * (12.31284 + -1.6646457842364946) / 2;
    const double y_sum = 11044828778.007011 - x_sum;
    int found = 0;
    for (const char* file : {"jcamp/jcamp-difdup-full.dx", "jcamp/jcamp-squeezed-full.dx"}) {
        const QByteArray bytes = fixture_bytes(QLatin1String(file));
        if (bytes.isEmpty())
            continue;
        ++found;
        const import_data d = read(bytes);
        ASSERT_EQ(d.values.size(), 16384u) << file;
        EXPECT_NEAR(std::accumulate(d.values.begin(), d.values.end(), 0.0), y_sum, y_sum * 1e-7) << file;
    }
    if (found == 0)
        GTEST_SKIP() << "fixture folder absent";
}

TEST(Jcamp, ConvertRecognisesTheContentWhateverTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray file = "##TITLE=t\r\n##JCAMP-DX=4.24\r\n##FIRSTX=1\r\n##LASTX=3\r\n##NPOINTS=3\r\n"
                            "##XYDATA=(X++(Y..Y))\r\n1 A0JJ\r\n##END=\r\n";
    for (const char* name : {"s.txt", "s.dx"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    struct case_t {
        QStringList arguments;
    } const cases[] = {
        {{"convert", "s.txt", "out1.xy", "--x-format", "3,0", "--y-format", "4,0"}},
        {{"convert", "s.dx", "out2.xy", "--from", "jcamp", "--x-format", "3,0", "--y-format", "4,0"}},
    };
    int k = 1;
    for (const auto& c : cases) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TRACTO_CLI), c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile out(dir.filePath(QStringLiteral("out%1.xy").arg(k++)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), QByteArray("  1  10\r\n  2  11\r\n  3  12\r\n"));
    }
}
