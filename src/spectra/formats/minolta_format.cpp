// Minolta tab tables: a header line naming the columns ("360nm", "370nm", ...), then one
// spectrum per line, 39 values from 360 to 740 nm.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

constexpr int minolta_points = 39;
// The header fields searched for the first wavelength column.
constexpr int searched_fields = 29;

// The tab fields of a line, field n (from 1) at n - 1; a field past the last is empty.
QString field(const QStringList& fields, int n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

// The column of "360nm" (from 1), 0 when none of the searched fields holds it.
int first_data_column(const QString& header)
{
    const QStringList fields = header.split(QLatin1Char('\t'));
    for (int k = 1; k <= searched_fields; ++k)
        if (basics::trim_text(field(fields, k)) == QLatin1String("360nm"))
            return k;
    return 0;
}

bool looks_like_minolta(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView header;
    if (!lines.next(header))
        return false;
    const QString text = QString::fromLatin1(header.toByteArray());
    const QStringList fields = text.split(QLatin1Char('\t'));
    const int d = first_data_column(text);
    // "360nm" followed by the next wavelength: the Minolta table's header.
    return d > 0 && basics::trim_text(field(fields, d + 1)) == QLatin1String("370nm");
}

import_data read_minolta(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    data.points = minolta_points;
    const QStringList lines = text_lines(bytes, false);
    const int d = lines.isEmpty() ? 0 : first_data_column(lines.first());
    if (d == 0)
        return data.problem(QStringLiteral("Error reading Minolta data: Could not identify data column"));

    const qsizetype m = lines.size() - 1;
    qsizetype s = options.spectrum;
    if (s <= 0) {
        s = 1;
        if (m > 1) {
            QStringList items;
            items.reserve(m);
            for (qsizetype l = 1; l <= m; ++l) {
                const QStringList fields = lines[l].split(QLatin1Char('\t'));
                QStringList shown;
                for (int k = 1; k <= 5; ++k)
                    shown << field(fields, k);
                items << shown.join(QStringLiteral("  "));
            }
            s = questions.choose(QStringLiteral("Select Minolta spectrum"),
                                 QStringLiteral("Select the spectrum to be imported from the list below and press OK:"),
                                 items, 0)
                + 1;
        }
    }
    if (s < 1 || s > m)
        return data.problem(QStringLiteral("Error reading Minolta data: the file holds ") + QString::number(m)
                            + QStringLiteral(" spectra, so there is no spectrum ") + QString::number(s)
                            + QStringLiteral("."));

    const QStringList fields = basics::commas_to_points(lines[s]).split(QLatin1Char('\t'));
    data.values.assign(minolta_points, 0.0f);
    QString failed;
    bool any_failed = false;
    for (int k = 0; k < minolta_points; ++k) {
        const QString text = field(fields, d + k);
        if (!text_to_float(text, data.values[std::size_t(k)])) {
            data.values[std::size_t(k)] = 0;  // a field that is no number reads as 0
            failed = text;
            any_failed = true;
        }
    }
    if (any_failed)
        data.problem(QStringLiteral("Error reading Minolta file - the following string could not be converted "
                                    "to a number:\n\r")
                     + failed);
    data.x_min = 360;
    data.x_max = 740;
    data.unit = 1;
    return data;
}

}  // namespace

const spectrum_format& minolta_format()
{
    static const spectrum_format f{
        .dialog_index = 20,
        .caption = "Minolta",
        .pattern = "*.*",
        .cli_name = "minolta",
        .description = "Minolta (--spectrum N)",
        .looks_like = looks_like_minolta,
        .read = read_minolta,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_minolta(file, o.spectrum);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_minolta(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, minolta_format(), file_name, o);
}

}  // namespace spectra
