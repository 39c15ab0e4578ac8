// The field base and what every field shares: unit conversion, its configuration
// section, the report, drawing into a window picture, the clipboard graphic, the window.
#include "basics/generation.h"
#include "graphics/drawing_target.h"
#include "objects/configuration.h"
#include "objects/screen.h"
#include "platform/platform.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra_fakes.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using spectra::nv_generic_field;
using spectra::nv_generic_y_field;
using spectra_fakes::recording_picture;

namespace {

// Each test starts from a 1000 x 800 screen and a freshly reset drawing target. TearDown clears
// the screen size again, puts the file generation back to the program's own, and fails the test if
// the scripted UI services recorded any call that no test expected.
class FieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects::set_screen_size(QSize(1000, 800));
        // A test here sets the paper to portrait through this shared target. Without the reset,
        // that paper shape would carry into the fitting arithmetic of whichever test runs next.
        graphics::reset_drawing_target();
    }
    void TearDown() override
    {
        objects::set_screen_size(QSize());
        // A test that loads or overrides a generation could leave basics::file_generation behind.
        // Restoring it keeps every later test writing and reading at the program's generation.
        basics::file_generation = basics::program_generation;
        // Any unexpected call is reported one per line, so a single failure shows every stray
        // dialog or message at once.
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }

    // The scope is declared after the services it installs. Members are destroyed in reverse
    // order, so the scope uninstalls them before the services object goes away.
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// Serialises the object as the given generation would write it. The override lasts only for this
// call, so tests can compare an older layout with the current one.
QByteArray bytes_at(objects::nv_generic_vekta_object& o, float generation)
{
    basics::generation_override g(generation);
    return objects::configuration_bytes(o);
}

// Length of the head and the core's section: where a field's own section starts.
qsizetype field_section_offset(const QString& name)
{
    // The head holds the object name, so its length depends on the name. Serialising a bare core
    // object with the same name gives the exact byte where the field's own section begins.
    objects::nv_generic_vekta_object core(name);
    return objects::configuration_bytes(core).size();
}

// Writes v little-endian over four existing bytes. For example, 0x5A5A1234 becomes 34 12 5A 5A,
// and -5 becomes FB FF FF FF.
void put_i32(QByteArray& bytes, qsizetype at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}

}  // namespace

// from_wavenumber applies a per-unit factor. With an input of 1000, unit 1 gives 10000 and unit 3
// gives 10. Codes 0 and 5, and the out-of-range code 77, all return the input unchanged.
TEST_F(FieldTest, FromWavenumberUsesItsOwnConstants)
{
    nv_generic_field f(QStringLiteral("f"));
    const struct {
        std::uint8_t unit;
        float expected;
    } cases[] = {{1, 10000.0f}, {3, 10.0f}, {2, 0.12398561f}, {4, 29.97925f}, {0, 1000.0f}, {5, 1000.0f}, {77, 1000.0f}};
    for (const auto& c : cases) {
        f.spectral_unit = c.unit;
        // The unit is streamed as an int so that a uint8_t is not printed as a raw character.
        EXPECT_FLOAT_EQ(f.from_wavenumber(1000.0f), c.expected) << int(c.unit);
    }
}

TEST_F(FieldTest, BaseDefaultsAndHarmlessOperations)
{
    nv_generic_field f(QStringLiteral("Generic"));
    EXPECT_EQ(f.object_type_text(), QStringLiteral("Generic field"));
    EXPECT_EQ(f.number_of_points, 20);
    EXPECT_EQ(f.zoom_x_axis, 1);
    EXPECT_EQ(f.spectral_unit, 5);
    EXPECT_EQ(f.spectrum_weight, 1.0f);
    EXPECT_TRUE(f.edit_range(0));
    EXPECT_EQ(f.wavenumber_at_index(3), 1.0f);
    // A negative count is clamped to zero rather than kept or rejected.
    f.set_number_of_points(-4);
    EXPECT_EQ(f.number_of_points, 0);
    // These kind strings are the keys under which window factories are registered, as
    // WindowsThroughTheFactory does with Tv_generic_y_field.
    EXPECT_EQ(f.window_kind(), QStringLiteral("Tv_generic_field"));
    nv_generic_y_field y(QStringLiteral("y"));
    EXPECT_EQ(y.window_kind(), QStringLiteral("Tv_generic_y_field"));
}

