// Perkin-Elmer ASCII files (PEDS): a header of one item per line, then x/y pairs behind a
// "#DATA" line.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

// The first line names the file kind: "PE UV  SUBTECH  SPECTRUM  ASCII  PEDS ..." (the
// binary files begin with "PEPE").
bool looks_like_perkin_elmer_ascii(QByteArrayView head)
{
    const qsizetype end = head.indexOf('\n');
    const QByteArrayView first = end < 0 ? head : head.first(end);
    return first.startsWith("PE ") && first.contains("ASCII");
}

QString first_comma_to_point(QString text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

import_data read_perkin_elmer_ascii(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    const QStringList lines = text_lines(bytes, true);
    const qsizetype header = lines.indexOf(QStringLiteral("#DATA"));
    // Nothing to read: said with the format's own warning rather than not at all.
    if (header < 0)
        return data.problem(not_enough_message);
    const qsizetype first = header + 1;
    int n = 0;
    for (qsizetype i = first; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            ++n;
    if (n < 3)
        return data.problem(not_enough_message);
    xy_pairs pairs;
    pairs.x.reserve(std::size_t(n));
    pairs.y.reserve(std::size_t(n));
    const QChar blank(QLatin1Char(' '));
    for (int i = 0; i < n; ++i) {
        const QString& raw = lines[first + i];
        qsizetype start = 0;
        while (start < raw.size() && raw[start] == blank)
            ++start;
        const QString line = raw.mid(start);
        qsizetype separator = line.indexOf(QLatin1Char('\t'));
        if (separator < 0)
            separator = line.indexOf(blank);
        float x = 0, y = 0;
        // An empty line or one without a separator stays a pair at 0, outside the range.
        if (separator >= 0 && text_to_float(first_comma_to_point(basics::trim_text(line.left(separator))), x)) {
            text_to_float(first_comma_to_point(basics::trim_text(line.mid(separator + 1))), y);
            pairs.add(x, y);
            continue;
        }
        pairs.x.push_back(0);
        pairs.y.push_back(0);
    }
    take_table(data, pairs);
    // The "#GR" block names the x and the y unit on its first two lines.
    const qsizetype graph = lines.indexOf(QStringLiteral("#GR"));
    if (graph >= 0 && graph + 2 < header) {
        take_x_unit_text(data, lines[graph + 1]);
        take_y_unit_text(data, lines[graph + 2]);
    }
    return data;
}

}  // namespace

const spectrum_format& perkin_elmer_ascii_format()
{
    static const spectrum_format f{
        .dialog_index = 9,
        .caption = "Perkin-Elmer ASCII format",
        .pattern = "*.asc;*.sp",
        .cli_name = "pe-ascii",
        .description = "Perkin-Elmer ASCII",
        .extensions = "asc",
        .looks_like = looks_like_perkin_elmer_ascii,
        .read = read_perkin_elmer_ascii,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_perkin_elmer_ascii(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_perkin_elmer_ascii(const QString& file_name)
{
    return import_from_file(*this, perkin_elmer_ascii_format(), file_name);
}

}  // namespace spectra
