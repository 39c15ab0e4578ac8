// Customer format 3: six-number lines behind a "Lambda" line and one more line; x is the
// first number, y the sixth. The lines are taken in the file's order (no sorting).
#include "spectra/formats/format_helpers.h"

#include <algorithm>

namespace spectra {

namespace {

bool blank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

import_data read_customer_3(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    const QString structure_message =
        QStringLiteral("Unexpected file structure - please report problem to ") + support_email + QStringLiteral("!");
    token_reader r(bytes);
    bool found = false;
    while (!found && r.lines_left() > 0)
        found = r.read_line().startsWith("Lambda");
    if (!found)
        return data.problem(structure_message);
    r.read_line();

    // Blank lines (a trailing line end or two) hold no point.
    int n = 0;
    for (token_reader count = r; count.lines_left() > 0;)
        if (!blank(count.read_line()))
            ++n;
    if (n < 1)
        return data.problem(structure_message);
    data.points = n;

    std::vector<float> x, y;
    x.reserve(std::size_t(n));
    y.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        float xi = 0, yi = 0;
        long double unused = 0;
        if (!r.read_float(xi) || !r.read_real(unused) || !r.read_real(unused) || !r.read_real(unused)
            || !r.read_real(unused) || !r.read_float(yi)) {
            // Read error: the point count stays, no values.
            data.status = import_result::unreadable;
            return data;
        }
        r.skip_line();
        x.push_back(xi);
        y.push_back(yi);
    }
    // The range runs from the first line's x to the last line's. A file from the high end
    // is turned round first, so the spectrum keeps x_min <= x_max and the forward search
    // finds its intervals.
    if (x.front() > x.back()) {
        std::reverse(x.begin(), x.end());
        std::reverse(y.begin(), y.end());
    }
    data.x_min = x.front();
    data.x_max = x.back();
    data.values = resample_equidistant(x, y, x.front(), x.back(), pair_order::as_read);
    return data;
}

}  // namespace

const spectrum_format& customer_3_format()
{
    static const spectrum_format f{
        .dialog_index = 12,
        .caption = "Customer format 3",
        .pattern = "*.*",
        .cli_name = "customer-3",
        .description = "customer format 3",
        .read = read_customer_3,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_3(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_3(const QString& file_name)
{
    return import_from_file(*this, customer_3_format(), file_name);
}

}  // namespace spectra
