// SOPRA files as found in the wild (.nk with any separators, the star-delimited .MAT)
// and refractiveindex.info YAML files: the fixtures against their known values, each
// layout branch on a small sample, and malformed files named by line.
#include "basics/units.h"
#include "optics/formats/complex_format_registry.h"
#include "optics/formats/rii_yaml_format.h"
#include "optics/formats/sopra_wild_format.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

using optics::formats::nk_table;
using optics::formats::read_rii_yaml;
using optics::formats::read_sopra_wild;

namespace {

// Returns empty bytes both when test_support::fixture finds no such file (empty path) and when the
// file cannot be opened, so either case reaches SKIP_WITHOUT as a missing fixture.
QByteArray fixture_bytes(const QString& name)
{
    const QString path = test_support::fixture(QStringLiteral("nk/") + name);
    if (path.isEmpty())
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expands to a bare if statement whose GTEST_SKIP returns from the enclosing test body. Inside the
// loop of NkAndMatPairsAgree, one missing file therefore skips the whole test, not just its pair.
#define SKIP_WITHOUT(bytes, name)                                        \
    if ((bytes).isEmpty())                                               \
    GTEST_SKIP() << "fixture nk/" << (name) << " not present"

bool names_line(const nk_table& t, int line)
{
    const QString tag = QStringLiteral("line %1:").arg(line);
    for (const QString& m : t.messages)
        if (m.startsWith(tag))
            return true;
    return false;
}

}  // namespace

TEST(SopraWild, AgNkFirstAndLastLinesInEv)
{
    const QByteArray bytes = fixture_bytes(QStringLiteral("Ag.nk"));
    SKIP_WITHOUT(bytes, "Ag.nk");
    const nk_table t = read_sopra_wild(bytes);
    ASSERT_TRUE(t.ok) << t.messages.join(QLatin1Char('\n')).toStdString();
    // The table comes back sorted by ascending wavelength. The file's last line, at the highest
    // photon energy, is therefore the first row.
    ASSERT_EQ(t.wavelength_um.size(), 121u);
    // Ascending wavelength: 6.6 eV (the last line) comes first.
    EXPECT_NEAR(t.wavelength_um.front(), optics::formats::micron_ev / 6.6, 1e-12);
    EXPECT_DOUBLE_EQ(t.n.front(), 0.995);
    EXPECT_DOUBLE_EQ(t.k.front(), 1.13);
    // The 0.6 eV line, the longest wavelength, ends the table. Wavelength in µm is micron_ev
    // divided by the energy in eV.
    EXPECT_NEAR(t.wavelength_um.back(), optics::formats::micron_ev / 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(t.n.back(), 1.064);
    EXPECT_DOUBLE_EQ(t.k.back(), 14.4);
}

TEST(SopraWild, NkAndMatPairsAgree)
{
    // Each .nk file is compared with its .MAT twin, row by row.
    for (const auto& [nk_name, mat_name] : {std::pair{"Al2o3.nk", "AL2O3.MAT"}, std::pair{"Ag.nk", "AG.MAT"}}) {
        const QByteArray nk_bytes = fixture_bytes(QLatin1String(nk_name));
        const QByteArray mat_bytes = fixture_bytes(QLatin1String(mat_name));
        SKIP_WITHOUT(nk_bytes, nk_name);
        SKIP_WITHOUT(mat_bytes, mat_name);
        const nk_table nk = read_sopra_wild(nk_bytes);
        const nk_table mat = read_sopra_wild(mat_bytes);
        ASSERT_TRUE(nk.ok && mat.ok) << nk_name;
        // The row counts must match before the loop below indexes both tables with the same i.
        ASSERT_EQ(nk.wavelength_um.size(), mat.wavelength_um.size()) << nk_name;
        for (std::size_t i = 0; i < nk.n.size(); ++i) {
            // The .MAT wavelengths were converted from eV with another constant: 1e-4 relative.
            EXPECT_NEAR(nk.wavelength_um[i], mat.wavelength_um[i], 1e-4 * mat.wavelength_um[i]) << nk_name << " " << i;
            // n and k agree to 1e-6, so only the wavelength column differs between the two
            // layouts.
            EXPECT_NEAR(nk.n[i], mat.n[i], 1e-6) << nk_name << " " << i;
            EXPECT_NEAR(nk.k[i], mat.k[i], 1e-6) << nk_name << " " << i;
        }
    }
    // Not guarded by SKIP_WITHOUT. A missing file gives empty bytes, which read_sopra_wild refuses
    // (see MalformedFilesNameTheLine), so the block below is simply skipped.
    const nk_table al = read_sopra_wild(fixture_bytes(QStringLiteral("AL2O3.MAT")));
    if (al.ok) {
        // Multiplying by 1000 turns µm into nm: the .MAT rows run from 250 to 900 nm.
        EXPECT_DOUBLE_EQ(al.wavelength_um.front() * 1000, 250);
        EXPECT_DOUBLE_EQ(al.wavelength_um.back() * 1000, 900);
        EXPECT_DOUBLE_EQ(al.n.front(), 1.7331);
        EXPECT_DOUBLE_EQ(al.n.back(), 1.6509);
    }
}

TEST(SopraWild, LayoutsOfSmallSamples)
{
    // One layout: the bytes, plus the expected wavelengths in µm, n and k in ascending wavelength
    // order.
    struct sample {
        const char* name;
        QByteArray bytes;
        std::vector<double> um, n, k;
    };
    // The first header field picks the unit (4 nm, 2 µm, 3 1/cm), then come start, end and an
    // interval count, which gives count+1 rows. Example: "4 500 700 2" means 0.5, 0.6 and 0.7 µm.
    // In 1/cm, 10000 and 20000 become 1 and 0.5 µm, so the rows are reversed and n becomes {1.6,
    // 1.5}. In the .MAT sample, rows are sorted by wavelength in nm, and the DATA1 row after EOF*
    // is ignored.
    const sample samples[] = {
        {"blanks, leading dots, LF", "4 500 700 2\n1.5 .1\n +1.6 0.2\n.17e1 3E-1\n", {0.5, 0.6, 0.7}, {1.5, 1.6, 1.7}, {0.1, 0.2, 0.3}},
        {"commas, CR LF", "2,.5,.7,2\r\n1.5,.1\r\n1.6,.2\r\n1.7,.3\r\n\r\n", {0.5, 0.6, 0.7}, {1.5, 1.6, 1.7}, {0.1, 0.2, 0.3}},
        {"tabs and semicolons, 1/cm", "3\t10000;20000\t1\n1.5;0\n1.6\t0.5 trailing text\n", {0.5, 1.0}, {1.6, 1.5}, {0.5, 0}},
        {"MAT out of order", "VERSION*1*\nFORMAT*1*\nPOINTS*2*\nDATA1*1*6.0e2*2.0*0.5*\nDATA1*2*4.0e2*1.5*0*\nEOF*\nDATA1*3*1*1*1*\n",
         {0.4, 0.6}, {1.5, 2.0}, {0, 0.5}},
    };
    for (const sample& s : samples) {
        const nk_table t = read_sopra_wild(s.bytes);
        // Only EXPECT here, but the ASSERT on the size stops the loop before it could index past a
        // short table.
        EXPECT_TRUE(t.ok) << s.name << ": " << t.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(t.wavelength_um.size(), s.um.size()) << s.name;
        for (std::size_t i = 0; i < s.um.size(); ++i) {
            EXPECT_NEAR(t.wavelength_um[i], s.um[i], 1e-12) << s.name;
            EXPECT_DOUBLE_EQ(t.n[i], s.n[i]) << s.name;
            EXPECT_DOUBLE_EQ(t.k[i], s.k[i]) << s.name;
        }
    }
}

TEST(SopraWild, MalformedFilesNameTheLine)
{
    // line is the line the error must name. rows_kept is how many rows the reader still returns
    // after the failure.
    struct sample {
        const char* name;
        QByteArray bytes;
        int line;
        std::size_t rows_kept;
    };
    const sample samples[] = {
        {"unknown unit", "7 1 2 1\n1 0\n1 0\n", 1, 0},
        {"bad number in a row", "4 500 700 2\n1.5 0.1\n1.6 x\n1.7 0.3\n", 3, 1},
        {"only n", "4 500 700 2\n1.5 0.1\n1.6\n", 3, 1},
        {"too few rows", "4 500 700 3\n1.5 0.1\n1.6 0.2\n", 3, 2},
        // A header count far beyond the file must not size anything.
        {"huge interval count", "4 500 700 2000000000\n1.5 0.1\n", 2, 1},
        {"no range", "4 500 500 2\n1 0\n1 0\n1 0\n", 1, 0},
        // Positions whose wavelengths overflow, or whose grid cancels to zero.
        {"eV position near zero", "1 1e-310 2 1\n2 1\n2 1\n", 1, 0},
        {"eV positions cancelling", "1 4E42 2 1\n2 1\n2 1\n", 1, 0},
        {"1/cm position near zero", "3 1e-310 2 1\n2 1\n2 1\n", 1, 0},
        {"MAT bad wavelength", "VERSION*1*\nDATA1*1*abc*1*0*\n", 2, 0},
        {"MAT short row", "POINTS*1*\nDATA1*1*500*1*\n", 2, 0},
        {"MAT unknown format", "VERSION*1*\nFORMAT*2*\nDATA1*1*500*1*0*\n", 2, 0},
    };
    for (const sample& s : samples) {
        const nk_table t = read_sopra_wild(s.bytes);
        EXPECT_FALSE(t.ok) << s.name;
        EXPECT_TRUE(names_line(t, s.line)) << s.name << ": " << t.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(t.n.size(), s.rows_kept) << s.name;
        // Even a failed read leaves the wavelength and n columns the same length.
        EXPECT_EQ(t.wavelength_um.size(), t.n.size()) << s.name;
    }
    // Empty input fails, as does a .MAT file with a header but no DATA1 rows.
    EXPECT_FALSE(read_sopra_wild(QByteArray()).ok);
    EXPECT_FALSE(read_sopra_wild(QByteArray("VERSION*1*\nEOF*\n")).ok);
}

TEST(RiiYaml, FixturesAgainstKnownValues)
{
    const QByteArray au = fixture_bytes(QStringLiteral("Au-Johnson.yml"));
    SKIP_WITHOUT(au, "Au-Johnson.yml");
    const nk_table gold = read_rii_yaml(au);
    ASSERT_TRUE(gold.ok) << gold.messages.join(QLatin1Char('|')).toStdString();
    // Without a grid, a tabulated nk file yields its own points, all inside the data.
    EXPECT_FALSE(gold.beyond_data);
    EXPECT_DOUBLE_EQ(gold.wavelength_um.front(), 0.1879);
    EXPECT_DOUBLE_EQ(gold.n.front(), 1.28);
    EXPECT_DOUBLE_EQ(gold.k.front(), 1.188);

    const QByteArray bk7 = fixture_bytes(QStringLiteral("N-BK7.yml"));
    const QByteArray silica = fixture_bytes(QStringLiteral("SiO2-Malitson.yml"));
    SKIP_WITHOUT(bk7, "N-BK7.yml");
    SKIP_WITHOUT(silica, "SiO2-Malitson.yml");
    // The grid comes back sorted ascending: {0.5876, 0.5} is returned as 0.5 then 0.5876.
    const nk_table glass = read_rii_yaml(bk7, {0.5876, 0.5});
    ASSERT_TRUE(glass.ok) << glass.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(glass.wavelength_um[1], 0.5876);
    // n at 0.5876 µm comes from the file's dispersion formula, within 1e-4 of 1.5168.
    EXPECT_NEAR(glass.n[1], 1.5168, 1e-4);
    EXPECT_DOUBLE_EQ(glass.k[0], 9.5781e-09);  // tabulated k at 0.5 µm
    // Without a grid, the formula is evaluated at the k table's points.
    const nk_table glass_points = read_rii_yaml(bk7);
    ASSERT_TRUE(glass_points.ok);
    EXPECT_EQ(glass_points.wavelength_um.size(), 25u);

    // This file has no k data, so k is 0.
    const nk_table fused = read_rii_yaml(silica, {0.5876});
    ASSERT_TRUE(fused.ok);
    EXPECT_NEAR(fused.n[0], 1.4585, 1e-4);
    EXPECT_EQ(fused.k[0], 0.0);
    EXPECT_EQ(read_rii_yaml(silica).wavelength_um.size(), 201u);
}

TEST(RiiYaml, TablesCombineAndClampBeyondTheData)
{
    // The n rows are written in descending order, and the k table covers 0.5 .. 0.7 µm, which is
    // offset from n's 0.4 .. 0.6 µm.
    const QByteArray file = "DATA:\n"
                            "  - type: tabulated n\n"
                            "    data: |\n"
                            "        0.6 1.6\n"
                            "        0.4 1.4\n"
                            "  - type: tabulated k\n"
                            "    data: |\n"
                            "        0.5 0.1\n"
                            "        0.7 0.3\n";
    const nk_table points = read_rii_yaml(file);
    ASSERT_TRUE(points.ok) << points.messages.join(QLatin1Char('|')).toStdString();
    // With no grid, the points are the n table's wavelengths, sorted ascending.
    ASSERT_EQ(points.wavelength_um, (std::vector<double>{0.4, 0.6}));
    EXPECT_EQ(points.n, (std::vector<double>{1.4, 1.6}));
    // k is clamped below 0.5 µm, and the grid is flagged as reaching beyond the k data.
    EXPECT_NEAR(points.k[0], 0.1, 1e-12);
    // k at 0.6 µm is interpolated halfway between 0.1 at 0.5 µm and 0.3 at 0.7 µm.
    EXPECT_NEAR(points.k[1], 0.2, 1e-12);
    EXPECT_TRUE(points.beyond_data);

    // Both grid points (sorted to 0.5 and 0.55) lie inside both tables, so nothing is flagged.
    // n(0.55) = 1.4 + 0.15/0.2·0.2 = 1.55, and k(0.55) = 0.1 + 0.05/0.2·0.2 = 0.15.
    const nk_table grid = read_rii_yaml(file, {0.55, 0.5});
    ASSERT_TRUE(grid.ok);
    EXPECT_FALSE(grid.beyond_data);
    EXPECT_NEAR(grid.n[0], 1.5, 1e-12);
    EXPECT_NEAR(grid.n[1], 1.55, 1e-12);
    EXPECT_NEAR(grid.k[1], 0.15, 1e-12);

    // Formula 5 is c0 + c1·λ^c2, here 1.5 + 0.01/λ², valid from 0.5 to 1.0 µm.
    const QByteArray formula = "DATA:\n  - type: formula 5\n    wavelength_range: 0.5 1.0\n"
                               "    coefficients: 1.5 0.01 -2\n";
    // 0.25 and 2.0 µm both lie outside the range, so each is clamped to the nearer end, and
    // beyond_data is set.
    const nk_table outside = read_rii_yaml(formula, {0.25, 2.0});
    ASSERT_TRUE(outside.ok);
    EXPECT_TRUE(outside.beyond_data);
    EXPECT_NEAR(outside.n[0], 1.5 + 0.01 / 0.25, 1e-12);  // the value at 0.5 µm
    EXPECT_NEAR(outside.n[1], 1.51, 1e-12);               // the value at 1.0 µm
}

TEST(RiiYaml, EveryFormulaAgainstItsDefinition)
{
    const double l = 0.8, l2 = l * l;
    struct sample {
        int number;
        std::vector<double> c;
        double n;
    };
    // Formula 1 squares its pole coefficient (0.07² = 0.0049) while formula 2 uses it as given.
    // Formula 1's trailing 0.4 has no pole after it, so it counts as 0.4·λ²/λ². Formula 3 pairs
    // coefficient and exponent: 0.1·λ² and −0.01·λ⁻².
    const sample samples[] = {
        {1, {0.1, 0.6, 0.07, 0.4}, std::sqrt(1.1 + 0.6 * l2 / (l2 - 0.0049) + 0.4 * l2 / l2)},
        {2, {0.1, 0.6, 0.07}, std::sqrt(1.1 + 0.6 * l2 / (l2 - 0.07))},
        {3, {2.0, 0.1, 2, -0.01, -2}, std::sqrt(2.0 + 0.1 * l2 - 0.01 / l2)},
        {4, {2.0, 0.5, 2, 0.2, 2, 0.1, 1, 0.3, 1, 0.01, 2}, std::sqrt(2.0 + 0.5 * l2 / (l2 - 0.04) + 0.1 * l / (l2 - 0.3) + 0.01 * l2)},
        {5, {1.5, 0.004, -2}, 1.5 + 0.004 / l2},
        {6, {1e-4, 0.01, 200}, 1 + 1e-4 + 0.01 / (200 - 1 / l2)},
        {7, {1.5, 0.01, 0.001, -0.002, 1e-4, 1e-6},
         1.5 + 0.01 / (l2 - 0.028) + 0.001 / ((l2 - 0.028) * (l2 - 0.028)) - 0.002 * l2 + 1e-4 * l2 * l2 + 1e-6 * l2 * l2 * l2},
        {8, {0.2, 0.1, 0.01, 0.001}, [&] {
             const double b = 0.2 + 0.1 * l2 / (l2 - 0.01) + 0.001 * l2;
             return std::sqrt((1 + 2 * b) / (1 - b));
         }()},
        {9, {2.0, 0.01, 0.02, 0.1, 0.5, 0.04}, std::sqrt(2.0 + 0.01 / (l2 - 0.02) + 0.1 * 0.3 / (0.09 + 0.04))},
    };
    for (const sample& s : samples) {
        EXPECT_NEAR(optics::formats::rii_formula_n(s.number, s.c, l), s.n, 1e-12) << "formula " << s.number;
        // Each formula is also read through a one-block file. The range 0.2 .. 2 µm contains λ =
        // 0.8, so no clamping happens.
        QByteArray file = "DATA:\n  - type: formula " + QByteArray::number(s.number) +
                          "\n    wavelength_range: 0.2 2\n    coefficients:";
        for (double c : s.c)
            file += ' ' + QByteArray::number(c, 'g', 17);
        const nk_table t = read_rii_yaml(file + '\n', {l});
        ASSERT_TRUE(t.ok) << s.number << t.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_NEAR(t.n[0], s.n, 1e-12) << "formula " << s.number;
    }
}

TEST(RiiYaml, MalformedFilesNameTheLine)
{
    struct sample {
        const char* name;
        QByteArray bytes;
        int line;
    };
    const sample samples[] = {
        {"broken YAML", "DATA:\n  - type: tabulated nk\n    data: [1, 2\n  - x: }\n", 4},
        {"bad number in the table", "DATA:\n  - type: tabulated nk\n    data: |\n        0.5 1 0\n        0.6 1.x 0\n", 5},
        {"short row", "DATA:\n  - type: tabulated nk\n    data: |\n        0.5 1 0\n        0.6 1\n", 5},
        {"unknown type", "DATA:\n  - type: formula 12\n    coefficients: 1\n", 2},
        {"formula without range", "# x\nDATA:\n  - type: formula 1\n    coefficients: 0 1 0.1\n", 3},
        {"bad coefficient", "DATA:\n  - type: formula 2\n    wavelength_range: 0.3 2\n    coefficients: 0 1 zz\n", 4},
        {"DATA not a list", "DATA: 5\n", 1},
    };
    for (const sample& s : samples) {
        const nk_table t = read_rii_yaml(s.bytes);
        EXPECT_FALSE(t.ok) << s.name;
        EXPECT_TRUE(names_line(t, s.line)) << s.name << ": " << t.messages.join(QLatin1Char('|')).toStdString();
    }
    // An empty file, a file with no DATA key, and a file holding only a k table are all refused.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("a: 1\n"), QByteArray("DATA:\n  - type: tabulated k\n    data: 0.5 0.1\n")})
        EXPECT_FALSE(read_rii_yaml(bytes).ok) << bytes.constData();
    // Formula 1 with a pole inside its range gives no real n there.
    const nk_table pole = read_rii_yaml("DATA:\n  - type: formula 1\n    wavelength_range: 0.2 2\n    coefficients: 0 1 1\n", {0.9});
    EXPECT_FALSE(pole.ok);
    // A negative wavelength in the grid is refused.
    EXPECT_FALSE(read_rii_yaml("DATA:\n  - type: tabulated nk\n    data: 0.5 1 0\n", {-1.0}).ok);
}

// ---- the registry rows --------------------------------------------------------------

namespace {

// The parts of the dielectric function that the WildRows tests check, copied out of the object.
struct row_result {
    spectra::import_result status;
    int points;
    std::uint8_t unit;
    float x_min, x_max;
    std::vector<float> e1, e2;
};

// Installs quiet, noninteractive UI services for this call only, finds the registry row by its CLI
// name, and imports into a fresh dielectric function using default preset answers.
row_result import_row(const char* name, const QByteArray& bytes, std::optional<optics::complex_grid> grid = {})
{
    ui::noninteractive_ui_services services;
    services.quiet = true;
    ui::scoped_services scope(&services);
    const optics::complex_format* row = optics::complex_format_by_cli_name(QLatin1String(name));
    EXPECT_NE(row, nullptr) << name;
    optics::nv_dielectric_function d(QStringLiteral("d"));
    optics::complex_options options;
    options.file_name = QStringLiteral("sample");
    options.grid = grid;
    spectra::preset_answers questions;
    const auto status = optics::import_complex_bytes(d, *row, bytes, options, questions);
    return {status, d.number_of_points, d.spectral_unit, d.x_min, d.x_max, d.real_part, d.imaginary_part};
}

}  // namespace

TEST(WildRows, SopraKeepsItsLayoutAndReadsTheWildOnes)
{
    // The layout SOPRA describes: its unit and grid, n and k converted.
    const row_result strict = import_row("sopra", "4 500 700 2\n1 0\n2 0.5\n3 0\n");
    EXPECT_EQ(strict.status, spectra::import_result::ok);
    EXPECT_EQ(strict.unit, basics::unit_nm);
    EXPECT_EQ(strict.e1, (std::vector<float>{1, 3.75f, 9}));
    EXPECT_EQ(strict.e2, (std::vector<float>{0, 2, 0}));
    // Commas and leading dots, refused by the strict reading: n/k over micrometres.
    const row_result wild = import_row("sopra", "2,.5,.7,2\r\n1.5,.1\r\n1.6,.2\r\n1.7,.3\r\n");
    EXPECT_EQ(wild.status, spectra::import_result::ok);
    EXPECT_EQ(wild.unit, basics::unit_micron);
    EXPECT_EQ(wild.points, 3);
    EXPECT_FLOAT_EQ(wild.x_min, 0.5f);
    EXPECT_FLOAT_EQ(wild.x_max, 0.7f);
    // 1.5² − 0.1² = 2.24, and e2 at 0.7 µm is 2·1.7·0.3 = 1.02.
    EXPECT_NEAR(wild.e1[0], 1.5 * 1.5 - 0.1 * 0.1, 1e-5);
    EXPECT_NEAR(wild.e2[2], 2 * 1.7 * 0.3, 1e-5);
    // Refused by both: the strict reading's result stands.
    EXPECT_EQ(import_row("sopra", "4 500 700 2\n1 0\nx\n").status, spectra::import_result::problem);
}

TEST(WildRows, MatAndYamlOntoTheirPointsOrAGrid)
{
    const row_result mat =
        import_row("sopra-mat", "VERSION*1*\nFORMAT*1*\nPOINTS*2*\nDATA1*1*6.0e2*2.0*0.5*\nDATA1*2*4.0e2*1.5*0*\nEOF*\n");
    EXPECT_EQ(mat.status, spectra::import_result::ok);
    EXPECT_EQ(mat.unit, basics::unit_micron);
    EXPECT_FLOAT_EQ(mat.x_min, 0.4f);
    EXPECT_FLOAT_EQ(mat.x_max, 0.6f);
    ASSERT_EQ(mat.points, 2);
    // Sorted ascending, 400 nm comes first: 1.5² = 2.25, then 2² − 0.5² = 3.75, and e2 = 2·2·0.5 =
    // 2.
    EXPECT_FLOAT_EQ(mat.e1[0], 2.25f);
    EXPECT_FLOAT_EQ(mat.e1[1], 3.75f);
    EXPECT_FLOAT_EQ(mat.e2[1], 2.0f);
    EXPECT_EQ(import_row("sopra-mat", "VERSION*1*\nPOINTS*x*\n").status, spectra::import_result::problem);

    const QByteArray yaml = "DATA:\n"
                            "  - type: tabulated nk\n"
                            "    data: |\n"
                            "        0.4 1.4 0.0\n"
                            "        0.6 1.6 0.2\n";
    // Four points from 300 to 600 nm: 300, 400, 500 and 600. At 500 nm, n 1.5 and k 0.1 are
    // interpolated.
    const row_result grid = import_row("rii-yaml", yaml, optics::complex_grid{4, basics::unit_nm, 300, 600});
    EXPECT_EQ(grid.status, spectra::import_result::ok);
    EXPECT_EQ(grid.unit, basics::unit_nm);
    ASSERT_EQ(grid.points, 4);
    EXPECT_FLOAT_EQ(grid.x_min, 300);
    // 300 nm lies before the data: the first row's values.
    const float n[] = {1.4f, 1.4f, 1.5f, 1.6f}, k[] = {0, 0, 0.1f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(grid.e1[std::size_t(i)], n[i] * n[i] - k[i] * k[i], 1e-5) << i;
        EXPECT_NEAR(grid.e2[std::size_t(i)], 2 * n[i] * k[i], 1e-5) << i;
    }
    const row_result broken = import_row("rii-yaml", "DATA:\n  - type: [\n");
    EXPECT_EQ(broken.status, spectra::import_result::problem);
    // Matching by extension ignores case: ".YAML" and ".MAT" find their rows.
    EXPECT_EQ(optics::complex_format_by_extension(QStringLiteral("a.YAML")), &optics::rii_yaml_format());
    EXPECT_EQ(optics::complex_format_by_extension(QStringLiteral("AG.MAT")), &optics::sopra_mat_format());
}
