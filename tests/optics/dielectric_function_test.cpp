// The dielectric function: the complex square root, alpha and the loss function, the
// views, text queries, properties and fit parameters, its section's generation rules,
// and its files (*.df, the old *.idf), whole and truncated.
#include "basics/byte_stream.h"
#include "basics/generation.h"
#include "graphics/drawing_target.h"
#include "graphics/recording_device.h"
#include "objects/configuration.h"
#include "objects/screen.h"
#include "optics/idf_file.h"
#include "optics/nv_dielectric_function.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using optics::complex_square_root;
using optics::n_k_value;
using optics::nv_dielectric_function;

namespace {

// Each test runs with scripted UI services installed through a scoped guard, so dialogs and
// messages go to the services object and can be inspected. TearDown fails the test if the
// services' unexpected list is not empty, and prints its entries one per line.
class DielectricTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The file generation is reset before the check, so a generation a test left behind does
        // not carry into the next test.
        basics::file_generation = basics::program_generation;
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }

    // Members are built in declaration order, so services exists before scope takes its address.
    // They are destroyed in reverse order, so scope is gone before services is.
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// A constant dielectric function over 1/cm 1000..20000.
void set_constant(nv_dielectric_function& f, float e1, float e2)
{
    f.set_grid(3, 0, 1000, 20000);
    // assign replaces the contents, so both parts hold exactly the three values the grid just
    // declared.
    f.real_part.assign(3, e1);
    f.imaginary_part.assign(3, e2);
}

// Gives the smallest float strictly above v; 10 only sets the direction. The generation cases use
// it to land just past a threshold that compares float values exactly.
float next_above(float v) { return std::nextafter(v, 10.0f); }

// Builds an old-layout file in memory. The type text is zero-padded to idf_type_size and followed
// by 8 zero bytes, the 32-bit point count, 512 zero bytes, x_min 1.5, x_max 3.0, the interleaved
// real and imaginary pairs, and then two plot objects in old form. cut drops that many bytes from
// the end, so cut 0 returns everything.
QByteArray idf_bytes(const char* type, std::int32_t n, const std::vector<float>& pairs, qsizetype cut = 0)
{
    basics::byte_writer w;
    QByteArray head(optics::idf_type_size, '\0');
    // Only the characters are copied, not the terminator; the rest of head stays zero from its
    // initialiser.
    std::memcpy(head.data(), type, std::strlen(type));
    w.bytes(head);
    w.zeros(8);
    w.i32(n);
    w.zeros(512);
    w.f32(1.5f);
    w.f32(3.0f);
    for (float v : pairs)
        w.f32(v);
    graphics::xy_plotparameter_object real;
    // The loader is checked to derive the spectral unit from this unit text, and to copy the title
    // into both the real plot and the saved real plot.
    real.x_axis.unit_text = QStringLiteral("eV");
    real.title = QStringLiteral("old real");
    graphics::xy_plotparameter_object imaginary;
    imaginary.frame_mode = 10;
    w.bytes(real.to_old_form());
    w.bytes(imaginary.to_old_form());
    return w.data().left(w.size() - cut);
}

}  // namespace

// Worked example: for eps = -3 - 4i the root with k >= 0 is -1 + 2i, since (-1 + 2i)^2 = 1 - 4 -
// 4i. For -4 with a negative zero imaginary part, k must still come out as +2. Every case also
// checks that k is never negative.
TEST(ComplexSquareRoot, SignRules)
{
    const struct {
        float e1, e2, n, k;
    } cases[] = {
        {-1, 0, 0, 1}, {4, 0, 2, 0}, {0, 0, 0, 0}, {3, 4, 2, 1}, {-3, 4, 1, 2},
        {-3, -4, -1, 2},                         // eps2 < 0: the root with n <= 0, k >= 0
        {3, -4, -2, 1}, {0, -1, -0.70710678f, 0.70710678f}, {0, 1, 0.70710678f, 0.70710678f},
        {-4, -0.0f, 0, 2},
    };
    for (const auto& c : cases) {
        const n_k_value v = complex_square_root(c.e1, c.e2);
        EXPECT_NEAR(v.n, c.n, 1e-6) << c.e1 << " " << c.e2;
        EXPECT_NEAR(v.k, c.k, 1e-6) << c.e1 << " " << c.e2;
        EXPECT_GE(v.k, 0.0f);
    }
    // A small negative eps2 with negative eps1 must still give n strictly below zero; it must not
    // collapse to zero.
    const n_k_value v = complex_square_root(-1, -0.1f);
    EXPECT_LT(v.n, 0.0f);
    EXPECT_GT(v.k, 0.0f);
}

