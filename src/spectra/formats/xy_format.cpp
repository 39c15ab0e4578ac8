// Two-column xy text tables ("xy-format (spreadsheet)"): one x/y pair per line, any
// order, resampled onto a grid refined to the smallest step; written as fixed-width
// columns.
#include "spectra/formats/format_helpers.h"

#include "platform/ui_services.h"
#include "spectra/io_paras_dialog_model.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace spectra {

namespace {

const QString no_output_message = QStringLiteral("Warning: no output to file!");

// Powers of ten a long double holds exactly, as read_real divides by them.
constexpr long double power_of_ten[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                        1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                        1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};

enum char_class : unsigned char { other, digit, point, sign, exponent, blank, carriage, line_feed };

constexpr std::array<unsigned char, 256> char_classes = [] {
    std::array<unsigned char, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = digit;
    t['.'] = point;
    t['+'] = t['-'] = sign;
    t['e'] = t['E'] = exponent;
    t[' '] = blank;
    t['\r'] = carriage;
    t['\n'] = line_feed;
    return t;
}();

inline unsigned char class_of(const char* p) { return char_classes[static_cast<unsigned char>(*p)]; }

// A number of the common form ([sign] digits [. digits], at most 19 digits) from p, as
// read_float reads it: the same long double quotient rounded to a float. Null when the
// text is of another form (the general reader decides then).
const char* simple_float(const char* p, const char* end, float& value)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    const char* const first = p;
    unsigned d = 0;
    while (p < end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        mantissa = mantissa * 10 + d;
        ++p;
    }
    int digits = int(p - first), fraction = 0;
    if (p < end && *p == '.') {
        const char* const first_decimal = ++p;
        while (p < end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
            mantissa = mantissa * 10 + d;
            ++p;
        }
        fraction = int(p - first_decimal);
        digits += fraction;
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    const long double m = (long double)mantissa;
    const long double v = fraction ? m / power_of_ten[fraction] : m;
    value = float(negative ? -v : v);
    return p;
}

// How many line feeds the bytes hold.
std::size_t count_line_feeds(const char* p, const char* end)
{
    std::size_t n = 0;
#ifdef __SSE2__
    // Byte lanes count down by one per feed (a match is -1) for at most 255 blocks,
    // then are summed.
    const __m128i feed = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), feed));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        n += std::size_t(_mm_cvtsi128_si32(sums)) + std::size_t(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; p < end; ++p)
        n += *p == '\n';
    return n;
}

// The common line "x y" (blanks around, CR LF or LF after) read at p: the pair taken
// into pairs and the start of the next line returned. Null when the line has any other
// form; parse_xy_line reads it then.
const char* simple_xy_line(const char* p, const char* end, xy_pairs& pairs)
{
    const char* const start = p;
    while (p < end && *p == ' ')
        ++p;
    float x = 0, y = 0;
    p = simple_float(p, end, x);
    if (!p || p == end || *p != ' ')
        return nullptr;
    while (p < end && *p == ' ')
        ++p;
    p = simple_float(p, end, y);
    if (!p || (p < end && class_of(p) != blank && class_of(p) != carriage && class_of(p) != line_feed))
        return nullptr;
    // Further fields are ignored, unless a separator among them changes the reading.
    while (p < end && class_of(p) != carriage && class_of(p) != line_feed) {
        if (class_of(p) == other)
            return nullptr;
        ++p;
    }
    const char* stop = p;
    if (p < end && *p == '\r') {
        if (p + 1 < end && p[1] != '\n')
            return nullptr;
        ++p;
    }
    if (p < end)
        ++p;  // the line feed
    if (stop - start < 4 || stop - start > max_short_line || !std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    pairs.add(x, y);
    return p;
}

import_data read_xy(QByteArrayView bytes, const import_options& options, import_questions&)
{
    import_data data;
    xy_pairs pairs;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const std::size_t expected = count_line_feeds(p, end) + 1;
    pairs.x.reserve(expected);
    pairs.y.reserve(expected);
    while (p < end) {
        if (const char* next = simple_xy_line(p, end, pairs)) {
            p = next;
            continue;
        }
        line_cursor cursor(QByteArrayView(p, end));
        QByteArrayView line;
        cursor.next(line);
        float x = 0, y = 0;
        if (parse_xy_line(line, x, y))
            pairs.add(x, y);
        const void* feed = std::memchr(p, '\n', std::size_t(end - p));
        p = feed ? static_cast<const char*>(feed) + 1 : end;
    }
    if (pairs.size() < 3)
        return data.problem(not_enough_message + QStringLiteral("\n\r") + options.file_name);
    take_refined(data, pairs, true);
    return data;
}

// x of grid point i; a single point sits at x_min (nothing is divided by zero).
float grid_x(const nv_generic_y_field& s, int i)
{
    const int n = s.number_of_points;
    if (n <= 1)
        return s.x_min;
    return float(s.x_min + ((long double)s.x_max - s.x_min) / (n - 1) * i);
}

QByteArray write_xy(const nv_generic_y_field& s)
{
    QStringList lines;
    lines.reserve(qsizetype(s.values.size()));
    for (int i = 0; i < int(s.values.size()); ++i) {
        const QString x = format_real_signed(s.x_export_width, s.x_export_decimals, grid_x(s, i));
        const QString y = format_real_signed(s.y_export_width, s.y_export_decimals, s.values[std::size_t(i)]);
        // The y text's left padding separates the two; a number wider than its column
        // has none and would run into x, so a blank stands in.
        lines << (y.startsWith(QLatin1Char(' ')) ? x + y : x + QLatin1Char(' ') + y);
    }
    return text_file_bytes(lines);
}

}  // namespace

const spectrum_format& xy_format()
{
    static const spectrum_format f{
        .dialog_index = 2,
        .caption = "xy-format (spreadsheet)",
        .pattern = "*.*",
        .cli_name = "xy",
        .description = "two-column xy table",
        .extensions = "xy txt csv",
        .read = read_xy,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_xy_file(file);
        },
        .write = write_xy,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool ask) {
            return ask ? s.export_xy_file(file) : s.export_xy_file_silent(file);
        },
        .export_index = 2,
        .export_pattern = "*.xy",
    };
    return f;
}

import_result nv_generic_y_field::import_xy_file(const QString& file_name)
{
    return import_from_file(*this, xy_format(), file_name);
}

bool nv_generic_y_field::export_xy_file(const QString& file_name)
{
    if (!run_io_paras_2(x_export_width, x_export_decimals, y_export_width, y_export_decimals)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_xy_file_silent(file_name);
}

bool nv_generic_y_field::export_xy_file_silent(const QString& file_name)
{
    busy_cursor busy;
    return replace_file(file_name, write_xy(*this));
}

}  // namespace spectra