TEST_F(FieldTest, ReportLinesOnlyAtLevelOne)
{
    spectra_fakes::fake_workbook book;
    // The report goes to the installed workbook's "Object info" sheet. The fake keeps each sheet
    // as a list of lines so the whole report can be compared at once.
    objects::install_workbook(&book);
    nv_generic_y_field f(QStringLiteral("Field 1"));
    f.comment = QStringLiteral("measured");
    f.spectrum_weight = 2.5f;
    // Numbers are right-aligned: the count in a six-character field, and the weight with three
    // decimals in eight characters.
    ASSERT_TRUE(f.write_report(nullptr, 1));
    const QStringList expected = {QStringLiteral("_____ VEKTA object report _____"),
                                  QString(),
                                  QStringLiteral("Name: Field 1"),
                                  QStringLiteral("Type: Single data column field"),
                                  QStringLiteral("Number of data points:    20"),
                                  QStringLiteral("Comment: measured"),
                                  QStringLiteral("Spectral unit: nm"),
                                  QStringLiteral("Spectrum weight:    2.500")};
    EXPECT_EQ(book.sheets[QStringLiteral("Object info")], expected);

    // Clearing first makes the level-0 check below see only what that call writes.
    book.sheets.clear();
    f.spectral_unit = 5;
    // Level 0 still reports success but writes no lines at all.
    ASSERT_TRUE(f.write_report(nullptr, 0));
    EXPECT_TRUE(book.sheets[QStringLiteral("Object info")].isEmpty());
    f.write_report(nullptr, 1);
    EXPECT_EQ(book.sheets[QStringLiteral("Object info")].value(6), QStringLiteral("Spectral unit: "));
    // The fake workbook dies at the end of this test, so it is uninstalled before later tests
    // could write into it.
    objects::install_workbook(nullptr);
}

TEST_F(FieldTest, FieldSectionRoundTripIgnoresTheReservedBytes)
{
    nv_generic_field f(QStringLiteral("Field 1"));
    f.set_number_of_points(7);
    f.zoom_x_axis = 0;
    f.spectral_unit = 3;
    f.spectrum_weight = 0.25f;
    QByteArray bytes = bytes_at(f, basics::program_generation);
    // The field section starts with the point count as an int32 at `at`. The int32 at at + 4 is
    // overwritten with junk, and the load below still yields the same values.
    const qsizetype at = field_section_offset(f.object_name);
    put_i32(bytes, at + 4, 0x5A5A1234);  // reserved: anything goes

    // The target has another name, which shows that the name also comes from the bytes.
    nv_generic_field g(QStringLiteral("other"));
    ASSERT_TRUE(objects::load_configuration_bytes(g, bytes));
    EXPECT_EQ(g.object_name, QStringLiteral("Field 1"));
    EXPECT_EQ(g.number_of_points, 7);
    EXPECT_EQ(g.zoom_x_axis, 0);
    EXPECT_EQ(g.spectral_unit, 3);
    EXPECT_EQ(g.spectrum_weight, 0.25f);

    // The count sits at the very start of the field section.
    put_i32(bytes, at, -5);  // a negative count loads as an empty field
    ASSERT_TRUE(objects::load_configuration_bytes(g, bytes));
    EXPECT_EQ(g.number_of_points, 0);
}

