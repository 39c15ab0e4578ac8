// SOPRA files (*.nk): unit code, first and last position and interval count M, then
// M + 1 lines of n and k, stored as the dielectric function.
#include "optics/formats/complex_format.h"

#include "basics/units.h"
#include "optics/formats/sopra_wild_format.h"
#include "optics/nv_dielectric_function.h"
#include "spectra/formats/format_helpers.h"

#include <QFileInfo>

#include <cmath>

namespace optics {

namespace {

const QString input_error = QStringLiteral("Input error");

complex_import read_strict_sopra(QByteArrayView bytes, const complex_options& options)
{
    complex_import s;
    spectra::token_reader r(bytes);
    int code = 0, intervals = 0;
    float first = 0, last = 0;
    if (!r.read_int(code) || !r.read_float(first) || !r.read_float(last) || !r.read_int(intervals))
        return s.problem(input_error);
    r.skip_line();
    // Every point needs a line: a count the file cannot hold sizes nothing.
    if (intervals < 0 || qsizetype(intervals) + 1 > r.lines_left())
        return s.problem(input_error);
    const int n = intervals + 1;
    s.x_min = first;
    s.x_max = last;
    s.points = n;
    switch (code) {
    case 1: s.unit = basics::unit_ev; break;
    case 2: s.unit = basics::unit_micron; break;
    case 3: s.unit = basics::unit_wavenumber; break;
    case 4: s.unit = basics::unit_nm; break;
    default: break;
    }
    s.axis_texts_from_unit = true;
    s.object_name = QFileInfo(options.file_name).fileName();
    s.mark_changed = true;
    s.real.reserve(std::size_t(n));
    s.imaginary.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        float nv = 0, kv = 0;
        if (!r.read_float(nv) || !r.read_float(kv))
            return s.problem(input_error);
        r.skip_line();
        const float e1 = float((long double)nv * nv - (long double)kv * kv);
        const float e2 = float(2.0L * nv * kv);
        // Beyond a float once squared: no number to keep.
        if (!std::isfinite(e1) || !std::isfinite(e2))
            return s.problem(input_error);
        s.real.push_back(e1);
        s.imaginary.push_back(e2);
    }
    return s;
}

// Files the strict layout refuses (commas or semicolons between the numbers, a missing
// last line, ...) are read by the lenient .nk reader; what it refuses as well keeps the
// strict reader's result, so a damaged file reads as it always did.
complex_import read_sopra(QByteArrayView bytes, const complex_options& options, import_questions&)
{
    complex_import strict = read_strict_sopra(bytes, options);
    if (strict.status == import_result::ok)
        return strict;
    const formats::nk_table wild = formats::read_sopra_nk(bytes.toByteArray());
    if (!wild.ok)
        return strict;
    complex_import lenient = nk_table_import(wild, options);
    return lenient.status == import_result::ok ? lenient : strict;
}

import_result import_sopra(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, sopra_format(), file_name, options);
}

}  // namespace

const complex_format& sopra_format()
{
    static const complex_format f{
        .dialog_index = 3,
        .caption = "SOPRA format",
        .pattern = "*.nk",
        .cli_name = "sopra",
        .description = "SOPRA n and k file",
        .extensions = "nk",
        .read = read_sopra,
        .import = import_sopra,
        .dielectric_only = true,
    };
    return f;
}

import_result nv_dielectric_function::import_sopra_file(const QString& file_name)
{
    return import_complex_file(*this, sopra_format(), file_name);
}

}  // namespace optics
