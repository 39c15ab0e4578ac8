// Comma tables behind a keyword line: from the 30th line on, the first line equal to
// the keyword heads the table; data start two lines below it and end at an empty line.
#include "spectra/formats/format_helpers.h"

#include "basics/text_file.h"

namespace spectra {

namespace {

import_data read_keyword_csv(QByteArrayView bytes, const import_options& options, import_questions&)
{
    import_data data;
    const QString& keyword = options.keyword;
    const int column = options.column.value_or(1);
    const QStringList lines = basics::split_text_lines(bytes.toByteArray());
    qsizetype at = -1;
    for (qsizetype i = 29; i < lines.size(); ++i)
        if (lines[i].compare(keyword, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at < 0) {
        data.status = import_result::problem;  // no keyword: nothing happens
        return data;
    }
    qsizetype end = at + 2;
    while (end < lines.size() && !lines[end].isEmpty())
        ++end;
    if (end - (at + 2) < 3)
        return data.problem(not_enough_message);
    xy_pairs pairs;
    for (qsizetype i = at + 2; i < end; ++i) {
        bool ok = false;
        const float x = basics::text_to_single(basics::nth_comma_field(lines[i], 1), ok);
        const float y = basics::text_to_single(basics::nth_comma_field(lines[i], column + 4), ok);
        pairs.add(x, y);
    }
    take_refined(data, pairs, true);
    return data;
}

}  // namespace

const spectrum_format& keyword_csv_format()
{
    static const spectrum_format f{
        .cli_name = "keyword-csv",
        .description = "comma table behind the line --keyword, y from --column",
        .read = read_keyword_csv,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_keyword_csv(file, o.keyword, std::max(1, o.column.value_or(1)));
        },
    };
    return f;
}

import_result nv_generic_y_field::import_keyword_csv(const QString& file_name, const QString& keyword, int column)
{
    import_options o;
    o.keyword = keyword;
    o.column = column;
    return import_from_file(*this, keyword_csv_format(), file_name, o);
}

}  // namespace spectra
