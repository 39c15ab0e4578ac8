// The instrument formats beyond the import dialog's specified entries (Ocean Optics,
// Princeton Instruments SPE, Andor SIF, Avantes, Horiba LabSpec): every pair compared
// with the instrument software's own text export where the fixture folder has one, the
// values the open readers' tests assert, cut files, detection, and small built layouts
// for the faults.
#include "basics/byte_stream.h"
#include "basics/units.h"
#include "platform/ui_services.h"
#include "spectra/formats/instrument_points.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <numeric>

using spectra::import_result;
using spectra::instrument_points;
using spectra::nv_generic_y_field;

namespace {

// A missing or unreadable fixture gives an empty array, which the tests below take as "skip this
// case" rather than as a failure.
QByteArray fixture_bytes(const QString& relative)
{
    QFile f(test_support::fixture(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using point_reader = instrument_points (*)(QByteArrayView, const spectra::import_options&, spectra::import_questions&);

// Calls a reader function directly, bypassing the registry and the field, with preset answers so
// no question blocks; only file name and spectrum number are set in the options.
instrument_points points_of(point_reader read, const QByteArray& bytes, const QString& file = {}, int spectrum = 0)
{
    spectra::import_options o;
    o.file_name = file;
    o.spectrum = spectrum;
    spectra::preset_answers q;
    return read(bytes, o, q);
}

// The pairs of a text export: every line whose first two (or the given) fields are numbers.
struct pair_columns {
    std::vector<double> x, y;
};
// Splits on '\n' and on the first character of separator only. trimmed drops a trailing '\r'. Rows
// with too few fields or a non-numeric x or y, such as headers or blank lines, are skipped, so the
// result holds just the numeric rows in file order. For example "400.10\t0.512" with fields 0 and
// 1 gives x 400.1 and y 0.512.
pair_columns read_pair(const QByteArray& bytes, int x_field, int y_field, const char* separator)
{
    pair_columns p;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(*separator);
        if (f.size() <= std::max(x_field, y_field))
            continue;
        bool ok_x = false, ok_y = false;
        const double x = f[x_field].trimmed().toDouble(&ok_x), y = f[y_field].trimmed().toDouble(&ok_y);
        if (ok_x && ok_y) {
            p.x.push_back(x);
            p.y.push_back(y);
        }
    }
    return p;
}

// scoped_services installs the scripted services for each test's lifetime, so every message an
// import shows lands in services.messages; services is declared first so it exists before scope
// takes its address.
class SpectrometerFormats : public ::testing::Test {
protected:
    // Clearing the messages first leaves only this import's messages for the caller to check. The
    // format is looked up by its command-line name and dereferenced, so the name must be one the
    // registry knows. The result goes into the field s.
    import_result read(const char* format, QByteArrayView bytes, int spectrum = 0, const QString& file = {})
    {
        services.messages.clear();
        spectra::preset_answers questions;
        spectra::import_options o;
        o.spectrum = spectrum;
        o.file_name = file;
        return spectra::import_from_bytes(s, *spectra::format_by_cli_name(QLatin1String(format)), bytes, o, questions);
    }
    nv_generic_y_field s{QStringLiteral("s")};
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

}  // namespace

// Every pair of a binary file against the instrument software's own export of the same
// measurement ([pair] in PROVENANCE.md): x and value within the export's rounding.
TEST_F(SpectrometerFormats, EveryPairAgreesWithTheSoftwaresOwnExport)
{
    // x_tolerance is absolute; the y bound is y_tolerance plus y_relative times the export's own
    // value. unit and points are what the binary read must give.
    struct case_t {
        point_reader read;
        const char* file;
        const char* pair;
        int x_field, y_field;
        const char* separator;
        double x_tolerance, y_tolerance, y_relative;
        std::uint8_t unit;
        std::size_t points;
    } const cases[] = {
        // SpectraSuite's export: x to 2 decimals, values to 3.
        {spectra::read_procspec_points, "ocean/BB_PF21_4.ProcSpec", "ocean/BB_PF21_4.txt", 0, 1, "\t", 0.0051, 0.00051, 0,
         basics::unit_nm, 3648},
        // SOLIS's exports: counts as integers of at most 6 digits, x to 5 decimals of its 4-byte
        // float arithmetic.
        {spectra::read_sif_points, "sif/raman1.sif", "sif/raman1.asc", 0, 1, "\t", 0.0001, 0.51, 5.1e-6, basics::unit_nm, 1024},
        {spectra::read_sif_points, "sif/cli-0.sif", "sif/cli-0.csv", 0, 1, ",", 0.0001, 0.51, 0, basics::unit_nm, 1024},
        // AvaSoft's exports: the reflectance in full, x to 6 digits; the transmittance to 3 decimals.
        {spectra::read_avantes_points, "avantes/30849.RFL8", "avantes/30849.csv", 0, 1, ",", 0.0006, 0, 2e-6, basics::unit_nm,
         1612},
        {spectra::read_avantes_points, "avantes/NEW0601.TRM", "avantes/NEW0601.ttt", 0, 4, ";", 0.0051, 0.00051, 0,
         basics::unit_nm, 3648},
    };
    // Counts cases whose two fixtures were both found; with none found the test is skipped rather
    // than passed.
    int compared = 0;
    for (const case_t& c : cases) {
        const QByteArray bytes = fixture_bytes(QLatin1String(c.file)), pair_bytes = fixture_bytes(QLatin1String(c.pair));
        if (bytes.isEmpty() || pair_bytes.isEmpty())
            continue;
        const instrument_points p = points_of(c.read, bytes, QLatin1String(c.file));
        ASSERT_TRUE(p.problem.isEmpty()) << c.file << ": " << p.problem.toStdString();
        const pair_columns pair = read_pair(pair_bytes, c.x_field, c.y_field, c.separator);
        // Both the binary read and the export must have exactly the expected count before
        // comparing, so point i on each side is the same pixel.
        ASSERT_EQ(p.x.size(), c.points) << c.file;
        ASSERT_EQ(pair.x.size(), c.points) << c.pair;
        EXPECT_EQ(p.unit, std::optional<std::uint8_t>(c.unit)) << c.file;
        for (std::size_t i = 0; i < c.points; ++i) {
            ASSERT_NEAR(p.x[i], pair.x[i], c.x_tolerance) << c.file << " point " << i;
            // Worked bound: an export value of 40000 with y_tolerance 0.51 and y_relative 5.1e-6
            // allows 0.51 + 0.204 = 0.714.
            ASSERT_NEAR(p.y[i], pair.y[i], c.y_tolerance + c.y_relative * std::fabs(pair.y[i])) << c.file << " point " << i;
        }
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no [pair] fixtures present";
}

// The files without a pair against the values the open readers' own tests assert
// (spexread for SPE) or against their headers.
TEST_F(SpectrometerFormats, FixturesGiveTheirKnownValues)
{
    // A NAN in any number field means that quantity is not checked for the file.
    struct case_t {
        point_reader read;
        const char* file;
        std::size_t points;
        double x_first, x_last, y_min, y_mean, y_max;
        std::optional<std::uint8_t> unit;
    } const cases[] = {
        {spectra::read_spe_points, "spe/step_and_glue_v2_Andor.spe", 4711, 149.851379, 849.85141, 0.0, 2324.5513, 2338.5261,
         basics::unit_nm},
        {spectra::read_spe_points, "spe/lightfield_step_and_glue.spe", 5344, 340.0304015, 690.05642026, 1154, 11867.446856287424,
         65535, basics::unit_nm},
        {spectra::read_procspec_points, "ocean/OceanOptics_Linux.ProcSpec", 3648, 176.3604183, 893.6943397004063, NAN, NAN, NAN,
         basics::unit_nm},
        {spectra::read_ocean_text_points, "ocean/OceanView.txt", 2389, 187.92, 2116.5, -13555, NAN, NAN, basics::unit_nm},
        {spectra::read_avantes_points, "avantes/1904090M1_0003.Raw8", 1019, NAN, NAN, NAN, NAN, NAN, basics::unit_nm},
        {spectra::read_avantes_text_points, "avantes/NEW0601.ttt", 3648, 232.08, 797.21, NAN, NAN, NAN, basics::unit_nm},
        {spectra::read_labspec_points, "horiba/532nm-191216-Si_200mu.txt", 1024, 46.6417, 1754.52, NAN, NAN, NAN,
         basics::unit_wavenumber},
    };
    int read = 0;
    for (const case_t& c : cases) {
        const QByteArray bytes = fixture_bytes(QLatin1String(c.file));
        if (bytes.isEmpty())
            continue;
        ++read;
        const instrument_points p = points_of(c.read, bytes, QLatin1String(c.file));
        ASSERT_TRUE(p.problem.isEmpty()) << c.file << ": " << p.problem.toStdString();
        ASSERT_EQ(p.x.size(), c.points) << c.file;
        EXPECT_EQ(p.unit, c.unit) << c.file;
        // Tolerance is 1e-6 relative above magnitude 1 and 1e-6 absolute below it; for example
        // want 849.85141 allows about ±0.00085.
        const auto near = [&](double got, double want, const char* what) {
            if (!std::isnan(want)) {
                EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << c.file << " " << what;
            }
        };
        near(p.x.front(), c.x_first, "first x");
        near(p.x.back(), c.x_last, "last x");
        near(*std::min_element(p.y.begin(), p.y.end()), c.y_min, "min");
        // Mean taken as a double sum of all values divided by the point count.
        near(std::accumulate(p.y.begin(), p.y.end(), 0.0) / double(p.y.size()), c.y_mean, "mean");
        near(*std::max_element(p.y.begin(), p.y.end()), c.y_max, "max");
    }
    if (read == 0)
        GTEST_SKIP() << "no instrument fixtures present";
}

// Each fixture imported through its row, found by its content or extension as Tracto and
// tracto-cli find it, then cut at ten lengths: the full spectrum or one clear message.
// Text exports have no count of their lines, so a cut at a line end reads as a shorter
// spectrum; a cut inside a line is reported.
TEST_F(SpectrometerFormats, FixturesImportWholeAndCutOnesGiveOneMessage)
{
    // text marks line-based exports, whose cut copies may read as a shorter spectrum instead of
    // failing.
    struct case_t {
        const char* file;
        const char* format;  // what format_for_file names
        bool text;
    } const cases[] = {
        {"ocean/BB_PF21_4.ProcSpec", "procspec", false},
        {"ocean/OceanOptics_Linux.ProcSpec", "procspec", false},
        {"ocean/OceanView.txt", "ocean-txt", true},
        {"spe/step_and_glue_v2_Andor.spe", "spe", false},
        {"spe/lightfield_step_and_glue.spe", "spe", false},
        {"sif/raman1.sif", "sif", false},
        {"sif/cli-0.sif", "sif", false},
        {"avantes/30849.RFL8", "avantes", false},
        {"avantes/1904090M1_0003.Raw8", "avantes", false},
        {"avantes/NEW0601.TRM", "avantes", false},
        {"avantes/NEW0601.ttt", "avantes-txt", true},
        {"horiba/532nm-191216-Si_200mu.txt", "labspec", true},
    };
    double slowest = 0;
    QString slowest_file;
    int read_files = 0;
    for (const case_t& c : cases) {
        const QString path = test_support::fixture(QLatin1String(c.file));
        if (path.isEmpty())
            continue;
        ++read_files;
        // Detection works from the path as the application would, and must pick the row whose
        // command-line name the case lists.
        const spectra::spectrum_format* row = spectra::format_for_file(path);
        ASSERT_NE(row, nullptr) << c.file;
        EXPECT_STREQ(row->cli_name, c.format) << c.file;

        services.messages.clear();
        QElapsedTimer timer;
        timer.start();
        // The whole file is imported from disk and timed; only the slowest time is kept, and it is
        // printed, not asserted.
        ASSERT_EQ(row->import(s, path, {}), import_result::ok) << c.file;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms > slowest) {
            slowest = ms;
            slowest_file = QLatin1String(c.file);
        }
        // The whole-file values, x range and messages become the reference each cut copy is judged
        // against.
        const std::vector<float> full = s.values;
        const float full_min = s.x_min, full_max = s.x_max;
        const QStringList full_messages = services.messages;
        for (const float v : full)
            ASSERT_TRUE(std::isfinite(v)) << c.file;

        const QByteArray whole = fixture_bytes(QLatin1String(c.file));
        // Three fixed short lengths, then fractions of the file and cuts just short of its end. A
        // 1000-byte file gives 0, 3, 40, 300, 200, 500, 750, 950, 993 and 999.
        for (qsizetype length : {qsizetype(0), qsizetype(3), qsizetype(40), qsizetype(300), whole.size() / 5, whole.size() / 2,
                                 whole.size() * 3 / 4, whole.size() * 19 / 20, whole.size() - 7, whole.size() - 1}) {
            // Presets a known 5-point grid ending at x 2, so a refused import can be seen to have
            // left the field as it was (checked in the failure branch).
            s.set_grid(5, 1, 1, 2);
            const import_result r = read(c.format, whole.first(length), 0, path);
            const std::string where = std::string(c.file) + " cut to " + std::to_string(length);
            // True when the cut falls inside a line, that is, the kept bytes end with neither '\n'
            // nor '\r'.
            const bool unended = length > 0 && !whole.first(length).endsWith('\n') && !whole.first(length).endsWith('\r');
            QStringList cut_messages = services.messages;
            // Cut-short notices are filtered out so the remaining messages can be compared with
            // the whole file's.
            cut_messages.removeIf([](const QString& m) { return m.contains(QLatin1String("cut short")); });
            // Same values as the whole file means nothing was lost: the range must match, and
            // messages must match too, except that a text export may add a cut-short notice.
            if (r == import_result::ok && s.values == full) {
                EXPECT_EQ(s.x_min, full_min) << where;
                EXPECT_EQ(s.x_max, full_max) << where;
                // A text export that lost no pair may still have lost its last line end.
                EXPECT_EQ(c.text ? cut_messages : services.messages, full_messages) << where;
            } else if (r == import_result::ok) {
                // Only a text export cut at or inside a line gives fewer pairs; a cut inside a
                // line is reported, and so is a count the file announces and misses.
                ASSERT_TRUE(c.text) << where;
                // Fewer or equal points, but the same first x, since a cut only drops pairs from
                // the end.
                EXPECT_LE(s.number_of_points, int(full.size())) << where;
                EXPECT_EQ(s.x_min, full_min) << where;
                EXPECT_EQ(cut_messages, full_messages) << where;
                // A cut inside a line must add at least one cut-short message, so the filtered and
                // unfiltered lists differ in size.
                if (unended) {
                    EXPECT_NE(cut_messages.size(), services.messages.size()) << where;
                }
            } else {
                // Any other outcome must be a refusal with exactly one message and the preset grid
                // untouched.
                EXPECT_EQ(r, import_result::problem) << where;
                EXPECT_EQ(services.messages.size(), 1) << where;
                EXPECT_EQ(s.number_of_points, 5) << where;
                EXPECT_EQ(s.x_max, 2.0f) << where;
            }
        }
    }
    if (read_files == 0)
        GTEST_SKIP() << "no instrument fixtures present";
    std::cout << "slowest instrument fixture: " << slowest_file.toStdString() << " read in " << slowest << " ms\n";
}

// ---- Small built layouts: units, spectrum choice, faults -----------------------------------

namespace {

// Builds a 4100-byte zeroed header and writes into it at fixed offsets: the point count, the frame
// count, a version float, the polynomial order (coefficient count minus one), the coefficients as
// doubles and the label text. Frames of 4-byte floats follow, where frame k adds k to every value,
// so with values {1, 2} frame 1 reads {2, 3} and frame 2 reads {3, 4}.
QByteArray spe_v2(const std::vector<float>& values, const std::vector<double>& coefficients, const char* label,
                  int frames = 1)
{
    basics::byte_writer w;
    w.zeros(4100);
    QByteArray& h = w.data();
    const auto put16 = [&](int at, std::uint16_t v) { std::memcpy(h.data() + at, &v, 2); };
    put16(42, std::uint16_t(values.size()));
    put16(108, 0);
    put16(656, 1);
    std::int32_t f = frames;
    std::memcpy(h.data() + 1446, &f, 4);
    const float version = 2.5f;
    std::memcpy(h.data() + 1992, &version, 4);
    h[3101] = char(coefficients.size() - 1);
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        std::memcpy(h.data() + 3263 + 8 * i, &coefficients[i], 8);
    std::memcpy(h.data() + 3321, label, std::strlen(label));
    for (int k = 0; k < frames; ++k)
        for (float v : values)
            w.f32(v + float(k));
    return w.data();
}

}  // namespace

TEST_F(SpectrometerFormats, SpeUnitsFramesAndCutFrames)
{
    // Calibrated in nm; a Raman label gives 1/cm; no polynomial gives pixels without a unit.
    const QByteArray nm = spe_v2({1, 2, 3, 4}, {400.0, 0.5}, "Wavelength");
    // Coefficients 400 and 0.5 over 4 points give x from 400 to 400 + 0.5 × 3 = 401.5.
    ASSERT_EQ(read("spe", nm), import_result::ok);
    EXPECT_EQ(s.spectral_unit, basics::unit_nm);
    EXPECT_EQ(s.x_min, 400.0f);
    EXPECT_EQ(s.x_max, 401.5f);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(spectra::format_by_content(nm), spectra::format_by_cli_name(QStringLiteral("spe")));

    ASSERT_EQ(read("spe", spe_v2({1, 2, 3}, {100.0, 10.0}, "Raman Shift")), import_result::ok);
    EXPECT_EQ(s.spectral_unit, basics::unit_wavenumber);

    // A lone zero coefficient counts as no calibration: x runs over pixel numbers 1 to 3, and two
    // messages are shown, one naming the pixel number.
    ASSERT_EQ(read("spe", spe_v2({5, 6, 7}, {0.0}, "")), import_result::ok);
    EXPECT_EQ(s.spectral_unit, basics::unit_none);
    EXPECT_EQ(s.x_min, 1.0f);
    EXPECT_EQ(s.x_max, 3.0f);
    ASSERT_EQ(services.messages.size(), 2);
    EXPECT_TRUE(services.messages.join(QLatin1Char(' ')).contains(QLatin1String("pixel number")));

    // Three frames: --spectrum picks one; beyond them a message; a missing frame is reported.
    const QByteArray three = spe_v2({1, 2}, {400.0, 1.0}, "Wavelength", 3);
    // Spectrum numbers count from 1: spectrum 2 picks frame index 1, whose values are {1, 2} plus
    // 1.
    ASSERT_EQ(read("spe", three, 2), import_result::ok);
    EXPECT_EQ(s.values, (std::vector<float>{2, 3}));
    EXPECT_EQ(read("spe", three, 4), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("The SPE file holds 3 spectra; there is no spectrum 4 - nothing imported.")});
    // Dropping one byte leaves the last frame incomplete, which must be refused with a cut-short
    // message.
    EXPECT_EQ(read("spe", three.first(three.size() - 1)), import_result::problem);
    EXPECT_TRUE(services.messages.value(0).contains(QLatin1String("cut short"))) << services.messages.value(0).toStdString();
}

TEST_F(SpectrometerFormats, AvantesModesAndInconsistentRecords)
{
    // An AvaSoft 8.4 record of three pixels with a given mode byte.
    const auto avs84 = [](int mode, std::uint32_t length_change = 0) {
        basics::byte_writer w;
        w.bytes("AVS84");
        w.u8(1);
        QByteArray rec(322, '\0');
        const std::uint32_t length = 322 + 16 * 3 + 3779 + length_change;
        std::memcpy(rec.data(), &length, 4);
        rec[5] = char(mode);
        const std::uint16_t first = 0, last = 2;
        std::memcpy(rec.data() + 83, &first, 2);
        std::memcpy(rec.data() + 85, &last, 2);
        w.bytes(rec);
        for (float v : {500.f, 501.f, 502.f, 1100.f, 1600.f, 2100.f, 100.f, 100.f, 100.f, 2100.f, 2100.f, 2100.f})
            w.f32(v);
        w.zeros(10 + 3779);
        return w.data();
    };
    // Expected values equal (second array − third array) / (fourth array − third array). For pixel
    // 0 that is (1100 − 100) / (2100 − 100) = 0.5, shown as 50 % or as −log10 0.5 absorbance; mode
    // 1 is just the second array minus 100.
    struct case_t {
        int mode;
        std::vector<float> values;
        const char* y_text;
    } const cases[] = {
        {0, {1100, 1600, 2100}, "Counts"},
        {1, {1000, 1500, 2000}, "Counts (dark corrected)"},
        {2, {-std::log10(0.5f), -std::log10(0.75f), 0}, "Absorbance"},
        {3, {50, 75, 100}, "Transmission (%)"},
        {5, {50, 75, 100}, "Reflectance (%)"},
    };
    for (const case_t& c : cases) {
        ASSERT_EQ(read("avantes", avs84(c.mode)), import_result::ok) << c.mode;
        ASSERT_EQ(s.values.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(s.values[std::size_t(i)], c.values[std::size_t(i)], 1e-5) << c.mode;
        EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QLatin1String(c.y_text)) << c.mode;
        EXPECT_EQ(s.spectral_unit, basics::unit_nm);
    }
    // A stored length 4 bytes off from the written record must be refused with one "does not fit"
    // message.
    EXPECT_EQ(read("avantes", avs84(5, 4)), import_result::problem);
    EXPECT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages.value(0).contains(QLatin1String("does not fit"))) << services.messages.value(0).toStdString();
    // A tag with an unknown version is refused.
    EXPECT_EQ(read("avantes", QByteArray("AVS99\x01", 6)), import_result::problem);
}

TEST_F(SpectrometerFormats, TextExportsTakeTheirUnitsAndRefuseBrokenRows)
{
    // These cases cover: a marker line needed before the pairs, the unit taken from an axis-mode
    // or spectrometer header line, a decimal comma accepted where ';' separates, and one bad or
    // extra field refusing the whole text.
    struct case_t {
        const char* format;
        const char* text;
        import_result result;
        std::uint8_t unit;
        int points;
    } const cases[] = {
        {"ocean-txt", "XAxis mode: Raman Shifts\n>>>>>Begin Spectral Data<<<<<\n100\t1\n200\t2\n300\t3\n", import_result::ok,
         basics::unit_wavenumber, 3},
        {"ocean-txt", "XAxis mode: Pixels\n>>>>>Begin Spectral Data<<<<<\n1\t1\n2\t2\n", import_result::ok, basics::unit_none, 2},
        {"ocean-txt", ">>>>>Begin Spectral Data<<<<<\n1\t1\nabc\t2\n", import_result::problem, 0, 0},
        {"ocean-txt", "no marker\n1\t1\n2\t2\n", import_result::problem, 0, 0},
        {"labspec", "#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n500\t1\n501\t2\n", import_result::ok, basics::unit_nm, 2},
        {"labspec", "#Acq. time (s)=\t1\n#Spectro (eV)=\t2\n1.5\t1\n2.5\t2\n", import_result::ok, basics::unit_ev, 2},
        {"labspec", "#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n500\t1\t7\n", import_result::problem, 0, 0},
        {"avantes-txt", "Wave;Sample\n[nm];[counts]\n500,5;1\n501,5;2\n", import_result::ok, basics::unit_nm, 2},
        {"avantes-txt", "Wave;Sample\n[nm];[counts]\n500;1;3\n", import_result::problem, 0, 0},
    };
    for (const case_t& c : cases) {
        // The preset 5-point grid lets a refusal be seen as leaving the field unchanged.
        s.set_grid(5, 1, 1, 2);
        const import_result r = read(c.format, QByteArray(c.text));
        EXPECT_EQ(r, c.result) << c.text;
        if (r == import_result::ok) {
            EXPECT_EQ(s.spectral_unit, c.unit) << c.text;
            EXPECT_EQ(s.number_of_points, c.points) << c.text;
        } else {
            EXPECT_EQ(services.messages.size(), 1) << c.text;
            EXPECT_EQ(s.number_of_points, 5) << c.text;
        }
    }
    // A LabSpec series: the second spectrum row, its coordinates left aside.
    ASSERT_EQ(read("labspec", "#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n\t\t500\t501\t502\n0\t0\t1\t2\t3\n0\t1\t4\t5\t6\n", 2),
              import_result::ok);
    EXPECT_EQ(s.values, (std::vector<float>{4, 5, 6}));
}

TEST_F(SpectrometerFormats, ProcSpecFaultsAreNamed)
{
    // Not a zip; a zip without the spectrum part.
    EXPECT_EQ(read("procspec", QByteArray("PK\x03\x04 nothing else")), import_result::problem);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(services.messages[0].contains(QLatin1String("zip"))) << services.messages[0].toStdString();
}

// tracto-cli lists the formats, finds an SPE file by its content and picks a frame.
TEST_F(SpectrometerFormats, CliListsAndConvertsWithSpectrumNumber)
{
    // The command-line program's formats list must have one row per instrument format, starting a
    // line with the name and followed by columns matching yes, -, yes or -, a word and a number.
    const test_support::run_result list = test_support::run_program(QStringLiteral(TRACTO_CLI), {QStringLiteral("formats")});
    ASSERT_EQ(list.exit_code, 0);
    for (const char* name : {"procspec", "ocean-txt", "spe", "sif", "avantes", "avantes-txt", "labspec"}) {
        const QRegularExpression row(QStringLiteral("\\n%1 +yes +- +(yes|-) +\\S+ +\\d+ ").arg(QLatin1String(name)));
        EXPECT_TRUE(row.match(list.out).hasMatch()) << name << "\n" << list.out.toStdString();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("frames.spe")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(spe_v2({1, 2}, {400.0, 1.0}, "Wavelength", 3));
    f.close();
    // Spectrum 3 of three frames holds {3, 4}, so the first written line is x 400 with value 3;
    // two points give exactly two lines.
    const test_support::run_result ok = test_support::run_program(
        QStringLiteral(TRACTO_CLI), {QStringLiteral("convert"), QStringLiteral("frames.spe"), QStringLiteral("out.xy"),
                                     QStringLiteral("--spectrum"), QStringLiteral("3")},
        dir.path());
    ASSERT_EQ(ok.exit_code, 0) << ok.err.toStdString();
    QFile out(dir.filePath(QStringLiteral("out.xy")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].simplified(), QByteArray("400.00000 3.00000"));
    const test_support::run_result beyond = test_support::run_program(
        QStringLiteral(TRACTO_CLI), {QStringLiteral("convert"), QStringLiteral("frames.spe"), QStringLiteral("o2.xy"),
                                     QStringLiteral("--spectrum"), QStringLiteral("4")},
        dir.path());
    // A spectrum beyond the frame count makes the program exit with 1 and name the missing
    // spectrum on stderr.
    EXPECT_EQ(beyond.exit_code, 1);
    EXPECT_TRUE(beyond.err.contains(QLatin1String("there is no spectrum 4"))) << beyond.err.toStdString();
}
