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

// 10^-k rounded to doubles.
constexpr double inverse_power_of_ten[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                           1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19};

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

constexpr std::uint64_t decimal_scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The value of eight ASCII digits, the first in the lowest byte.
inline std::uint64_t eight_digits(std::uint64_t v)
{
    v -= 0x3030303030303030u;
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFu) * 0x000F424000000064u) +
            (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
}

// The digits from p taken into mantissa (mantissa * 10 + digit each; it wraps beyond 19
// digits, where the caller gives up); returns the first byte after them. Eight bytes at
// a time where the text has them, so the run's length costs no branch per digit.
inline const char* digit_run(const char* p, const char* end, std::uint64_t& mantissa)
{
    while (end - p >= 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, sizeof v);
        // The high bit of each byte that is no digit: below '0' borrows, above '9' carries.
        // Borrows and carries reach only bytes after the first such byte.
        const std::uint64_t others = ((v + 0x4646464646464646u) | (v - 0x3030303030303030u)) & 0x8080808080808080u;
        if (others == 0) {
            mantissa = mantissa * 100000000u + eight_digits(v);
            p += 8;
            continue;
        }
        const int n = __builtin_ctzll(others) / 8;
        if (n > 0) {
            // The n digits moved to the top, '0's in front of them.
            const int shift = 8 * (8 - n);
            v = (v << shift) | (0x3030303030303030u >> (64 - shift));
            mantissa = mantissa * decimal_scale[n] + eight_digits(v);
        }
        return p + n;
    }
    unsigned d = 0;
    while (p < end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) {
        mantissa = mantissa * 10 + d;
        ++p;
    }
    return p;
}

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
    p = digit_run(p, end, mantissa);
    int digits = int(p - first), fraction = 0;
    if (p < end && *p == '.') {
        const char* const first_decimal = ++p;
        p = digit_run(p, end, mantissa);
        fraction = int(p - first_decimal);
        digits += fraction;
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    if (mantissa < (std::uint64_t(1) << 53)) {
        // q is the exact quotient times (1 + e), |e| < 2^-51: both factors are exact or
        // rounded once, and the product once. Unless a float midpoint lies within four of
        // q's units in the last place, the exact quotient, its extended rounding and q all
        // round to the same float. The rest, and values outside the normal float range,
        // take the extended division below.
        const double q = double(mantissa) * inverse_power_of_ten[fraction];
        std::uint64_t bits = 0;
        std::memcpy(&bits, &q, sizeof bits);
        const unsigned biased_exponent = unsigned(bits >> 52) & 0x7ff;
        const std::uint64_t below_float = bits & 0x1fffffff;  // the bits a float has no room for
        const bool near_halfway = below_float - (0x10000000 - 4) <= 8;
        if (q == 0 || (!near_halfway && biased_exponent >= 1023 - 126 && biased_exponent <= 1023 + 127)) {
            value = float(negative ? -q : q);
            return p;
        }
    }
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

// The pairs of the lines in [p, end), which starts a line: the fast path for common
// lines, the line reader for the others.
void read_xy_lines(const char* p, const char* const end, xy_pairs& pairs)
{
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
}

import_data read_xy(QByteArrayView bytes, const import_options& options, import_questions&)
{
    import_data data;
    xy_pairs pairs;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const std::size_t expected = count_line_feeds(begin, end) + 1;
    pairs.x.reserve(expected);
    pairs.y.reserve(expected);
    read_xy_lines(begin, end, pairs);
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
