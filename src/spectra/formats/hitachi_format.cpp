// Hitachi ASCII files (*.asp): the point count, the two ends of the range and a unit
// code on the first four lines, two more header lines, then one value per line, from
// the first end of the range to the second.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/line_tokens.h"

#include "basics/number_text.h"
#include "basics/text_file.h"

namespace spectra {

namespace {

const QString caption = QStringLiteral("Hitachi ASCII format");

QString token_text(QByteArrayView token)
{
    return basics::cp1252_to_text(token.first(std::min<qsizetype>(token.size(), 40)).toByteArray());
}

bool read_int_token(QByteArrayView token, int& value)
{
    int status = 0;
    value = basics::text_to_int(basics::cp1252_to_text(token.toByteArray()), status);
    return status == 0;
}

import_data read_hitachi(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    line_tokens t(bytes);
    QByteArrayView token;
    auto unreadable = [&](const QString& what) -> import_data& {
        if (t.line_number() == 0 || token.isEmpty())
            return data.problem(caption + QStringLiteral(": the file ends before ") + what + QStringLiteral("."));
        return data.problem(caption + QStringLiteral(": line ") + QString::number(t.line_number())
                            + QStringLiteral(" holds no ") + what + QStringLiteral(" (\"") + token_text(token)
                            + QStringLiteral("\")."));
    };

    int n = 0, unit_code = 0;
    float a = 0, b = 0;
    if (!t.next(token) || !read_int_token(token, n)) {
        // Other Hitachi exports (UV Solutions reports, time scans) begin with text.
        if (t.line_number() == 1 && !token.isEmpty())
            return data.problem(caption + QStringLiteral(": the first line holds no number of data points (\"")
                                + token_text(token)
                                + QStringLiteral("\"), so this is no Hitachi ASCII file. No data imported!"));
        return unreadable(QStringLiteral("number of data points"));
    }
    t.skip_line();
    token = {};
    if (!t.next(token) || !read_float(token, a))
        return unreadable(QStringLiteral("start of the range"));
    t.skip_line();
    token = {};
    if (!t.next(token) || !read_float(token, b))
        return unreadable(QStringLiteral("end of the range"));
    t.skip_line();
    token = {};
    if (!t.next(token) || !read_int_token(token, unit_code))
        return unreadable(QStringLiteral("unit code"));
    t.skip_line();
    if (unit_code == 3)
        data.unit = 1;
    else
        data.message(QStringLiteral("Hitachi ASCII format: Unexpected file content.\n"
                                    "Please contact Veltrik Hard- and Software (")
                     + support_email + QStringLiteral(") and attach the file causing the error."));
    t.skip_line();
    t.skip_line();

    if (n < 2)
        return data.problem(QStringLiteral("Number of data points<1. No data imported!"));
    // One value per line: a count beyond the lines left is no count of this file.
    const qsizetype lines_left = [&] {
        line_tokens count = t;
        qsizetype k = 0;
        QByteArrayView v;
        while (count.next(v)) {
            ++k;
            count.skip_line();
        }
        return k;
    }();
    if (n > lines_left)
        return data.problem(caption + QStringLiteral(": ") + QString::number(n)
                            + QStringLiteral(" data points announced, but only ") + QString::number(lines_left)
                            + QStringLiteral(" values follow. No data imported!"));

    const bool descending = a > b;
    data.points = n;
    data.x_min = descending ? b : a;
    data.x_max = descending ? a : b;
    data.values.assign(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float y = 0;
        token = {};
        if (!t.next(token) || !read_float(token, y)) {
            unreadable(QStringLiteral("value"));
            if (!descending)
                data.values.resize(std::size_t(i));
            return data;
        }
        data.values[std::size_t(descending ? n - 1 - i : i)] = y;
        t.skip_line();
    }
    return data;
}

}  // namespace

const spectrum_format& hitachi_format()
{
    static const spectrum_format f{
        .dialog_index = 18,
        .caption = "Hitachi ASCII format",
        .pattern = "*.asp",
        .cli_name = "hitachi",
        .description = "Hitachi ASCII",
        .extensions = "asp",
        .read = read_hitachi,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_hitachi(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_hitachi(const QString& file_name)
{
    return import_from_file(*this, hitachi_format(), file_name);
}

}  // namespace spectra
