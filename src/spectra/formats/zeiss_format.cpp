// Zeiss spectra: a text header of KEY=value lines up to the line that starts with
// "XYDATA" or "XDATA=", then 4-byte floats: with TYP=4 an x table, 10 bytes, the values;
// otherwise only the values, evenly spaced from FIRSTX to LASTX.
#include "spectra/formats/format_helpers.h"

#include "basics/byte_stream.h"
#include "basics/text_file.h"

#include <cmath>

namespace spectra {

namespace {

// A TYP value equal to this means an x table comes before the values.
constexpr int typ_with_x_table = 4;
// The number of bytes between the end of the x table and the first value.
constexpr qsizetype gap_after_x_table = 10;

bool is_end_line(const QString& line)
{
    return line.startsWith(QLatin1String("XYDATA")) || line.startsWith(QLatin1String("XDATA="));
}

// A header line from pos, and the position after its line end (CR LF, or a lone CR or LF).
QByteArrayView next_line(QByteArrayView bytes, qsizetype& pos)
{
    // The scan stops at CR or LF. After that pos skips one CR and then one LF, so CR LF, a lone CR
    // and a lone LF each end one line, while LF CR leaves an empty line behind it.
    qsizetype end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    const QByteArrayView line = bytes.sliced(pos, end - pos);
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r')
        ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n')
        ++pos;
    return line;
}

// For example "NPOINTS= 512" gives " 512", which the callers trim; a line without '=' gives an
// empty string.
QString after_first_equals(const QString& line)
{
    const qsizetype i = line.indexOf(QLatin1Char('='));
    return i < 0 ? QString() : line.mid(i + 1);
}

import_data read_zeiss(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    int typ = 0;
    int points = 0;
    std::optional<float> first_x, last_x;
    // Every header number that fails to parse ends the whole import, and the message quotes that
    // line.
    auto no_number = [&](const QString& line) {
        return data.problem(QStringLiteral("The Zeiss header line \"%1\" holds no number; the import ends.").arg(line));
    };

    // The header. Its length is where the binary data start: right after the end line.
    qsizetype pos = 0;
    for (;;) {
        if (pos >= bytes.size())
            return data.problem(QStringLiteral("The Zeiss file has no XYDATA line; nothing imported."));
        // The header text is decoded as cp1252 after short_line. The key tests below match
        // prefixes, so "FIRSTX" and "NPOINT" take their value after the first '=', while "TYP="
        // and "LASTX=" take it from a fixed offset.
        const QString line = basics::cp1252_to_text(short_line(next_line(bytes, pos)).toByteArray());
        if (line.startsWith(QLatin1String("TYP="))) {
            int status = 0;
            typ = basics::text_to_int(line.mid(4).trimmed(), status);
            if (status != 0)
                return no_number(line);
        } else if (line.startsWith(QLatin1String("FIRSTX"))) {
            float v = 0;
            if (!text_to_float(after_first_equals(line).trimmed(), v))
                return no_number(line);
            first_x = v;
        } else if (line.startsWith(QLatin1String("LASTX="))) {
            float v = 0;
            if (!text_to_float(line.mid(6).trimmed(), v))
                return no_number(line);
            last_x = v;
        } else if (line.startsWith(QLatin1String("NPOINT"))) {
            int status = 0;
            points = basics::text_to_int(after_first_equals(line).trimmed(), status);
            if (status != 0)
                return no_number(line);
        } else if (line.startsWith(QLatin1String("XUNITS"))) {
            // take_x_unit_text reads the unit from the text after '='; YUNITS is kept only as the
            // y-axis label.
            take_x_unit_text(data, after_first_equals(line));
        } else if (line.startsWith(QLatin1String("YUNITS"))) {
            data.y_axis_text = after_first_equals(line);
        }
        // NCYCL= is read by the instrument's own software only.
        if (is_end_line(line))
            break;
    }

    // A missing NPOINT leaves points at 0, so this check also refuses a header with no point
    // count; a single point or a negative count is refused too.
    if (points <= 1)
        return data.problem(QStringLiteral("The Zeiss header gives %1 points (NPOINTS); nothing imported.").arg(points));
    const bool x_table = typ == typ_with_x_table;
    // FIRSTX and LASTX are needed only when there is no x table; with TYP=4 the range comes from
    // the x values themselves.
    if (!x_table && (!first_x || !last_x))
        return data.problem(QStringLiteral("The Zeiss header gives no FIRSTX and LASTX; nothing imported."));
    // Example: 100 points with TYP=4 need 100*4*2+10 = 810 bytes after the header, and without the
    // table they need 400. The qint64 product cannot overflow for any int count.
    const qint64 needed = qint64(points) * 4 * (x_table ? 2 : 1) + (x_table ? gap_after_x_table : 0);
    if (needed > bytes.size() - pos)
        return data.problem(QStringLiteral("The Zeiss file ends before its %1 values; nothing imported.").arg(points));

    // fromRawData wraps the bytes without copying them, and the size check above keeps every read
    // inside them.
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    r.seek(pos);
    std::vector<float> x;
    if (x_table) {
        x.resize(std::size_t(points));
        for (float& v : x)
            v = r.f32();
        r.skip(gap_after_x_table);
    }
    std::vector<float> y(static_cast<std::size_t>(points));
    for (float& v : y)
        v = r.f32();
    // Without a table x stays empty, so only y is checked; a NaN or infinity in either array
    // refuses the whole file.
    for (const std::vector<float>* a : {&x, &y})
        for (float v : *a)
            if (!std::isfinite(v))
                return data.problem(QStringLiteral("The Zeiss file holds a value that is no finite number; nothing imported."));

    if (x_table) {
        // take_equidistant with reverse_and_sort puts the pairs in order and resamples them, so
        // the x values do not have to be increasing or evenly spaced.
        xy_pairs pairs;  // the range follows the x values read
        for (std::size_t i = 0; i < y.size(); ++i)
            pairs.add(x[i], y[i]);
        take_equidistant(data, pairs, pair_order::reverse_and_sort);
        return data;
    }
    // Without a table the header range is taken as it stands, and apply_descending_rule handles a
    // FIRSTX that is above LASTX.
    data.points = points;
    data.x_min = *first_x;
    data.x_max = *last_x;
    data.values = std::move(y);
    apply_descending_rule(data);
    return data;
}

// The header's own keys (KEY=value, not the comma or tab tables of other instruments)
// and its end line, all in the first bytes.
bool looks_like_zeiss(QByteArrayView head)
{
    // npoints needs an NPOINT key line; first_or_typ needs a FIRSTX or TYP= line. Both must be
    // seen before the end line for the bytes to count as Zeiss.
    bool npoints = false, first_or_typ = false;
    qsizetype pos = 0;
    while (pos < head.size()) {
        const QByteArrayView line = next_line(head, pos);
        // Any control byte other than tab on a header line, such as binary data before an end
        // line, rejects the file.
        for (char c : line)
            if (std::uint8_t(c) < 0x20 && c != '\t')
                return false;
        const QString text = QString::fromLatin1(short_line(line));
        if (is_end_line(text))
            return npoints && first_or_typ;
        qsizetype letters = 0;
        while (letters < text.size() && text[letters] >= QLatin1Char('A') && text[letters] <= QLatin1Char('Z'))
            ++letters;
        // Only lines that start with capital letters followed directly by '=' count as keys; for
        // example "XUNITS=nm" counts, while "Xunits=nm", "=5" or a bare "NPOINTS" are skipped.
        if (letters == 0 || letters >= text.size() || text[letters] != QLatin1Char('='))
            continue;
        if (text.startsWith(QLatin1String("NPOINT")))
            npoints = true;
        if (text.startsWith(QLatin1String("FIRSTX")) || text.startsWith(QLatin1String("TYP=")))
            first_or_typ = true;
    }
    // The head ran out with no end line, so the file is not taken as Zeiss, even when the keys
    // were seen.
    return false;
}

}  // namespace

const spectrum_format& zeiss_format()
{
    static const spectrum_format f{
        .dialog_index = 6,
        .caption = "Zeiss format",
        .pattern = "*.*",
        .cli_name = "zeiss",
        .description = "Zeiss (binary)",
        .looks_like = looks_like_zeiss,
        .read = read_zeiss,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_zeiss(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_zeiss(const QString& file_name)
{
    return import_from_file(*this, zeiss_format(), file_name);
}

}  // namespace spectra