TEST(ComplexSquareRoot, MetalLikeEpsilonGivesBackNAndK)
{
    // eps1 far below zero: n from (|eps| + eps1)/2 would cancel; n and k kept as 4-byte
    // floats come back to within the rounding of eps itself.
    const struct {
        float n, k;
    } cases[] = {{1.064f, 14.4f}, {0.05f, 4.0f}, {0.01f, 100.0f}, {1e-3f, 1e3f}, {0.2f, 3.0f}, {3.5f, 1e-3f}};
    for (const auto& c : cases) {
        // eps is formed in long double and rounded once to float, so the input is as close to the
        // true eps as a float can be. For n = 1.064 and k = 14.4 this gives eps1 = -206.227904 and
        // eps2 = 30.6432. EXPECT_FLOAT_EQ then allows only a few units in the last place.
        const long double n = c.n, k = c.k;
        const float e1 = float(n * n - k * k), e2 = float(2 * n * k);
        const n_k_value v = complex_square_root(e1, e2);
        EXPECT_FLOAT_EQ(v.n, c.n) << c.n << " " << c.k;
        EXPECT_FLOAT_EQ(v.k, c.k) << c.n << " " << c.k;
    }
}

TEST_F(DielectricTest, NewObjectDefaults)
{
    nv_dielectric_function f(QStringLiteral("Optical constants"));
    EXPECT_EQ(f.object_type_text(), QStringLiteral("Imported dielectric function"));
    EXPECT_EQ(f.spectral_unit, 2);
    EXPECT_EQ(f.real_plot.x_axis.axis_text, QStringLiteral("Energy"));
    EXPECT_EQ(f.real_plot.x_axis.unit_text, QStringLiteral("eV"));
    EXPECT_EQ(f.real_plot.x_axis.minimum, 200.0f);
    EXPECT_EQ(f.real_plot.x_axis.maximum, 1.0f);
    EXPECT_EQ(f.real_plot.x_axis.decimals, 1);
    EXPECT_EQ(f.real_plot.y_axis.offset, 30.0f);
    EXPECT_EQ(f.real_plot.y_axis.axis_text, QStringLiteral("Dielectric function"));
    EXPECT_TRUE(f.real_plot.title.isEmpty());
    EXPECT_EQ(f.real_plot.pen_data, 1);
    EXPECT_EQ(f.initial_plot.y_axis.axis_text, QStringLiteral("Dielectric function"));
    EXPECT_EQ(f.view, 0);
    // Twenty entries, the default point count that the damaged-file test also expects to survive.
    EXPECT_EQ(f.n_array.size(), 20u);
    EXPECT_EQ(f.window_kind(), QStringLiteral("Tv_dielectric_function"));
    // One call resizes all six arrays together, so the data and view arrays stay the same length.
    f.set_number_of_points(7);
    for (const auto* a : {&f.real_part, &f.imaginary_part, &f.n_array, &f.k_array, &f.alpha_array, &f.loss_array})
        EXPECT_EQ(a->size(), 7u);
}

