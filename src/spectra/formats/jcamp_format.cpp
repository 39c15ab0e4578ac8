// JCAMP-DX text files. The header's labels give the range, the count, the factors, the
// version and the axis texts; the first block that holds a spectrum table is read:
// ##XYDATA=(X++(Y..Y)) onto the equidistant grid as it stands, ##XYPOINTS=(XY..XY) as
// pairs resampled onto an equidistant grid.
//
// Data lines are read three ways. The two plain layouts keep their own rules:
//  - version "4.24": an abscissa, one blank, then values packed by their "+" signs with
//    nothing but digits, points and signs (the Perkin-Elmer layout); the values are cut
//    at each "+", and one that does not convert stores nothing but still counts;
//  - other versions: blank- or tab-separated numbers whose signs lead their numbers; a
//    value starts at its sign and ends at the next blank, tab or repeated sign, and one
//    that does not convert stores 0.
// Every other line (a compressed character, "?", "$$", commas, a sign packed against the
// digit before it, a 4.24 line indented or blank-separated or with an exponent) is decoded
// by the standard's forms (jcamp_decoder.h), which read those lines as their writers meant.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/jcamp_decoder.h"
#include "spectra/formats/jcamp_ntuples.h"

#include "basics/text_file.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace spectra {

namespace {

constexpr float not_stored = std::numeric_limits<float>::quiet_NaN();

bool is_blank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trim_blanks(QByteArrayView s)
{
    while (!s.isEmpty() && is_blank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && is_blank(s.back()))
        s.chop(1);
    return s;
}

// A label without its blanks, dashes, slashes and underscores, in capitals: "##JCAMP-DX",
// "##JCAMPDX" and "##jcamp dx" are one label.
QByteArray normalised_label(QByteArrayView label)
{
    QByteArray out;
    out.reserve(label.size());
    for (char c : label) {
        if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_')
            continue;
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return out;
}

// A label's value without its "$$" comment.
QByteArrayView without_comment(QByteArrayView value)
{
    const qsizetype c = value.indexOf("$$");
    return c < 0 ? value : value.first(c);
}

QString latin_text(QByteArrayView bytes) { return basics::cp1252_to_text(bytes.toByteArray()); }

// The 4.24 layout the packed-sign rule was made for: no leading blank, the abscissa up to
// the first blank, then digits, points and signs only.
bool plain_424_line(QByteArrayView line)
{
    if (line.isEmpty() || line.size() > max_short_line || is_blank(line.front()))
        return false;
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0 || blank + 1 >= line.size())
        return false;
    for (char c : line.sliced(blank + 1))
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'))
            return false;
    return true;
}

// The layout of the other versions' rule: blank- or tab-separated numbers, each sign
// leading its number or its exponent (and an exponent's sign differing from a leading
// sign, which would end the value early).
bool plain_separated_line(QByteArrayView line)
{
    char lead = 0;       // the current number's leading sign
    char previous = ' ';  // the character before, a blank at a number's start
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (is_blank(c)) {
            previous = ' ';
            continue;
        }
        const bool starts = previous == ' ';
        if (starts)
            lead = 0;
        if (c >= '0' && c <= '9') {
        } else if (c == '.') {
        } else if (c == '+' || c == '-') {
            if (starts)
                lead = c;
            else if (!(previous == 'E' || previous == 'e') || c == lead)
                return false;
        } else if (c == 'E' || c == 'e') {
            if (!((previous >= '0' && previous <= '9') || previous == '.'))
                return false;
            const qsizetype next = i + 1 < line.size() && (line[i + 1] == '+' || line[i + 1] == '-') ? i + 2 : i + 1;
            if (next >= line.size() || line[next] < '0' || line[next] > '9')
                return false;
        } else {
            return false;
        }
        previous = c;
    }
    return true;
}

struct block_header {
    long double x_factor = 1;
    long double y_factor = 1;
    std::optional<float> first_x, last_x, delta_x;
    std::optional<int> npoints;
    std::optional<QString> x_units, y_units;
};

// What the data lines gave, in file units (before the factors).
struct table_reading {
    std::vector<float> values;   // y times YFACTOR; NaN where the file stores nothing
    int check_failures = 0;
    // The abscissas (before XFACTOR) of the first and the last line with one, and the
    // index of the point each belongs to.
    std::optional<double> first_line_x, last_line_x;
    std::ptrdiff_t first_line_index = 0, last_line_index = 0;
};