TEST_F(FieldTest, SpectrumRoundTripsAtBothGenerations)
{
    nv_generic_y_field f(QStringLiteral("Tracto output"));
    // The arguments are points, unit code, x_min and x_max. Unit 0 is checked after loading, and
    // it is also what sets the x axis text to Wavenumber.
    f.set_grid(5, 0, 400.5f, 4000.25f);
    // 3e-7 and the non-round range bounds check that floats come back bit-exact, not merely close.
    f.values = {1.5f, -2.0f, 3e-7f, 4.0f, 5.0f};
    f.comment = QStringLiteral("c");
    f.plot_parameters.title = QStringLiteral("Transmission");
    f.plot_parameters.y_axis.maximum = 7;
    f.x_export_width = 12;
    f.x_export_decimals = 3;
    f.y_export_width = 14;
    f.y_export_decimals = 6;
    f.last_import_file = QStringLiteral("/data/in.std");
    f.last_export_file = QStringLiteral("/data/out.xy");

    // Generation 3.50 stores no last-file names, so loading such bytes must clear them. That is
    // why g starts with a stale import file.
    for (const float generation : {basics::program_generation, 3.50f}) {
        SCOPED_TRACE(generation);
        const QByteArray bytes = bytes_at(f, generation);
        nv_generic_y_field g(QStringLiteral("other"));
        g.last_import_file = QStringLiteral("stale");
        ASSERT_TRUE(objects::load_configuration_bytes(g, bytes));
        EXPECT_EQ(g.number_of_points, 5);
        EXPECT_EQ(g.spectral_unit, 0);
        EXPECT_EQ(g.x_min, 400.5f);
        EXPECT_EQ(g.x_max, 4000.25f);
        EXPECT_EQ(g.values, f.values);
        EXPECT_EQ(g.plot_parameters.title, QStringLiteral("Transmission"));
        EXPECT_EQ(g.plot_parameters.x_axis.axis_text, QStringLiteral("Wavenumber"));
        EXPECT_EQ(g.saved_plot_parameters.y_axis.maximum, 7.0f);  // the loaded record, twice
        EXPECT_EQ(g.x_export_width, 12);
        EXPECT_EQ(g.x_export_decimals, 3);
        EXPECT_EQ(g.y_export_width, 14);
        EXPECT_EQ(g.y_export_decimals, 6);
        if (generation == 3.50f) {
            EXPECT_TRUE(g.last_import_file.isEmpty());
            EXPECT_TRUE(g.last_export_file.isEmpty());
        } else {
            EXPECT_EQ(g.last_import_file, f.last_import_file);
            EXPECT_EQ(g.last_export_file, f.last_export_file);
        }
    }
}

// 0x7FFFFFFF points would need about 8 GiB of floats. The loader must see that the stream is far
// too short before it resizes anything.
TEST_F(FieldTest, CountBeyondTheStreamIsRefusedBeforeSizing)
{
    nv_generic_y_field f(QStringLiteral("Field 2"));
    QByteArray bytes = bytes_at(f, basics::program_generation);
    put_i32(bytes, field_section_offset(f.object_name), 0x7FFFFFFF);
    nv_generic_y_field g(QStringLiteral("g"));
    EXPECT_FALSE(objects::load_configuration_bytes(g, bytes));
    // A refused load leaves the target exactly as constructed: 20 points and 20 values.
    EXPECT_EQ(g.number_of_points, 20);
    EXPECT_EQ(g.values.size(), 20u);
}

namespace {

// Records the drawing target while it draws.
struct probing_field : nv_generic_field {
    probing_field() : nv_generic_field(QStringLiteral("probe")) {}
    // The target is captured while drawing because draw_into_image restores the previous target
    // afterwards. Reading it after the call would give the wrong area.
    void do_plot(graphics::drawing_device& canvas) override
    {
        const graphics::drawing_target_state& t = graphics::drawing_target();
        area = QRect(t.origin_x, t.origin_y, t.page_width, t.page_height);
        // The base drawing provides the yellow rectangle whose corners the tests check.
        nv_generic_field::do_plot(canvas);
    }
    QRect area;
};

}  // namespace

