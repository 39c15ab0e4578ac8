// HunterLab UltraScan comma tables, one spectrum per line: either a header naming the
// wavelength columns ("360 nm", ...), whose values are resampled onto an equidistant
// grid, or the older layout without a header, 40 values from 360 to 750 nm after the
// first field.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

constexpr int old_layout_points = 40;

// The comma fields of a line with every double quote removed; field n (from 1) at n - 1.
QStringList comma_fields(const QString& line)
{
    QString t = line;
    t.remove(QLatin1Char('"'));
    return t.split(QLatin1Char(','));
}

QString field(const QStringList& fields, int n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

// A wavelength column's heading: a number followed by " nm".
bool wavelength_of(const QString& heading, float& x)
{
    const qsizetype at = heading.indexOf(QLatin1String(" nm"));
    return at >= 0 && text_to_float(heading.left(at), x);
}

struct wavelength_columns {
    std::vector<float> x;  // in header order
    int first = 0;         // the first one's field (from 1)
};

wavelength_columns find_wavelengths(const QString& header)
{
    wavelength_columns w;
    if (!header.contains(QLatin1String(" nm")))
        return w;
    const QStringList fields = comma_fields(header);
    for (qsizetype k = 0; k < fields.size(); ++k) {
        float x = 0;
        if (wavelength_of(fields[k], x)) {
            if (w.x.empty())
                w.first = int(k + 1);
            w.x.push_back(x);
        }
    }
    return w;
}

bool looks_like_ultrascan(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView header;
    if (!lines.next(header) || lines.at_end())
        return false;
    // A header of consecutive wavelength columns 10 nm apart ("360 nm","370 nm",...).
    const QStringList fields = comma_fields(QString::fromLatin1(header.toByteArray()));
    int run = 0;
    float previous = 0;
    for (const QString& f : fields) {
        float x = 0;
        const QString heading = basics::trim_text(f);
        if (heading.endsWith(QLatin1String(" nm")) && wavelength_of(heading, x) && (run == 0 || x == previous + 10)) {
            ++run;
            previous = x;
            if (run >= 3)
                return true;
        } else {
            run = 0;
        }
    }
    return false;
}

import_data read_ultrascan(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    const QStringList lines = text_lines(bytes, false);
    if (lines.isEmpty())
        return data.problem(QStringLiteral("HunterLab UltraScan: the file is empty. No data imported!"));
    const wavelength_columns w = find_wavelengths(lines.first());
    // Without wavelength columns the first line is data too.
    const qsizetype first_data = w.x.empty() ? 0 : 1;
    const qsizetype count = lines.size() - first_data;

    qsizetype s = options.spectrum;
    if (s <= 0 && count > 0) {
        QStringList items;
        items.reserve(count);
        for (qsizetype l = first_data; l < lines.size(); ++l) {
            const QStringList fields = comma_fields(lines[l]);
            items << QStringList{field(fields, 1), field(fields, 2), field(fields, 3), field(fields, 4)}.join(
                QStringLiteral(" | "));
        }
        s = questions.choose(QStringLiteral("HunterLab UltraScan data import"),
                             QStringLiteral("Select the spectrum to be imported from the list below and press OK:"),
                             items, 0)
            + 1;
    }
    if (s < 1 || s > count)
        return data.problem(QStringLiteral("HunterLab UltraScan: the file holds ") + QString::number(count)
                            + QStringLiteral(" spectra, so there is no spectrum ") + QString::number(s)
                            + QStringLiteral(". No data imported!"));
    const QStringList fields = comma_fields(lines[first_data + s - 1]);

    if (w.x.empty()) {
        data.points = old_layout_points;
        data.values.assign(old_layout_points, 0.0f);
        for (int k = 0; k < old_layout_points; ++k)
            if (!text_to_float(basics::trim_text(field(fields, k + 2)), data.values[std::size_t(k)]))
                data.values[std::size_t(k)] = 0;
        data.x_min = 360;
        data.x_max = 750;
        data.unit = 1;
        return data;
    }

    std::vector<float> x = w.x;
    std::vector<float> y(x.size(), 0.0f);
    for (std::size_t k = 0; k < x.size() && w.first + qsizetype(k) <= fields.size(); ++k)
        if (!text_to_float(basics::trim_text(fields[w.first - 1 + qsizetype(k)]), y[k]))
            y[k] = 0;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const float x_min = *lo, x_max = *hi;
    data.points = int(x.size());
    data.unit = 1;
    data.x_min = x_min;
    data.x_max = x_max;
    data.values = resample_equidistant(x, y, x_min, x_max, pair_order::sort_only);
    return data;
}

}  // namespace

const spectrum_format& ultrascan_format()
{
    static const spectrum_format f{
        .dialog_index = 14,
        .caption = "HunterLab UltraScan",
        .pattern = "*.csv",
        .cli_name = "ultrascan",
        .description = "HunterLab UltraScan (--spectrum N)",
        .looks_like = looks_like_ultrascan,
        .read = read_ultrascan,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_ultrascan(file, o.spectrum);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_ultrascan(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, ultrascan_format(), file_name, o);
}

}  // namespace spectra