TEST_F(DielectricTest, AlphaLossAndViews)
{
    nv_dielectric_function f(QStringLiteral("d"));
    set_constant(f, 0.75f, 1.0f);  // n = 1, k = 0.5
    // With eps = 0.75 + i we get n = 1 and k = 0.5. Alpha is 4 pi k times the wavenumber: 4 pi *
    // 0.5 * 10000 = 62831.85 per cm.
    EXPECT_NEAR(f.alpha_at(10000), 62831.853f, 0.05f);
    set_constant(f, 1, 1);
    // The loss is eps2 / (eps1^2 + eps2^2), so 1 / (1 + 1) = 0.5.
    EXPECT_FLOAT_EQ(f.energy_loss_at(5000), 0.5f);
    set_constant(f, 0, 0);
    EXPECT_EQ(f.energy_loss_at(5000), 0.0f);  // eps = 0: 0 stands in

    set_constant(f, -3, 4);
    // Each view fills its arrays in turn. All four arrays are checked after the loop, so arrays
    // filled under earlier views keep their values.
    for (int v : {1, 2, 3}) {
        f.view = v;
        f.compute_view_arrays();
    }
    EXPECT_FLOAT_EQ(f.n_array[1], 1.0f);
    EXPECT_FLOAT_EQ(f.k_array[1], 2.0f);
    EXPECT_NEAR(f.alpha_array[2], 4 * M_PI * 2 * 20000, 1);
    // Point 2 lies at 20000/cm, so alpha is 4 pi * 2 * 20000. The loss for -3 + 4i is 4 / (9 + 16)
    // = 0.16.
    EXPECT_FLOAT_EQ(f.loss_array[0], 4.0f / 25);

    // n/k read from a file become eps.
    f.real_part = {1, 2, 0};
    f.imaginary_part = {0.5f, 0, 3};
    // Each pair (n, k) becomes (n^2 - k^2, 2nk). For example, (2, 0) gives (4, 0) and (0, 3) gives
    // (-9, 0).
    f.convert_n_k_to_epsilon();
    EXPECT_EQ(f.real_part, (std::vector<float>{0.75f, 4, -9}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{1, 0, 0}));
}

TEST_F(DielectricTest, DrawingAndScalingByView)
{
    graphics::recording_device device;
    graphics::scoped_drawing_target target(device, QRect(0, 0, 1188, 840));
    nv_dielectric_function f(QStringLiteral("d"));
    set_constant(f, -3, 4);
    const struct {
        int view;
        int frame_mode;
        const char* real_text;
        const char* imaginary_text;
        float y_max;  // of the real plot after automatic scaling
    } cases[] = {
        {0, 0, "Dielectric function", "Dielectric function", 4.35f},
        {1, 0, "Refractive index", "Refractive index", 2.05f},
        {1, 10, "n", "k", 2.05f},  // n = 1 alone: flat, 1 .. 2 widened by 5 %
        {2, 0, "Absorption coefficient [1/cm]", nullptr, float(4 * M_PI * 2 * 20000 * 1.05 - 4 * M_PI * 2 * 1000 * 0.05)},
        {3, 0, "Energy loss function", nullptr, 1.21f},  // flat at 0.16
    };
    for (const auto& c : cases) {
        f.view = c.view;
        f.imaginary_plot.frame_mode = std::int16_t(c.frame_mode);
        // For the one-curve views, auto scaling and drawing must leave the imaginary axis text as
        // it is.
        f.imaginary_plot.y_axis.axis_text = QStringLiteral("unchanged");
        f.auto_scale_graphics();
        // These are set again after auto scaling, so the axis texts checked below are the ones
        // do_plot itself writes.
        f.imaginary_plot.frame_mode = std::int16_t(c.frame_mode);
        f.imaginary_plot.y_axis.axis_text = QStringLiteral("unchanged");
        device.clear();
        f.do_plot(device);
        EXPECT_EQ(f.real_plot.y_axis.axis_text, QString::fromLatin1(c.real_text)) << c.view;
        EXPECT_EQ(f.imaginary_plot.y_axis.axis_text,
                  c.imaginary_text ? QString::fromLatin1(c.imaginary_text) : QStringLiteral("unchanged"));
        // The tolerance is relative, 1e-4 of the expected maximum, because the alpha case is in
        // the hundreds of thousands.
        EXPECT_NEAR(f.real_plot.y_axis.maximum, c.y_max, std::fabs(c.y_max) * 1e-4) << c.view;
        EXPECT_FALSE(device.lines().empty());
    }
    // Frame mode 10 swaps the pens so that each curve matches its scale.
    f.view = 1;
    f.imaginary_plot.frame_mode = 10;
    f.real_plot.pen_frame = 6;
    f.imaginary_plot.pen_data = 7;
    f.auto_scale_graphics();
    EXPECT_EQ(f.real_plot.pen_data, 6);
    EXPECT_EQ(f.imaginary_plot.pen_frame, 7);
    EXPECT_FLOAT_EQ(f.imaginary_plot.y_axis.maximum, 3.05f);  // k = 2: 2 .. 3 widened by 5 %
}