TEST_F(FieldTest, DrawIntoImageFitsThePageShape)
{
    // 297 x 210 mm: a wide picture loses width, a tall one height, both centred.
    const struct {
        QSize picture;
        QRect area;
    } cases[] = {
        {QSize(1000, 500), QRect(146, 0, 707, 500)},
        {QSize(400, 600), QRect(0, 158, 400, 283)},
        {QSize(297, 210), QRect(0, 0, 297, 210)},
    };
    // The page is 297:210, about 1.414. A 1000 x 500 picture gives 500 x 1.414 = 707 wide, left at
    // (1000 − 707) / 2 = 146. A 400 x 600 picture gives 400 / 1.414 = 283 high, top at (600 − 283)
    // / 2 = 158.
    for (const auto& c : cases) {
        probing_field f;
        // The fake records clears, whether the picture was stretched, and each canvas call.
        recording_picture picture(c.picture);
        f.draw_into_image(picture);
        EXPECT_EQ(f.area, c.area) << c.picture.width() << "x" << c.picture.height();
        // picture_area keeps the last fitted area after drawing has finished.
        EXPECT_EQ(f.picture_area(), c.area);
        EXPECT_TRUE(picture.stretched);
        EXPECT_EQ(picture.clears, 1);
        // First the whole picture white, then the field's red-on-yellow rectangle.
        const auto rects = picture.canvas.calls_of(graphics::recorded_call::rectangle);
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0].points[0], QPointF(0, 0));
        EXPECT_EQ(rects[0].points[1], QPointF(c.picture.width(), c.picture.height()));
        const auto brushes = picture.canvas.calls_of(graphics::recorded_call::brush);
        ASSERT_EQ(brushes.size(), 2u);
        EXPECT_EQ(brushes[0].colour, basics::rgb(255, 255, 255));
        EXPECT_EQ(brushes[1].colour, basics::rgb(255, 255, 0));
        EXPECT_EQ(rects[1].points[0], QPointF(c.area.topLeft()));
        // The far corner is built from left + width because QRect::right() is one pixel short of
        // that.
        EXPECT_EQ(rects[1].points[1], QPointF(c.area.left() + c.area.width(), c.area.top() + c.area.height()));
    }
    // A changed paper (printer setup) changes the shape.
    graphics::drawing_target().paper_width_mm = 210;
    graphics::drawing_target().paper_height_mm = 297;
    // With the paper turned to 210 x 297, 500 high gives 500 × 210 / 297 = 354 wide, so the left
    // edge is (1000 − 354) / 2 = 323.
    probing_field f;
    recording_picture picture(QSize(1000, 500));
    f.draw_into_image(picture);
    EXPECT_EQ(f.area, QRect(323, 0, 354, 500));
    // The drawing target is the previous one again afterwards.
    EXPECT_EQ(graphics::drawing_target().device, nullptr);
}

TEST_F(FieldTest, DrawIntoImageAreaNeitherFillsNorFits)
{
    probing_field f;
    recording_picture picture(QSize(800, 600));
    // The arguments are left, top, right and bottom, so (10, 20, 110, 220) gives a 100 x 200 area.
    // There is only one rectangle because no white background is drawn and the area is not fitted
    // to the page.
    f.draw_into_image_area(picture, 10, 20, 110, 220);
    EXPECT_EQ(f.area, QRect(10, 20, 100, 200));
    EXPECT_EQ(picture.canvas.calls_of(graphics::recorded_call::rectangle).size(), 1u);
    EXPECT_EQ(picture.clears, 1);
}

