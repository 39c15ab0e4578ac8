// The unit and quantity each instrument file states reach the spectrum: every fixture
// of the readable formats, read as the window reads it (content, then extension), into
// a spectrum that had another unit and another file's y text before.
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace spectra;

TEST(FixtureUnits, EachFileStatesItsUnit)
{
    ui::scripted_ui_services services;
    ui::scoped_services scope(&services);
    constexpr int kept = 4;  // THz: no fixture states it, so it shows what a file left alone
    struct case_t {
        const char* file;
        int unit;            // the unit code afterwards
        const char* x_text;  // the x axis text afterwards
        const char* y_text;  // the y axis text afterwards
    } const cases[] = {
#include "fixture_units_table.inc"
    };
    int read = 0;
    for (const case_t& c : cases) {
        const QString path = test_support::fixture(QLatin1String(c.file));
        if (path.isEmpty())
            continue;
        const spectrum_format* format = format_for_file(path);
        ASSERT_NE(format, nullptr) << c.file;
        nv_generic_y_field s(QStringLiteral("s"));
        s.set_grid(20, kept, 1, 2);
        s.plot_parameters.y_axis.axis_text = QStringLiteral("TRANSMITTANCE");  // an earlier file's
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        import_options o;
        o.subfile = 1;
        o.spectrum = 1;
        o.spectrum_type = QStringLiteral("uT");
        o.angle = 0;
        preset_answers questions;
        const import_result r = import_from_bytes(s, *format, f.readAll(), o, questions);
        EXPECT_EQ(r, import_result::ok) << c.file << " as " << format->cli_name;
        ++read;
        EXPECT_EQ(int(s.spectral_unit), c.unit) << c.file;
        EXPECT_EQ(s.plot_parameters.x_axis.axis_text, QString::fromUtf8(c.x_text)) << c.file;
        EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QString::fromUtf8(c.y_text)) << c.file;
    }
    if (read == 0)
        GTEST_SKIP() << "no shared fixtures";
}
