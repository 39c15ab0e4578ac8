// Customer format 4: blocks headed by "NM" lines; a block's data lines start with "U"
// and hold x as their second word and the value as their fourth. One point per line, no
// resampling.
#include "spectra/formats/format_helpers.h"

#include <algorithm>

namespace spectra {

namespace {

import_data read_customer_4(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    const QString structure_message =
        QStringLiteral("Unexpected file structure - please report problem to ") + support_email + QStringLiteral("!");
    const QStringList lines = text_lines(bytes, false);
    std::vector<qsizetype> headers;
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (starts_with(lines[k], QStringLiteral("NM"), Qt::CaseInsensitive))
            headers.push_back(k);
    const int b = int(headers.size());

    int s = options.spectrum;
    if (s <= 0) {
        if (b == 0)
            return data.problem(structure_message);
        const auto chosen = ask_integer(questions, QStringLiteral("Select input spectrum"),
                                        QStringLiteral("Select from the range 1 ... ") + QString::number(b)
                                            + QStringLiteral(": "),
                                        QStringLiteral("1"), 1, b);
        if (!chosen)
            return data;
        s = *chosen;
    }
    if (b < s)
        return data.problem(structure_message);

    // The block's data lines: those starting with "U" up to the next block header.
    const qsizetype from = headers[std::size_t(s - 1)] + 1;
    const qsizetype to = s < b ? headers[std::size_t(s)] : lines.size();
    QStringList block;
    for (qsizetype k = from; k < to; ++k)
        if (starts_with(lines[k], QStringLiteral("U"), Qt::CaseInsensitive))
            block << lines[k];
    const int m = int(block.size());
    if (m <= 1)
        return data.problem(structure_message);

    data.points = m;
    data.unit = 1;
    data.values.reserve(std::size_t(m));
    float x_min = 0, x_max = 0;
    for (int l = 0; l < m; ++l) {
        const QString& line = block[l];
        float y = 0;
        const bool ok = (l > 0 || text_to_float(basics::nth_word(line, 2), x_min))
                        && (l < m - 1 || text_to_float(basics::nth_word(line, 2), x_max))
                        && text_to_float(basics::nth_word(line, 4), y);
        if (!ok) {
            // The range stays unset (a half range could run backwards); the values read stay.
            return data.problem(structure_message);
        }
        data.values.push_back(y);
    }
    // The spectrum keeps x_min <= x_max: a block from the high end is turned round.
    apply_descending_rule(x_min, x_max, data.values);
    data.x_min = x_min;
    data.x_max = x_max;
    return data;
}

}  // namespace

const spectrum_format& customer_4_format()
{
    static const spectrum_format f{
        .dialog_index = 15,
        .caption = "Customer format 4",
        .pattern = "*.dat",
        .cli_name = "customer-4",
        .description = "customer format 4 (--spectrum N)",
        .read = read_customer_4,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_customer_4(file, o.spectrum);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_4(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, customer_4_format(), file_name, o);
}

}  // namespace spectra
