// The "VEKTA data" clipboard text: a header of item/value lines, then one value per line.
// Read from the clipboard, or from a file that holds such a text.
#include "spectra/formats/format_helpers.h"

#include "basics/units.h"
#include "platform/platform.h"

#include <QRegularExpression>

namespace spectra {

namespace {

const QString clipboard_number_message = QStringLiteral("Problem reading a number from this string:");
const QString clipboard_mark = QStringLiteral("VEKTA data");

// Only the first line is checked, and it must equal the mark exactly, so trailing spaces fail the
// match.
bool looks_like_clipboard_text(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView first;
    return lines.next(first) && first == QByteArrayView("VEKTA data");
}

// The status starts as problem and only full success sets ok, so every early return reports a
// problem. By line index the layout is: 0 the mark, 2 low x, 4 high x, 6 point count, 8 unit name,
// values from 12 on. The label lines in between are never checked.
import_data read_clipboard_text(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    data.status = import_result::problem;
    static const QRegularExpression line_end(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = QString::fromUtf8(bytes).split(line_end);
    if (lines.isEmpty() || lines[0] != clipboard_mark)
        return data;
    // Returns an empty string past the last line, so a short header makes the number conversions
    // fail instead of indexing out of range.
    auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QString(); };
    auto report = [&](qsizetype i) { data.message(clipboard_number_message + QLatin1Char('\n') + line(i)); };
    int status = 0;
    bool all_read = true;
    const float low = basics::text_to_float(line(2), status);
    if (status != 0) {
        report(2);
        all_read = false;
    }
    const float high = basics::text_to_float(line(4), status);
    if (status != 0) {
        report(4);
        all_read = false;
    }
    const int n = basics::text_to_int(line(6), status);
    // A grid needs a point; more points than lines of text cannot be there.
    if (status != 0 || n < 1) {
        report(6);
        all_read = false;
    }
    // The unit is read before the failure check and is not validated here.
    const std::uint8_t unit = std::uint8_t(basics::unit_from_text(line(8)));
    // All three header numbers are checked and reported before giving up.
    if (!all_read)
        return data;
    // Needs 12 + n lines, so n = 3 needs at least 15. The report index lines.size() lies past the
    // end, so the message carries an empty string.
    if (lines.size() < 12 + qsizetype(n)) {
        report(lines.size());
        return data;
    }
    std::vector<float> read(std::size_t(n), 0.0f);
    // Stops at the first value that does not convert and reports its line; the values already read
    // are discarded.
    for (int i = 0; i < n; ++i) {
        const float v = basics::text_to_float(lines[12 + i], status);
        if (status != 0) {
            report(12 + i);
            return data;
        }
        read[std::size_t(i)] = v;
    }
    data.set_grid(n, unit, low, high);
    data.values = std::move(read);
    data.status = import_result::ok;
    return data;
}

}  // namespace

const spectrum_format& clipboard_format()
{
    static const spectrum_format f{
        .cli_name = "clipboard",
        .description = "\"VEKTA data\" clipboard text",
        .looks_like = looks_like_clipboard_text,
        .read = read_clipboard_text,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, clipboard_format(), file, o);
        },
    };
    return f;
}

void nv_generic_y_field::data_to_clipboard()
{
    QStringList lines{clipboard_mark,
                      QStringLiteral("x-min"),
                      format_real_signed(12, -1, x_min),
                      QStringLiteral("x-max"),
                      format_real_signed(12, -1, x_max),
                      QStringLiteral("Number of points"),
                      QString::number(number_of_points),
                      QStringLiteral("Spectral unit"),
                      basics::unit_name(spectral_unit),
                      QStringLiteral("Number of data columns"),
                      QStringLiteral("1"),
                      QStringLiteral("Data")};
    for (float v : values)
        lines << format_real_signed(12, -1, v);
    // Every line, the last included, ends with CRLF. The split on reading therefore gives one
    // extra empty line, which is never read because only n values are taken.
    platform::current().set_clipboard_text(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void nv_generic_y_field::data_from_clipboard()
{
    // An empty answer set is enough, since this reader asks no questions.
    preset_answers no_questions;
    apply_import(*this, read_clipboard_text(platform::current().clipboard_text().toUtf8(), {}, no_questions));
}

}  // namespace spectra
