// NanoSpec DAT files: two header lines, then one data line per point: a first word, the
// wavelength after the first blank and the value after the third.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

import_data read_nanospec(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    data.unit = 1;
    const QStringList lines = text_lines(bytes, true);
    const int n = int(lines.size()) - 2;
    if (n <= 2)
        return data.problem(not_enough_message);
    xy_pairs pairs;
    pairs.x.reserve(std::size_t(n));
    pairs.y.reserve(std::size_t(n));
    const QChar blank(QLatin1Char(' '));
    for (int i = 0; i < n; ++i) {
        const QString& raw = lines[i + 2];
        qsizetype start = 0;
        while (start < raw.size() && raw[start] == blank)
            ++start;
        const QString line = raw.mid(start);
        const qsizetype first = line.indexOf(blank);
        const qsizetype second = first < 0 ? -1 : line.indexOf(blank, first + 1);
        // Without a third blank there is no value either: reported like a missing second.
        const qsizetype third = second < 0 ? -1 : line.indexOf(blank, second + 1);
        float x = 0, y = 0;
        if (third < 0) {
            report_unexpected_line(data, line, i);
        } else if (text_to_float(basics::trim_text(line.mid(first + 1, second - first - 1)), x)) {
            text_to_float(basics::trim_text(line.mid(third + 1)), y);
            pairs.add(x, y);
            continue;
        }
        // The pair stays at 0 and takes no part in the range.
        pairs.x.push_back(0);
        pairs.y.push_back(y);
    }
    take_table(data, pairs);
    return data;
}

}  // namespace

const spectrum_format& nanospec_format()
{
    static const spectrum_format f{
        .dialog_index = 10,
        .caption = "NanoSpec DAT format",
        .pattern = "*.dat",
        .cli_name = "nanospec",
        .description = "NanoSpec DAT",
        .read = read_nanospec,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_nanospec(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_nanospec(const QString& file_name)
{
    return import_from_file(*this, nanospec_format(), file_name);
}

}  // namespace spectra
