// NanoCalc files: comma pairs behind a "[data]" line.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

import_data read_nanocalc(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    const QStringList lines = text_lines(bytes, false);
    const qsizetype header = lines.indexOf(QStringLiteral("[data]"));
    // No "[data]" line reads like one with nothing after it.
    const qsizetype first = header < 0 ? lines.size() : header + 1;
    const int n = int(lines.size() - first);
    if (n < 1)
        return data.problem(not_enough_message);
    xy_pairs pairs;
    pairs.x.reserve(std::size_t(n));
    pairs.y.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString line = basics::trim_text(lines[first + i]);
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        float x = 0, y = 0;
        if (comma < 0) {
            report_unexpected_line(data, line, i);
        } else if (text_to_float(basics::trim_text(line.left(comma)), x)) {
            text_to_float(basics::trim_text(line.mid(comma + 1)), y);
            pairs.add(x, y);
            continue;
        }
        // The pair stays at 0 and takes no part in the range.
        pairs.x.push_back(0);
        pairs.y.push_back(0);
    }
    data.unit = 1;
    take_table(data, pairs);
    return data;
}

}  // namespace

const spectrum_format& nanocalc_format()
{
    static const spectrum_format f{
        .dialog_index = 13,
        .caption = "NanoCalc format",
        .pattern = "*.nan",
        .cli_name = "nanocalc",
        .description = "NanoCalc",
        .extensions = "nan",
        .read = read_nanocalc,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_nanocalc(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_nanocalc(const QString& file_name)
{
    return import_from_file(*this, nanocalc_format(), file_name);
}

}  // namespace spectra
