// Customer format 2: range and count on the line after "FILE", one value per line
// behind "INTENSITY".
#include "spectra/formats/format_helpers.h"

#include <algorithm>

namespace spectra {

namespace {

// Walks lines until one starts with the keyword (ignoring case); false at the end.
bool skip_past(token_reader& r, QLatin1StringView keyword)
{
    while (r.lines_left() > 0) {
        const QByteArrayView line = r.read_line();
        if (QLatin1StringView(line).startsWith(keyword, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

import_data read_customer_2(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    const QString structure_message =
        QStringLiteral("Unexpected file structure - please report problem to ") + support_email + QStringLiteral("!");
    token_reader r(bytes);
    if (!skip_past(r, QLatin1StringView("FILE")))
        return data.problem(structure_message);
    float a = 0, b = 0;
    long double unused = 0;
    int n = 0;
    if (!r.read_float(a) || !r.read_float(b) || !r.read_real(unused) || !r.read_int(n)) {
        data.status = import_result::unreadable;
        return data;
    }
    r.skip_line();
    if (!skip_past(r, QLatin1StringView("INTENSITY")))
        return data.problem(structure_message);
    // Every value needs a line: a count the file cannot hold sizes nothing.
    if (n < 1 || n > r.lines_left())
        return data.problem(structure_message);

    // The spectrum keeps x_min <= x_max: a file running from the high end is stored from
    // the back.
    const bool descending = a > b;
    data.set_grid(n, 1, std::min(a, b), std::max(a, b));
    std::vector<float> values;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        float v = 0;
        if (!r.read_float(v)) {
            // Read error: what was read stays.
            data.status = import_result::unreadable;
            break;
        }
        values.push_back(v);
        r.skip_line();
    }
    if (descending) {
        data.values.assign(std::size_t(n), 0.0f);
        std::copy(values.begin(), values.end(), data.values.rbegin());
    } else {
        data.values = std::move(values);
    }
    return data;
}

}  // namespace

const spectrum_format& customer_2_format()
{
    static const spectrum_format f{
        .dialog_index = 11,
        .caption = "Customer format 2",
        .pattern = "*.spe",
        .cli_name = "customer-2",
        .description = "customer format 2",
        .extensions = "spe",
        .read = read_customer_2,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_2(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_2(const QString& file_name)
{
    return import_from_file(*this, customer_2_format(), file_name);
}

}  // namespace spectra