// The two-curve views name their curves in the plot (so pictures, files and prints show
// it), each in its curve's pen; the one-curve views have no legend.
TEST_F(DielectricTest, TwoCurveViewsCarryALegend)
{
    graphics::recording_device device;
    graphics::scoped_drawing_target target(device, QRect(0, 0, 1188, 840));
    nv_dielectric_function f(QStringLiteral("d"));
    set_constant(f, -3, 4);
    // The eps legend comes as four separate texts: the Greek epsilon, its index 1, the epsilon
    // again and its index 2.
    const QString eps = QStringLiteral("\u03B5");
    const struct {
        int view;
        QStringList legend;
    } cases[] = {
        {0, {eps, "1", eps, "2"}},
        {1, {"n", "k"}},
        {2, {}},
        {3, {}},
    };
    for (const auto& c : cases) {
        f.view = c.view;
        f.auto_scale_graphics();
        device.clear();
        f.do_plot(device);
        // The legend is drawn last.
        const std::vector<graphics::recorded_text> texts = device.texts();
        if (c.legend.isEmpty()) {
            for (const graphics::recorded_text& t : texts)
                EXPECT_TRUE(t.text != eps && t.text != "n" && t.text != "k") << c.view;
            continue;
        }
        ASSERT_GE(texts.size(), std::size_t(c.legend.size()));
        // The legend is drawn last, so the final legend.size() texts are exactly the legend.
        const auto first = texts.end() - c.legend.size();
        QStringList shown;
        for (auto t = first; t != texts.end(); ++t)
            shown << t->text;
        EXPECT_EQ(shown, c.legend) << c.view;
        // The first legend text uses the real curve's data pen and the last uses the imaginary
        // curve's, and the two colours must differ.
        EXPECT_EQ(first->colour, graphics::pen_table()[std::size_t(f.real_plot.pen_data)].colour) << c.view;
        EXPECT_EQ(texts.back().colour, graphics::pen_table()[std::size_t(f.imaginary_plot.pen_data)].colour) << c.view;
        EXPECT_NE(first->colour, texts.back().colour) << c.view;
    }
}

TEST_F(DielectricTest, PropertyTexts)
{
    nv_dielectric_function f(QStringLiteral("d"));
    set_constant(f, -3, 4);  // n = 1, k = 2 everywhere
    const QString unit_message = QStringLiteral("Error identifying spectral unit from string \"xx\" !");
    const QString number_message = QStringLiteral("Error in function argument! \"n at\" must be followed by a number!");
    const struct {
        const char* text;
        bool handled;
        double value;  // 99 when out keeps its value
        QStringList messages;
    } cases[] = {
        {"n at 500 nm", true, 1, {}},
        {"N AT 500 nm", true, 1, {}},
        {"k at 2 micron", true, 2, {}},
        {"alpha at 1000 1/cm", true, 4 * M_PI * 2 * 1000, {}},
        {"ALPHA AT 1000 1/cm", true, 4 * M_PI * 2 * 1000, {}},
        {"n at 500 xx", true, 99, {unit_message, QStringLiteral("Error in function evaluation! Argument:n at 500 xx")}},
        {"k at five nm", true, 99, {number_message, QStringLiteral("Error in function evaluation! Argument:k at five nm")}},
        {"alpha at", true, 99, {number_message, QStringLiteral("Error in function evaluation! Argument:alpha at")}},
        {"beta at 2 eV", false, 99, {}},
        {"n", false, 99, {}},
        {"", false, 99, {}},
    };
    for (const auto& c : cases) {
        services.messages.clear();
        double out = 99;
        EXPECT_EQ(f.evaluate_property_text(QString::fromLatin1(c.text), out), c.handled) << c.text;
        EXPECT_NEAR(out, c.value, std::fabs(c.value) * 1e-6) << c.text;
        EXPECT_EQ(services.messages, c.messages) << c.text;
    }
}

