// Customer format 1 (*.DATA): the row count, then rows of x, real and imaginary part
// with the data table's separators; x becomes 2π·1000/x in nm.
#include "optics/formats/complex_format.h"

#include "basics/units.h"
#include "spectra/formats/format_helpers.h"

namespace optics {

namespace {

complex_import read_customer_1(QByteArrayView bytes, const complex_options&, import_questions&)
{
    complex_import s;
    s.unit = basics::unit_nm;
    QStringList lines = spectra::text_lines(bytes, true);
    // The count is the first number, blank lines before it skipped; its line ends there.
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size())
        return s.problem(spectra::not_enough_message);
    int status = 0;
    const int m = basics::text_to_int(lines[first].simplified().section(QLatin1Char(' '), 0, 0), status);
    if (status != 0 || m < 3)
        return s.problem(spectra::not_enough_message);
    lines.remove(0, first + 1);
    // Rows the file does not hold are not made up.
    if (lines.size() > m)
        lines.resize(m);
    take_separated_rows(lines, true, s);
    return s;
}

import_result import_customer_1(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, customer_format_1(), file_name, options);
}

}  // namespace

const complex_format& customer_format_1()
{
    static const complex_format f{
        .dialog_index = 6,
        .caption = "Customer format 1",
        .pattern = "*.DATA",
        .cli_name = "customer-1",
        .description = "Customer format 1: count, then x (2π·1000/x nm), real and imaginary part",
        .extensions = "data",
        .read = read_customer_1,
        .import = import_customer_1,
    };
    return f;
}

import_result nv_generic_complex_field::import_customer_format_1(const QString& file_name)
{
    return import_complex_file(*this, customer_format_1(), file_name);
}

}  // namespace optics
