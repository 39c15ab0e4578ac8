// NanoCalc files: the name, the row for 633 nm, the first and last whole wavelength
// inside the data, "0,0,0,0,0,0", then one row of λ, n and k for each whole λ from 150
// to 1100 nm (955 lines). Read back as a data table with four header lines.
#include "optics/formats/complex_format.h"

#include "basics/number_text.h"
#include "optics/nv_dielectric_function.h"
#include "spectra/formats/format_helpers.h"

#include <algorithm>

namespace optics {

namespace {

constexpr int first_wavelength = 150;
constexpr int last_wavelength = 1100;

// Builds one row as whole wavelength, n and k. The field's complex value at the matching
// wavenumber is taken as the dielectric function, and its complex square root gives n and k. For
// example, 500 nm is read at 1e7 / 500 = 20000.
QString nanocalc_row(nv_generic_complex_field& f, int wavelength)
{
    const complex_value eps = f.value_at_wavenumber(float(1e7L / wavelength));
    const n_k_value nk = complex_square_root(eps.real, eps.imaginary);
    return basics::format_real(5, 0, float(wavelength)).trimmed() + QLatin1Char(',')
           + basics::format_real(6, 4, nk.n).trimmed() + QLatin1Char(',') + basics::format_real(6, 4, nk.k).trimmed();
}

QByteArray write_nanocalc(nv_generic_complex_field& f)
{
    // Clamping to at least one point keeps the last index at 0 or more for a field with no points.
    const int n = std::max(f.number_of_points, 1);
    const float w0 = f.wavenumber_at_index(0);
    const float w1 = f.wavenumber_at_index(n - 1);
    // The field's wavenumbers may run either way, so the ends are ordered before the range test.
    const float lo = std::min(w0, w1);
    const float hi = std::max(w0, w1);
    // These start values lie outside the 150 to 1100 loop. If no whole wavelength falls inside the
    // field, the header keeps 1101 and 149.
    int first = last_wavelength + 1;
    int last = first_wavelength - 1;
    // A larger wavelength gives a smaller wavenumber, so the in-range wavelengths form one run.
    // For a field from 10000 to 20000 1/cm, first becomes 500 and last 1000.
    for (int wavelength = first_wavelength; wavelength <= last_wavelength; ++wavelength) {
        const float w = float(1e7L / wavelength);
        if (w >= lo && w <= hi) {
            first = std::min(first, wavelength);
            last = std::max(last, wavelength);
        }
    }
    QStringList lines;
    // Spaces in the name become underscores. The 633 nm row is evaluated even when 633 nm lies
    // outside the field.
    lines << f.object_name.trimmed().replace(QLatin1Char(' '), QLatin1Char('_')) << nanocalc_row(f, 633)
          << basics::format_int(first, 4).trimmed() + QLatin1Char(',') + basics::format_int(last, 4).trimmed()
          << QStringLiteral("0,0,0,0,0,0");
    // Every whole wavelength from 150 to 1100 is written, including those outside the range given
    // in the header.
    for (int wavelength = first_wavelength; wavelength <= last_wavelength; ++wavelength)
        lines << nanocalc_row(f, wavelength);
    return spectra::text_file_bytes(lines);
}

complex_import read_nanocalc(QByteArrayView bytes, const complex_options& options, import_questions& questions)
{
    // The caller's options are copied, so only the copy is given the four header lines.
    complex_options with_header = options;
    with_header.header_lines = 4;
    complex_import s = data_table_format().read(bytes, with_header, questions);
    // Marks the table's two value columns as n and k rather than the two parts of the dielectric
    // function.
    s.n_and_k = true;
    return s;
}

import_result import_nanocalc(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, nanocalc_complex_format(), file_name, options);
}

// The bool argument is not used.
bool export_nanocalc(nv_generic_complex_field& f, const QString& file_name, bool)
{
    return export_complex_file(f, nanocalc_complex_format(), file_name);
}

}  // namespace

const complex_format& nanocalc_complex_format()
{
    // Built once on the first call; every caller then shares this one registry entry.
    static const complex_format f{
        .dialog_index = 8,
        .caption = "NanoCalc format",
        .pattern = "*.*",
        .cli_name = "nanocalc",
        .description = "NanoCalc n and k table, 150 to 1100 nm",
        .read = read_nanocalc,
        .import = import_nanocalc,
        .dielectric_only = true,
        .write = write_nanocalc,
        .export_to = export_nanocalc,
        .export_caption = "NanoCalc format",
        .export_index = 3,
        .export_pattern = "*.txt",
    };
    return f;
}

import_result nv_dielectric_function::import_nanocalc_file(const QString& file_name, int)
{
    return import_complex_file(*this, nanocalc_complex_format(), file_name);
}

bool nv_generic_complex_field::export_nanocalc_file(const QString& file_name)
{
    return export_complex_file(*this, nanocalc_complex_format(), file_name);
}

}  // namespace optics