class jcamp_reader {
public:
    explicit jcamp_reader(QByteArrayView bytes) : bytes_(bytes), cursor_(bytes)
    {
        // Every point needs a byte of the file, short tables aside.
        cap_ = std::max<std::size_t>(std::size_t(bytes.size()), std::size_t(max_refined_points));
    }

    import_data read();

private:
    enum class table_kind { none, xy_data, xy_points };

    void header_line(QByteArrayView line);
    std::size_t limit() const
    {
        return header_.npoints ? std::min(std::size_t(*header_.npoints), cap_) : cap_;
    }
    void read_xy_data(table_reading& t);
    void read_xy_points(xy_pairs& pairs);
    // The next line of the table, false at its end (the next label or the end of file).
    bool next_data_line(QByteArrayView& line);
    float scaled(long double raw, float fallback) const
    {
        const float f = float(raw * header_.y_factor);
        return std::isfinite(f) ? f : fallback;
    }
    void read_424_line(QByteArrayView line, std::vector<float>& out, std::size_t room) const;
    void read_separated_line(QByteArrayView line, std::vector<float>& out, std::size_t room) const;

    QByteArrayView bytes_;
    line_cursor cursor_;
    std::size_t cap_;
    block_header header_;
    QString version_;
    table_kind table_ = table_kind::none;
};

void jcamp_reader::header_line(QByteArrayView full_line)
{
    const QByteArrayView line = short_line(full_line);
    if (!line.startsWith("##"))
        return;
    const qsizetype eq = line.indexOf('=');
    const QByteArray label = normalised_label(eq < 0 ? line.sliced(2) : line.sliced(2, eq - 2));
    const QByteArrayView value = eq < 0 ? QByteArrayView() : line.sliced(eq + 1);
    const QString number = latin_text(trim_blanks(without_comment(value)));
    auto real = [&](std::optional<float>& item) {
        float v = 0;
        if (text_to_float(number, v))
            item = v;
        else
            item.reset();
    };
    if (label == "TITLE") {
        // A new block: its labels are its own (the version carries into linked blocks).
        header_ = block_header{};
    } else if (label == "XFACTOR" || label == "YFACTOR") {
        int status = 0;
        const long double v = basics::text_to_real(number, status);
        // A factor that does not read stays 1 rather than zeroing the spectrum.
        if (status == 0 && std::isfinite(v))
            (label == "XFACTOR" ? header_.x_factor : header_.y_factor) = v;
    } else if (label == "FIRSTX") {
        real(header_.first_x);
    } else if (label == "LASTX") {
        real(header_.last_x);
    } else if (label == "DELTAX") {
        real(header_.delta_x);
    } else if (label == "NPOINTS") {
        int status = 0;
        const int n = basics::text_to_int(number, status);
        if (status == 0 && n > 0)
            header_.npoints = n;
        else
            header_.npoints.reset();
    } else if (label == "JCAMPDX") {
        version_ = number;
    } else if (label == "XUNITS" || label == "YUNITS") {
        const QByteArrayView text = value.indexOf("$$") < 0 ? value : without_comment(value);
        (label == "XUNITS" ? header_.x_units : header_.y_units) = latin_text(text);
    } else if (label == "XYDATA") {
        // (X++(Y..Y)) and its relatives; a pair table written under this label is read
        // as pairs.
        table_ = normalised_label(without_comment(value)).contains("XY..XY") ? table_kind::xy_points
                                                                            : table_kind::xy_data;
    } else if (label == "XYPOINTS") {
        table_ = table_kind::xy_points;
    }
}

bool jcamp_reader::next_data_line(QByteArrayView& line)
{
    line_cursor peek = cursor_;
    if (!peek.next(line))
        return false;
    if (trim_blanks(line).startsWith("##"))
        return false;
    cursor_ = peek;
    return true;
}

void jcamp_reader::read_424_line(QByteArrayView line, std::vector<float>& out, std::size_t room) const
{
    const QByteArrayView rest = short_line(line).sliced(line.indexOf(' ') + 1);
    qsizetype start = 0;
    while (start < rest.size() && out.size() < room) {
        qsizetype next = rest.indexOf('+', start + 1);
        if (next < 0)
            next = rest.size();
        long double v = 0;
        out.push_back(read_real(rest.sliced(start, next - start), v) ? scaled(v, not_stored) : not_stored);
        start = next;
    }
}

