// DDSCAT tables (*.tab): the name, "1 0 0 2 3", the unit line, then x, real and
// imaginary part per grid point. The eps table is the same without its first two lines.
#include "optics/formats/complex_format.h"

#include "basics/units.h"
#include "optics/export_dialog_model.h"
#include "spectra/formats/format_helpers.h"

namespace optics {

namespace {

// The x and real columns are always 12 wide, while the imaginary column uses the field's own
// width.
QStringList eps_lines(nv_generic_complex_field& f, int x_decimals, int real_decimals, int imaginary_decimals)
{
    QStringList lines;
    lines << basics::unit_name(f.spectral_unit) + QStringLiteral(" eps_real") + QStringLiteral("  eps_imag");
    for (int i = 0; i < f.number_of_points; ++i)
        lines << table_value(12, x_decimals, f.x_at_index(i)) + table_value(12, real_decimals, f.real_at_index(i))
                     + table_value(f.imaginary_columnsize, imaginary_decimals, f.imaginary_at_index(i));
    return lines;
}

QByteArray ddscat_bytes(nv_generic_complex_field& f, int x_decimals, int real_decimals, int imaginary_decimals)
{
    QStringList lines;
    // The name line and "1 0 0 2 3" go in front of the eps lines. This is the only difference from
    // the eps table.
    lines << f.object_name << QStringLiteral("1 0 0 2 3") << eps_lines(f, x_decimals, real_decimals, imaginary_decimals);
    return spectra::text_file_bytes(lines);
}

QByteArray write_ddscat(nv_generic_complex_field& f)
{
    // Uses the field's current decimals, with no dialog.
    return ddscat_bytes(f, f.x_decimals, f.real_decimals, f.imaginary_decimals);
}

QByteArray write_eps(nv_generic_complex_field& f)
{
    return spectra::text_file_bytes(eps_lines(f, f.x_decimals, f.real_decimals, f.imaginary_decimals));
}

bool export_ddscat(nv_generic_complex_field& f, const QString& file_name, bool ask)
{
    if (ask)
        return f.export_ddscat_file(file_name);
    // Without ask, the table is written with the field's current decimals.
    return f.write_ddscat_table(file_name, f.x_decimals, f.real_decimals, f.imaginary_decimals);
}

bool export_eps(nv_generic_complex_field& f, const QString& file_name, bool)
{
    // The ask flag is ignored; no dialog ever runs for this table.
    return f.export_eps_table(file_name, f.x_decimals, f.real_decimals, f.imaginary_decimals);
}

}  // namespace

const complex_format& ddscat_format()
{
    // Write-only, at export index 4; it has no reader, dialog index or extension.
    static const complex_format f{
        .cli_name = "ddscat",
        .description = "DDSCAT table: x, eps real, eps imaginary",
        .write = write_ddscat,
        .export_to = export_ddscat,
        .export_caption = "DDSCAT format",
        .export_index = 4,
        .export_pattern = "*.tab",
    };
    return f;
}

const complex_format& eps_table_format()
{
    // Has no export index or caption, so it stays out of the export filter and is reached by CLI
    // name.
    static const complex_format f{
        .cli_name = "eps",
        .description = "Table: unit line, then x, eps real, eps imaginary",
        .write = write_eps,
        .export_to = export_eps,
    };
    return f;
}

bool nv_generic_complex_field::export_ddscat_file(const QString& file_name)
{
    // Runs the table export dialog first; if it is refused, a message is shown and nothing is
    // written.
    if (!run_table_export_dialog(*this)) {
        ui::show_message(no_output_message);
        return false;
    }
    return write_ddscat_table(file_name, x_decimals, real_decimals, imaginary_decimals);
}

bool nv_generic_complex_field::write_ddscat_table(const QString& file_name, int x_decimals, int real_decimals,
                                                  int imaginary_decimals)
{
    // The busy cursor lasts until the function returns, so it covers building the bytes and
    // writing the file.
    ui::busy_cursor wait;
    return spectra::replace_file(file_name, ddscat_bytes(*this, x_decimals, real_decimals, imaginary_decimals));
}

bool nv_generic_complex_field::export_eps_table(const QString& file_name, int x_decimals, int real_decimals,
                                                int imaginary_decimals)
{
    ui::busy_cursor wait;
    QStringList lines = eps_lines(*this, x_decimals, real_decimals, imaginary_decimals);
    return spectra::replace_file(file_name, spectra::text_file_bytes(lines));
}

}  // namespace optics