TEST_F(DielectricTest, NamedQuantitiesPropertiesAndFitParameters)
{
    nv_dielectric_function f(QStringLiteral("Optical constants"));
    set_constant(f, -3, 4);
    const struct {
        const char* name;
        float value;
    } cases[] = {{"optical constants (real part df)", -3}, {"Optical constants (Imaginary part DF)", 4},
                 {"Optical constants (n)", 1}, {"Optical constants (k)", 2},
                 {"Optical constants (energy loss)", 0.16f}};
    for (const auto& c : cases) {
        std::vector<float> out;
        EXPECT_TRUE(f.fill_field(QString::fromLatin1(c.name), 4, out, 1, 600, 900));
        ASSERT_EQ(out.size(), 4u) << c.name;
        EXPECT_FLOAT_EQ(out[3], c.value) << c.name;
    }
    std::vector<float> out{5};
    // A known object name with an unknown quantity still returns true but leaves out as it was.
    EXPECT_TRUE(f.fill_field(QStringLiteral("Optical constants (real part)"), 4, out, 1, 600, 900));
    EXPECT_EQ(out, std::vector<float>{5});
    EXPECT_FALSE(f.fill_field(QStringLiteral("Field 1 (n)"), 4, out, 1, 600, 900));

    // With zero conductivity the resistivity is 1e20; otherwise it is 1/sigma, so 4 gives 0.25.
    EXPECT_EQ(f.resistivity(), 1e20);
    f.electrical_conductivity = 4;
    EXPECT_DOUBLE_EQ(f.resistivity(), 0.25);
    EXPECT_EQ(f.electrical_conductivity_value(), 4.0f);

    EXPECT_EQ(f.no_of_fit_parameters(), 0);
    f.points_are_fit_parameters = true;
    // Each point gives two parameters, interleaved: 2i is the real part of point i and 2i + 1 is
    // its imaginary part. So three points give 6, index 3 is imaginary point 1 and index 4 is real
    // point 2.
    EXPECT_EQ(f.no_of_fit_parameters(), 6);
    EXPECT_EQ(f.name_of_fit_parameter(0), QStringLiteral("Optical constants: Real part of data point 0"));
    EXPECT_EQ(f.name_of_fit_parameter(5), QStringLiteral("Optical constants: Imaginary part of data point 2"));
    const objects::fit_parameter p = f.get_fit_parameter(3);
    EXPECT_EQ(p.kind, 8);
    float v;
    // The value field carries the raw bits of the float, so it is copied bytewise rather than
    // converted.
    std::memcpy(&v, &p.value, 4);
    EXPECT_EQ(v, 4.0f);
    const float seven = 7.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &seven, 4);
    f.changed = 0;
    f.set_fit_parameter(4, bits);
    EXPECT_EQ(f.real_part[2], 7.0f);
    EXPECT_EQ(f.changed, 1);
    f.set_fit_parameter(6, bits);  // beyond the points: ignored
    // Index 6 is past the last parameter; its kind differs from the kind of an in-range point.
    EXPECT_EQ(f.get_fit_parameter(6).kind, 3);
}

