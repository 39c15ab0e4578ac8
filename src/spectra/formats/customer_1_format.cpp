// Customer format 1: a 15-line header, then x/y pairs.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

constexpr qsizetype header_lines = 15;

QString without_leading_blanks(const QString& line)
{
    qsizetype k = 0;
    while (k < line.size() && line[k] == QLatin1Char(' '))
        ++k;
    return line.mid(k);
}

import_data read_customer_1(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    const QStringList lines = text_lines(bytes, true);
    if (lines.size() < header_lines + 2)
        return data.problem(not_enough_message);
    xy_pairs pairs;
    for (qsizetype k = header_lines; k < lines.size(); ++k) {
        const QString line = without_leading_blanks(lines[k]);
        qsizetype separator = line.indexOf(QLatin1Char(','));
        if (separator < 0)
            separator = line.indexOf(QLatin1Char(' '));
        if (separator < 0)
            separator = line.indexOf(QLatin1Char('\t'));
        if (separator < 0)
            continue;
        // A pair that does not convert is left out rather than taken as (0, 0), which
        // would pull the curve to zero.
        float x = 0, y = 0;
        if (!text_to_float(basics::trim_text(line.left(separator)), x)
            || !text_to_float(basics::trim_text(line.mid(separator + 1)), y))
            continue;
        pairs.add(x, y);
    }
    if (pairs.size() < 2)
        return data.problem(not_enough_message);
    take_equidistant(data, pairs);
    return data;
}

}  // namespace

const spectrum_format& customer_1_format()
{
    static const spectrum_format f{
        .dialog_index = 8,
        .caption = "Customer format 1",
        .pattern = "*.*",
        .cli_name = "customer-1",
        .description = "customer format 1",
        .read = read_customer_1,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_1(file);
        },
        .cursor = import_cursor::arrow_at_end,
    };
    return f;
}

import_result nv_generic_y_field::import_customer_1(const QString& file_name)
{
    return import_from_file(*this, customer_1_format(), file_name);
}

}  // namespace spectra
