// Customer format 5: six-channel tables of 32 lines behind a "Kanal 1" line and a
// channel caption line; the chosen channel is interpolated onto 500 points by the
// natural cubic spline.
#include "spectra/formats/format_helpers.h"

#include "spectra/spline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spectra {

namespace {

constexpr int table_lines = 32;
constexpr int spectrum_points = 500;

QString without_leading_tabs(const QString& line)
{
    qsizetype k = 0;
    while (k < line.size() && line[k] == QLatin1Char('\t'))
        ++k;
    return line.mid(k);
}

import_data read_customer_5(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    const QString no_data_message = QStringLiteral("Unexpected file structure - no data imported!");
    const QStringList lines = text_lines(bytes, false);
    qsizetype k = 0;
    while (k < lines.size() && !without_leading_tabs(lines[k]).startsWith(QLatin1StringView("Kanal 1")))
        ++k;
    // No "Kanal 1" line, or a file that ends before its caption line and table.
    if (k + 2 + table_lines > lines.size())
        return data.problem(no_data_message);
    const QString caption = without_leading_tabs(lines[k + 1]);

    int s = options.spectrum;
    if (s <= 0) {
        const auto chosen =
            ask_integer(questions, QStringLiteral("Select input spectrum"),
                        QStringLiteral("Select spectrum (1 ... 6) from \n\r") + caption + QStringLiteral(":"),
                        QStringLiteral("1"), 1, 6);
        if (!chosen)
            return data;
        s = *chosen;
    }

    std::array<float, table_lines> x{}, y{};
    const QString error_text = QStringLiteral("Error occured in line ");
    for (int i = 0; i < table_lines; ++i) {
        const QString line = basics::commas_to_points(lines[k + 2 + i]);
        if (!text_to_float(basics::nth_word(line, 1), x[std::size_t(i)])) {
            x[std::size_t(i)] = 0;
            data.problem(error_text + line);
        }
        if (!text_to_float(basics::nth_word(line, s + 1), y[std::size_t(i)])) {
            y[std::size_t(i)] = 0;
            data.problem(error_text + line);
        }
    }

    // The spectrum keeps x_min <= x_max even when the table runs backwards (the spline
    // refuses such a table below).
    const float x_min = std::min(x.front(), x.back());
    const float x_max = std::max(x.front(), x.back());
    data.x_min = x_min;
    data.x_max = x_max;
    data.points = spectrum_points;

    std::array<float, table_lines> b{}, c{}, d{};
    int error = 0;
    spline_setup(x, y, table_lines, error, b, c, d);
    const QString spline_failed = QStringLiteral("Error in spline interpolation ...");
    if (error != 0)
        return data.problem(spline_failed);
    std::vector<float> values(spectrum_points);
    const long double step = ((long double)x_max - x_min) / (spectrum_points - 1);
    for (int i = 0; i < spectrum_points; ++i) {
        const float t = float(x_min + step * i);
        const float v = spline_value(table_lines, x, y, b, c, d, t);
        // Extreme tables overflow the float arithmetic: refused like a failed set-up.
        if (!std::isfinite(v))
            return data.problem(spline_failed);
        values[std::size_t(i)] = v;
    }
    data.values = std::move(values);
    return data;
}

}  // namespace

const spectrum_format& customer_5_format()
{
    static const spectrum_format f{
        .dialog_index = 19,
        .caption = "Customer format 5",
        .pattern = "*.*",
        .cli_name = "customer-5",
        .description = "customer format 5, six channels (--spectrum N)",
        .read = read_customer_5,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_customer_5(file, o.spectrum);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_5(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, customer_5_format(), file_name, o);
}

}  // namespace spectra