TEST_F(FieldTest, ClipboardGetsMetafileSvgAndPng)
{
    nv_generic_y_field f(QStringLiteral("Field 1"));
    // The values repeat 0 to 4, so auto-scaling has a non-empty range to fit.
    f.values.assign(20, 0.0f);
    for (int i = 0; i < 20; ++i)
        f.values[std::size_t(i)] = float(i % 5);
    f.auto_scale_graphics();
    f.copy_graphic_to_clipboard();
    platform::platform_services& p = platform::current();
    // The same metafile must be offered under both MIME names.
    for (const char* mime : {"image/emf", "image/x-emf"}) {
        const QByteArray emf = p.clipboard_format(QString::fromLatin1(mime));
        // 88 bytes is the size of the fixed metafile header that is read below.
        ASSERT_GT(emf.size(), 88) << mime;
        EXPECT_EQ(emf.at(0), 1);                 // EMR_HEADER
        EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
        // The frame bounds in logical units: 10000 x 6000.
        auto i32 = [&](int at) { return qFromLittleEndian<qint32>(emf.constData() + at); };
        // Offsets 16 and 20 hold the right and bottom of the header's bounds rectangle. These are
        // inclusive, so a 10000 x 6000 extent reads 9999 and 5999.
        EXPECT_EQ(i32(16), 9999);
        EXPECT_EQ(i32(20), 5999);
    }
    EXPECT_TRUE(p.clipboard_format(QStringLiteral("image/svg+xml")).contains("<svg"));
    const QImage image = p.clipboard_image();
    // The bitmap is 1000 x 600, the same 5:3 shape as the metafile's extent.
    EXPECT_EQ(image.size(), QSize(1000, 600));
}

TEST_F(FieldTest, WindowsThroughTheFactory)
{
    // Without a factory nothing is created and drawing has nowhere to go.
    nv_generic_y_field plain(QStringLiteral("plain"));
    // With no factory, nothing is created and update_plot must return quietly.
    plain.show_window();
    EXPECT_EQ(plain.window(), nullptr);
    plain.update_plot();

    spectra_fakes::fake_spectrum_window* made = nullptr;
    // The factory is looked up by window_kind. The lambda keeps the pointer so the test can
    // inspect what the field sent to its window.
    objects::register_window_factory(QStringLiteral("Tv_generic_y_field"), [&](objects::nv_generic_vekta_object&) {
        made = new spectra_fakes::fake_spectrum_window(QSize(600, 300));
        return made;
    });
    nv_generic_y_field f(QStringLiteral("Field 2"));
    f.last_import_file = QStringLiteral("a.std");
    f.import_filter_index = 2;
    f.last_export_file = QStringLiteral("b.xy");
    f.export_filter_index = 3;
    f.show_window();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(f.window(), made);
    // On showing, the window first receives the last import and export files with their filter
    // indexes, then the field's name as its caption.
    EXPECT_TRUE(made->calls.contains(QStringLiteral("preload a.std 2 b.xy 3")));
    EXPECT_TRUE(made->calls.contains(QStringLiteral("caption Field 2")));

    f.update_plot();
    EXPECT_EQ(made->recorded().paints, 1);
    EXPECT_FALSE(made->recorded().canvas.lines().empty());
    // The 600 x 300 window fits the page as 300 × 297 / 210 = 424 wide, with its left edge at (600
    // − 424) / 2 = 88.
    EXPECT_EQ(f.picture_area(), QRect(88, 0, 424, 300));
    // Unregistering stops later tests from finding this factory and its captured locals.
    objects::unregister_window_factory(QStringLiteral("Tv_generic_y_field"));
}

TEST_F(FieldTest, ImagePictureShowsWhatWasDrawn)
{
    spectra::image_picture picture(QSize(300, 200));
    int changes = 0;
    // changed must fire exactly once for one complete drawing.
    picture.changed = [&] { ++changes; };
    nv_generic_field f(QStringLiteral("f"));
    f.draw_into_image(picture);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(picture.stretched());
    ASSERT_EQ(picture.image().size(), QSize(300, 200));
    EXPECT_EQ(picture.image().pixelColor(150, 100), QColor(255, 255, 0));  // inside the fitted area
    // 1.5:1 is wider than the page: bands left and right stay white.
    EXPECT_EQ(f.picture_area(), QRect(8, 0, 283, 200));
    EXPECT_EQ(picture.image().pixelColor(3, 100), QColor(Qt::white));
    EXPECT_EQ(picture.image().pixelColor(296, 100), QColor(Qt::white));
}