TEST_F(DielectricTest, SectionGenerationsAreComparedExactly)
{
    nv_dielectric_function f(QStringLiteral("d"));
    set_constant(f, 2, 1);
    f.view = 2;
    f.thermal_conductivity = 1;
    f.etch_rate = 3;
    f.specific_heat = 5;
    f.dynamic_viscosity = 7;
    // The bytes the dielectric section adds are the whole store minus the base complex-field
    // store. The plot size is measured separately because the view is followed by a stored plot.
    const auto section_bytes = [&](float g) {
        basics::generation_override o(g);
        basics::byte_writer whole, complex_only;
        f.store_config(whole);
        f.optics::nv_generic_complex_field::store_config(complex_only);
        basics::byte_writer plot;
        f.initial_plot.store(plot);
        return std::pair<qsizetype, qsizetype>(whole.size() - complex_only.size(), plot.size());
    };
    const struct {
        float generation;
        bool view;
        bool four;
        bool three;
    } cases[] = {
        {2.0f, false, false, false},
        {2.1f, false, false, false},               // the float nearest 2.1 lies below it
        {next_above(2.1f), true, false, false},
        {2.11f, true, false, false},               // also below 2.11
        {2.115f, true, true, false},
        {2.12f, true, true, false},                // below 2.12 as well
        {next_above(2.12f), true, true, true},
        {basics::program_generation, true, true, true},
    };
    // This guards that next_above really moves, so that case differs from 2.1f itself.
    ASSERT_LT(2.1f, next_above(2.1f));
    for (const auto& c : cases) {
        const auto [extra, plot] = section_bytes(c.generation);
        EXPECT_EQ(extra, (c.view ? 4 + plot : 0) + (c.four ? 16 : 0) + (c.three ? 12 : 0)) << c.generation;

        // What was written loads back; what was not keeps the defaults.
        QByteArray bytes;
        {
            // The override ends with the block, so g loads under the program generation.
            basics::generation_override o(c.generation);
            bytes = objects::configuration_bytes(f);
        }
        nv_dielectric_function g(QStringLiteral("g"));
        ASSERT_TRUE(g.load_configuration_bytes(bytes)) << c.generation;
        // Fields the chosen generation did not write keep g's defaults, while the real part,
        // stored in the base section, always comes back.
        EXPECT_EQ(g.view, c.view ? 2 : 0) << c.generation;
        EXPECT_EQ(g.etch_rate, c.four ? 3.0f : 0.0f) << c.generation;
        EXPECT_EQ(g.dynamic_viscosity, c.three ? 7.0f : 0.0f) << c.generation;
        EXPECT_EQ(g.real_part, f.real_part);
    }
}