void jcamp_reader::read_separated_line(QByteArrayView line, std::vector<float>& out, std::size_t room) const
{
    QByteArrayView s = trim_blanks(line);
    auto take = [&s] {
        qsizetype end = s.size();
        auto earliest = [&end](qsizetype at) {
            if (at >= 0 && at < end)
                end = at;
        };
        if (s.front() == '+' || s.front() == '-')
            earliest(s.indexOf(s.front(), 1));
        earliest(s.indexOf('\t'));
        earliest(s.indexOf(' '));
        const QByteArrayView field = s.first(end);
        s = trim_blanks(s.sliced(end));
        return field;
    };
    if (s.isEmpty())
        return;
    take();  // the abscissa
    while (!s.isEmpty() && out.size() < room) {
        long double v = 0;
        out.push_back(read_real(take(), v) ? scaled(v, 0.0f) : 0.0f);
    }
}

void jcamp_reader::read_xy_data(table_reading& t)
{
    const std::size_t room = limit();
    // Room for the stated points without the vector's doublings, bounded by what the
    // bytes could hold at four points a byte (DUP may give more; the vector grows then).
    t.values.reserve(std::min(room, 4 * std::size_t(bytes_.size())));
    const bool v424 = version_ == QLatin1String("4.24");
    jcamp::asdf_decoder decoder;
    std::vector<double> raw;
    QByteArrayView line;
    while (t.values.size() < room && next_data_line(line)) {
        const std::size_t before = t.values.size();
        std::optional<double> x;
        std::ptrdiff_t x_index = std::ptrdiff_t(before);
        if (v424 ? plain_424_line(line) : plain_separated_line(line)) {
            if (v424)
                read_424_line(line, t.values, room);
            else
                read_separated_line(line, t.values, room);
            decoder.break_continuity();
            const QByteArrayView rest = trim_blanks(line);
            qsizetype end = 0;
            while (end < rest.size() && !is_blank(rest[end]))
                ++end;
            long double v = 0;
            if (read_real(rest.first(end), v))
                x = double(v);
        } else {
            raw.clear();
            const auto info = decoder.decode_line(line, raw, room - before);
            const std::size_t at = t.values.size();
            t.values.resize(at + raw.size());
            float* to = t.values.data() + at;
            for (double r : raw)
                *to++ = std::isnan(r) ? 0.0f : scaled(r, 0.0f);
            if (info.has_x) {
                x = info.x;
                x_index = info.x_index;
            }
        }
        if (x && t.values.size() > before) {
            if (!t.first_line_x) {
                t.first_line_x = x;
                t.first_line_index = x_index;
            }
            t.last_line_x = x;
            t.last_line_index = x_index;
        }
    }
    t.check_failures = decoder.check_failures;
}

void jcamp_reader::read_xy_points(xy_pairs& pairs)
{
    const std::size_t room = limit();
    jcamp::asdf_decoder decoder;
    std::vector<double> raw;
    double pending_x = 0;
    bool have_x = false;
    QByteArrayView line;
    while (pairs.size() < room && next_data_line(line)) {
        raw.clear();
        // Room for the pairs still wanted (a DUP may not run beyond them).
        decoder.decode_line(line, raw, 2 * (room - pairs.size()) + 1, false);
        for (double r : raw) {
            if (!have_x) {
                pending_x = r;
                have_x = true;
                continue;
            }
            have_x = false;
            const float x = float(pending_x * header_.x_factor);
            const float y = float(r * header_.y_factor);
            // A missing or unrepresentable pair is left out.
            if (std::isfinite(x) && std::isfinite(y) && pairs.size() < room)
                pairs.add(x, y);
        }
    }
}

import_data jcamp_reader::read()
{
    import_data data;
    QByteArrayView line;
    while (table_ == table_kind::none && cursor_.next(line))
        header_line(line);
    if (table_ == table_kind::none)
        return data.problem(QStringLiteral("The file holds no JCAMP-DX spectrum table (##XYDATA or ##XYPOINTS)."));

    if (header_.x_units)
        take_x_unit_text(data, *header_.x_units);
    if (header_.y_units)
        data.y_axis_text = header_.y_units;

    auto report_short = [&](std::size_t count) {
        if (header_.npoints && count < std::size_t(*header_.npoints))
            data.problem(QStringLiteral("The JCAMP-DX data end after %1 of %2 points.").arg(count).arg(*header_.npoints));
    };

    if (table_ == table_kind::xy_points) {
        xy_pairs pairs;
        read_xy_points(pairs);
        if (pairs.size() == 0)
            return data.problem(QStringLiteral("The JCAMP-DX pair table holds no data points."));
        take_equidistant(data, pairs);
        report_short(pairs.size());
        return data;
    }

    table_reading t;
    read_xy_data(t);
    const std::size_t count = t.values.size();
    if (count == 0 && !header_.npoints)
        return data.problem(QStringLiteral("The JCAMP-DX data table holds no data points."));
    // The header's count stands where the file can back it; else the points read.
    const int n = header_.npoints && std::size_t(*header_.npoints) <= cap_ ? *header_.npoints : int(count);
    data.points = n;

    std::optional<long double> first, last;
    if (header_.first_x)
        first = *header_.first_x;
    else if (t.first_line_x)
        first = *t.first_line_x * header_.x_factor - (header_.delta_x ? t.first_line_index * *header_.delta_x : 0);
    if (header_.last_x)
        last = *header_.last_x;
    else if (first && header_.delta_x)
        last = *first + (long double)*header_.delta_x * (n - 1);
    else if (t.first_line_x && t.last_line_index > t.first_line_index) {
        const long double step = (*t.last_line_x - *t.first_line_x) / (t.last_line_index - t.first_line_index);
        last = (*t.first_line_x + step * (n - 1 - t.first_line_index)) * header_.x_factor;
    }
    auto finite_float = [](std::optional<long double> v) -> std::optional<float> {
        if (v && std::isfinite(float(*v)))
            return float(*v);
        return std::nullopt;
    };
    data.x_min = finite_float(first);
    data.x_max = finite_float(last);

    data.values = std::move(t.values);
    if (data.x_min && data.x_max && *data.x_min > *data.x_max) {
        // The whole value array turns round, the places not read included.
        data.values.resize(std::size_t(n), not_stored);
        apply_descending_rule(data);
    }
    if (t.check_failures > 0)
        data.message(QStringLiteral("%1 JCAMP-DX data lines do not repeat the previous line's last value as their "
                                    "check value; the data may be damaged.")
                         .arg(t.check_failures));
    report_short(count);
    return data;
}

import_data read_jcamp(QByteArrayView bytes, const import_options& options, import_questions&)
{
    if (jcamp::holds_ntuples(bytes))
        return jcamp::read_ntuples(bytes, options.spectrum);
    return jcamp_reader(bytes).read();
}

bool looks_like_jcamp(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    while (!head.isEmpty() && (is_blank(head.front()) || head.front() == '\r' || head.front() == '\n'))
        head = head.sliced(1);
    if (!head.startsWith("##"))
        return false;
    const qsizetype eq = head.indexOf('=');
    if (eq < 0 || eq > 40)
        return false;
    const QByteArray label = normalised_label(head.sliced(2, eq - 2));
    return label == "TITLE" || label.startsWith("JCAMP");
}

// Whether the file's first bytes open an NTUPLES block.
bool ntuples_file(const QString& file_name)
{
    QFile f(file_name);
    return f.open(QIODevice::ReadOnly) && jcamp::holds_ntuples(f.read(format_head_size));
}

}  // namespace

const spectrum_format& jcamp_format()
{
    static const spectrum_format f{
        .dialog_index = 3,
        .caption = "JCAMP format",
        .pattern = "*.dx;*.jdx;*.jcm",
        .cli_name = "jcamp",
        .description = "JCAMP-DX",
        .extensions = "dx jdx jcm",
        .looks_like = looks_like_jcamp,
        .read = read_jcamp,
        // A page number for an NTUPLES file (tracto-cli's --spectrum) goes to the reader;
        // everything else to the specified import.
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return o.spectrum > 0 && ntuples_file(file) ? import_from_file(s, jcamp_format(), file, o)
                                                        : s.import_jcamp(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_jcamp(const QString& file_name)
{
    return import_from_file(*this, jcamp_format(), file_name);
}

}  // namespace spectra