TEST_F(DielectricTest, DfFileRoundTripAndTruncation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    nv_dielectric_function f(QStringLiteral("Silver"));
    f.set_grid(4, 1, 300, 900);
    f.real_part = {-1, -2, -3, -4};
    f.imaginary_part = {0.5f, 0.25f, 0.125f, 1};
    f.view = 1;
    f.imaginary_plot.frame_mode = 10;
    f.density = 10490;
    f.electrical_conductivity = 6.3e5f;
    f.comment = QStringLiteral("measured");
    f.config_file_name = dir.filePath(QStringLiteral("silver.df"));
    ASSERT_TRUE(f.save_configuration());

    nv_dielectric_function g(QStringLiteral("other"));
    g.config_file_name = f.config_file_name;
    ASSERT_TRUE(g.load_configuration());
    EXPECT_EQ(g.object_name, QStringLiteral("Silver"));
    EXPECT_EQ(g.real_part, f.real_part);
    EXPECT_EQ(g.imaginary_part, f.imaginary_part);
    EXPECT_EQ(g.view, 1);
    EXPECT_EQ(g.density, 10490.0f);
    EXPECT_EQ(g.n_array.size(), 4u);
    // Storing g again gives the same bytes as f, so a save and load loses nothing.
    EXPECT_EQ(objects::configuration_bytes(g), objects::configuration_bytes(f));

    // Every truncation fails cleanly, with no message.
    const QByteArray bytes = objects::configuration_bytes(f);
    // Every strict prefix fails, including the empty one. After each failure the arrays still
    // match number_of_points, so the count and the arrays never disagree.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        nv_dielectric_function h(QStringLiteral("h"));
        EXPECT_FALSE(h.load_configuration_bytes(bytes.left(n))) << n;
        for (const auto* a : {&h.real_part, &h.imaginary_part, &h.n_array, &h.loss_array})
            EXPECT_EQ(a->size(), std::size_t(h.number_of_points));
    }
    EXPECT_TRUE(services.messages.isEmpty());

    // A missing file fails silently too.
    g.config_file_name = dir.filePath(QStringLiteral("missing.df"));
    EXPECT_FALSE(g.load_configuration());
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(DielectricTest, YoungerFileWarnsAndLoadsNothing)
{
    nv_dielectric_function f(QStringLiteral("new"));
    QByteArray bytes;
    {
        basics::generation_override o(9.5f);
        bytes = objects::configuration_bytes(f);
    }
    nv_dielectric_function g(QStringLiteral("old"));
    // The load reports success and shows the warning, but keeps the name "old", so nothing from
    // the file is taken.
    EXPECT_TRUE(g.load_configuration_bytes(bytes));
    EXPECT_EQ(services.messages, QStringList{optics::younger_file_warning});
    EXPECT_EQ(g.object_name, QStringLiteral("old"));
}

TEST_F(DielectricTest, OldIdfLayoutIsRecognisedByItsTypeText)
{
    const std::vector<float> pairs = {1, 2, 3, 4, 5, 6};
    for (const char* type : {"fixed", "Model dielectric function", "Imported dielectric function",
                             "KKR dielectric function"}) {
        nv_dielectric_function f(QStringLiteral("d"));
        ASSERT_TRUE(f.load_configuration_bytes(idf_bytes(type, 3, pairs))) << type;
        EXPECT_EQ(f.number_of_points, 3);
        EXPECT_EQ(f.x_min, 1.5f);
        EXPECT_EQ(f.x_max, 3.0f);
        EXPECT_EQ(f.real_part, (std::vector<float>{1, 3, 5}));
        EXPECT_EQ(f.imaginary_part, (std::vector<float>{2, 4, 6}));
        EXPECT_EQ(f.spectral_unit, 2);  // from the x axis unit text "eV"
        EXPECT_EQ(f.real_plot.title, QStringLiteral("old real"));
        EXPECT_EQ(f.saved_real_plot.title, QStringLiteral("old real"));
        EXPECT_EQ(f.imaginary_plot.frame_mode, 10);
        EXPECT_EQ(f.loss_array.size(), 3u);
    }
    // The type text must match in full, so a longer text is rejected; so are three bytes, too
    // short to hold any type text.
    EXPECT_FALSE(optics::is_idf_layout(idf_bytes("fixedx", 3, pairs)));
    EXPECT_FALSE(optics::is_idf_layout(QByteArray("fix")));

    // Damaged old files fail without sizing anything by their count.
    const QByteArray damaged[] = {
        idf_bytes("fixed", 3, pairs, 1),                   // one byte short
        idf_bytes("fixed", 3, pairs, 2380 + 1),
        idf_bytes("fixed", 4, pairs),                      // count beyond the data
        idf_bytes("fixed", 0x7fffffff, pairs),
        idf_bytes("fixed", -1, pairs),
        QByteArray("fixed", 6),
    };
    for (const QByteArray& b : damaged) {
        nv_dielectric_function f(QStringLiteral("d"));
        EXPECT_FALSE(f.load_configuration_bytes(b)) << b.size();
        // Every damaged file fails and the point count stays at its default of 20, whether the
        // count is too large, negative or larger than the data.
        EXPECT_EQ(f.number_of_points, 20);
    }
    EXPECT_TRUE(services.messages.isEmpty());
}
