/*
 * Decodes JCAMP-DX ordinate text into doubles, one line at a time. A compile-time table gives each
 * byte a class and a signed digit. decode_line walks the line, reads free, packed and SQZ numbers
 * through read_magnitude, applies DIF differences and DUP repeats to the running last value and
 * kind, and appends to out until room is reached. That running state, and whether the line ended
 * in DIF, stays in the decoder between calls, so a table's lines must go through one decoder in
 * file order, with break_continuity after a line read another way. decode_values runs a fresh
 * decoder over one text, with no abscissa and no Y check.
 */
#include "spectra/formats/jcamp_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace spectra::jcamp {

namespace {

enum class char_class : std::uint8_t { other, separator, digit, sign, sqz, dif, dup, missing, dollar };

struct char_table {
    char_class cls[256] = {};
    // value is signed for SQZ and DIF (a to i and j to r give -1 to -9) and holds the count for
    // DUP; bytes without a digit keep 0, as '@' and '%' do.
    std::int8_t value[256] = {};  // the digit a compressed character stands for, signed

    constexpr char_table()
    {
        for (char c : {' ', '\t', ',', ';', '\r', '\n', '\v', '\f'})
            cls[std::uint8_t(c)] = char_class::separator;
        for (int d = 0; d <= 9; ++d) {
            cls['0' + d] = char_class::digit;
            value['0' + d] = std::int8_t(d);
        }
        cls[std::uint8_t('.')] = char_class::digit;
        cls[std::uint8_t('+')] = char_class::sign;
        cls[std::uint8_t('-')] = char_class::sign;
        cls[std::uint8_t('@')] = char_class::sqz;
        cls[std::uint8_t('%')] = char_class::dif;
        for (int d = 1; d <= 9; ++d) {
            // 'E' is 'A' + 4 and 'e' is 'a' + 4, so both classify as the SQZ digit 5 (+5 and -5);
            // only free_numbers_only and read_magnitude's exponent path treat them otherwise.
            cls['A' + d - 1] = char_class::sqz;
            value['A' + d - 1] = std::int8_t(d);
            cls['a' + d - 1] = char_class::sqz;
            value['a' + d - 1] = std::int8_t(-d);
            cls['J' + d - 1] = char_class::dif;
            value['J' + d - 1] = std::int8_t(d);
            cls['j' + d - 1] = char_class::dif;
            value['j' + d - 1] = std::int8_t(-d);
        }
        for (int d = 1; d <= 8; ++d) {
            cls['S' + d - 1] = char_class::dup;
            value['S' + d - 1] = std::int8_t(d);
        }
        cls[std::uint8_t('s')] = char_class::dup;
        value[std::uint8_t('s')] = 9;
        cls[std::uint8_t('?')] = char_class::missing;
        cls[std::uint8_t('$')] = char_class::dollar;
    }
};

constexpr char_table table;

inline char_class class_of(char c) { return table.cls[std::uint8_t(c)]; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every power up to 1e22 is exact in a double, so an exact mantissa divided by one of them is
// rounded only once.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A line in free or packed numbers only: an "E" or "e" after a digit is an exponent there
// (elsewhere it is the SQZ digit 5).
bool free_numbers_only(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const char c = *p;
        // Skipped before the class test because their class is SQZ, which would otherwise make
        // every exponent line count as compressed.
        if (c == 'E' || c == 'e')
            continue;
        if (c == '$' && p + 1 < end && p[1] == '$')
            return true;  // the comment does not count
        const char_class k = class_of(c);
        if (k == char_class::sqz || k == char_class::dif || k == char_class::dup)
            return false;
    }
    return true;
}

// The digits (and one decimal point) from p on, after a lead digit the token's character
// gave (lead < 0: none). With the rule an exponent follows when it makes a finite
// number. The magnitude; p ends after the number; false when there are no digits.
// Whether an exponent may follow a number on this line, found out only when one could.
struct exponent_rule {
    const char* line;
    const char* end;
    // The scan runs at most once per line, and only when a number is followed by 'E' or 'e'.
    int known = -1;  // -1: not looked at yet
    bool allowed()
    {
        if (known < 0)
            known = free_numbers_only(line, end) ? 1 : 0;
        return known == 1;
    }
};

// rule: null when no exponent may follow.
bool read_magnitude(const char*& p, const char* end, int lead, exponent_rule* rule, double& out)
{
    const char* const start = p;
    // An SQZ lead stands as the first digit; e.g. "B23" gives lead 2, then "3", so mantissa 23. A
    // lead of 0 ('@') counts as a digit but not as a significant one.
    std::uint64_t mantissa = lead > 0 ? std::uint64_t(lead) : 0;
    int digits = lead >= 0 ? 1 : 0;
    int significant = lead > 0 ? 1 : 0;
    int fraction = 0;
    bool point = false;
    bool exact = true;
    for (; p < end; ++p) {
        const char c = *p;
        if (is_digit(c)) {
            ++digits;
            // Nineteen digits always fit in 64 bits; leading zeros leave mantissa at 0 and so add
            // no significant digit. Digits past that only mark the value inexact, which sends it
            // to strtod below.
            if (significant < 19) {
                mantissa = mantissa * 10 + std::uint64_t(c - '0');
                if (mantissa != 0)
                    ++significant;
                if (point)
                    ++fraction;
            } else {
                exact = false;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    bool exponent = false;
    // rule is null for SQZ and DIF tokens, so a compressed token never takes an exponent.
    if (rule && p < end && (*p == 'E' || *p == 'e') && rule->allowed()) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        if (q < end && is_digit(*q)) {
            while (q < end && is_digit(*q))
                ++q;
            std::string text;
            // start lies after the SQZ letter or the sign, so the lead digit is put back in front;
            // the sign is applied by the caller.
            if (lead >= 0)
                text += char('0' + lead);
            text.append(start, std::size_t(q - start));
            const double v = std::strtod(text.c_str(), nullptr);
            // When the exponent overflows, p stays at the 'E', the mantissa is read without it,
            // and the main loop then reads the 'E' as SQZ 5.
            if (std::isfinite(v)) {
                out = v;
                p = q;
                exponent = true;
            }
        }
    }
    if (exponent)
        return true;
    // For example "12.5" gives mantissa 125 and fraction 1, so 125 / 10 = 12.5.
    if (exact && fraction <= 22 && mantissa < (std::uint64_t(1) << 53)) {
        out = double(mantissa) / powers_of_ten[fraction];
        return true;
    }
    std::string text;
    if (lead >= 0)
        text += char('0' + lead);
    text.append(start, std::size_t(p - start));
    out = std::strtod(text.c_str(), nullptr);
    // Digits beyond double range read as infinity and are stored as 0.
    if (!std::isfinite(out))
        out = 0;
    return true;
}

// A DUP count: the lead digit and the digits after it, kept within a safe range.
std::uint64_t read_count(const char*& p, const char* end, int lead)
{
    std::uint64_t n = std::uint64_t(lead);
    for (; p < end && is_digit(*p); ++p)
        if (n < (std::uint64_t(1) << 40))
            n = n * 10 + std::uint64_t(*p - '0');
    return n;
}

}  // namespace

bool is_asdf_character(char c)
{
    // 'E' and 'e' answer true here, since their class is SQZ.
    const char_class k = class_of(c);
    return k == char_class::sqz || k == char_class::dif || k == char_class::dup || k == char_class::missing;
}

asdf_decoder::line_info asdf_decoder::decode_line(QByteArrayView line, std::vector<double>& out, std::size_t room,
                                                  bool first_is_x)
{
    line_info info;
    const char* p = line.data();
    const char* const end = p + line.size();
    exponent_rule rule{p, end};
    bool x_pending = first_is_x;
    // The check value is expected only when the line opens with an abscissa and the decoder's
    // previous line ended in DIF form.
    bool check_pending = first_is_x && ended_in_dif_;
    const bool opens_with_check = check_pending;
    bool any_ordinate = false;
    // out may already hold room values from earlier lines; then nothing of this line is read.
    bool full = out.size() >= room;
    const std::size_t size_at_start = out.size();
    // The running state in locals: out's stores cannot alias them, so they stay in
    // registers.
    double last = last_;
    bool have_last = have_last_;
    double last_delta = last_delta_;
    kind last_kind = last_kind_;

    // Every appended ordinate goes through put, which drops the first one after a pending check
    // and stops the line once out reaches room.
    auto put = [&](double v) {
        if (check_pending) {
            check_pending = false;
            return;
        }
        if (out.size() >= room) {
            full = true;
            return;
        }
        out.push_back(v);
    };

    while (p < end && !full) {
        const char c = *p;
        const char_class k = class_of(c);
        switch (k) {
        case char_class::separator:
        case char_class::other:
            ++p;
            continue;
        case char_class::dollar:
            if (p + 1 < end && p[1] == '$') {
                p = end;
                continue;
            }
            ++p;
            continue;
        case char_class::digit:
        case char_class::sign:
        case char_class::sqz: {
            bool negative = false;
            int lead = -1;
            if (k == char_class::sign) {
                negative = c == '-';
                ++p;
            } else if (k == char_class::sqz) {
                const int d = table.value[std::uint8_t(c)];
                negative = d < 0;
                lead = negative ? -d : d;
                ++p;
            }
            double v = 0;
            // A '.' with no digits fails here: read_magnitude has already moved past it, and the
            // step below moves once more.
            if (!read_magnitude(p, end, lead, k != char_class::sqz ? &rule : nullptr, v)) {
                if (k != char_class::sign)
                    ++p;
                continue;
            }
            if (negative)
                v = -v;
            // The first number of a data line is the abscissa: it goes into info only and does not
            // become the running last value.
            if (x_pending) {
                x_pending = false;
                info.has_x = true;
                info.x = v;
                continue;
            }
            any_ordinate = true;
            // The check compares against the last ordinate of the previous line, carried in last;
            // a differing value counts as a failure but is still dropped.
            if (check_pending && have_last && v != last)
                ++check_failures;
            last = v;
            have_last = true;
            last_kind = kind::value;
            put(v);
            break;
        }
        case char_class::dif: {
            const int d = table.value[std::uint8_t(c)];
            ++p;
            // The common difference: whole digits only, few enough to be exact.
            std::uint64_t m = std::uint64_t(d < 0 ? -d : d);
            const char* q = p;
            unsigned u = 0;
            while (q < end && (u = unsigned(static_cast<unsigned char>(*q)) - '0') < 10 && q - p < 15) {
                m = m * 10 + u;
                ++q;
            }
            double delta = 0;
            // The fast loop stops at a point, or, with a digit still following, at 15 digits; both
            // cases go to read_magnitude. If the loop ran to the end, q < end is false, so the
            // digits read stand.
            if (q < end && (*q == '.' || u < 10)) {
                if (!read_magnitude(p, end, d < 0 ? -d : d, nullptr, delta))
                    continue;
            } else {
                delta = double(m);
                p = q;
            }
            if (d < 0)
                delta = -delta;
            // An ordinate in DIF form ends any pending abscissa, so a line that opens with one has
            // no x.
            x_pending = false;
            any_ordinate = true;
            last_delta = delta;
            last_kind = kind::dif;
            if (!have_last)
                break;  // a difference with nothing before it
            last += delta;
            put(last);
            // Differences follow each other mostly: read them here, without the switch.
            while (p < end && !full && class_of(*p) == char_class::dif) {
                const int e = table.value[std::uint8_t(*p)];
                const char* r = ++p;
                std::uint64_t n = std::uint64_t(e < 0 ? -e : e);
                unsigned w = 10;
                while (r < end && (w = unsigned(static_cast<unsigned char>(*r)) - '0') < 10 && r - p < 15) {
                    n = n * 10 + w;
                    ++r;
                }
                double next = 0;
                if (r < end && (*r == '.' || w < 10)) {
                    if (!read_magnitude(p, end, e < 0 ? -e : e, nullptr, next))
                        break;
                } else {
                    next = double(n);
                    p = r;
                }
                last_delta = e < 0 ? -next : next;
                last += last_delta;
                // The line's first value has been put: no Y check is pending here.
                if (out.size() >= room) {
                    full = true;
                    break;
                }
                out.push_back(last);
            }
            break;
        }
        case char_class::dup: {
            ++p;
            const std::uint64_t count = read_count(p, end, table.value[std::uint8_t(c)]);
            x_pending = false;
            // The count includes the token already written, so "12U" (U = 3) adds two more 12s,
            // and "@JT" gives 0, 1, 2, because after a DIF each repeat adds the difference again.
            std::uint64_t repeats = count > 0 ? count - 1 : 0;
            // With no earlier token, or a DIF that had no value to add to, there is nothing to
            // repeat.
            if (last_kind == kind::none || (last_kind == kind::dif && !have_last))
                repeats = 0;
            if (last_kind == kind::dif) {
                for (; repeats > 0 && !full; --repeats) {
                    last += last_delta;
                    put(last);
                }
            } else {
                // After "?" each repeat is another missing value; last itself is not changed by
                // "?", so a later DIF adds to the last real value.
                const double v = last_kind == kind::missing ? std::numeric_limits<double>::quiet_NaN() : last;
                for (; repeats > 0 && !full; --repeats)
                    put(v);
            }
            break;
        }
        case char_class::missing:
            ++p;
            x_pending = false;
            any_ordinate = true;
            // last_kind is left unchanged by a DUP, so a second DUP repeats the same token or
            // difference again.
            last_kind = kind::missing;
            put(std::numeric_limits<double>::quiet_NaN());
            break;
        }
    }
    last_ = last;
    have_last_ = have_last;
    last_delta_ = last_delta;
    last_kind_ = last_kind;
    // A line with no ordinate, such as a comment or blank line, leaves the Y-check expectation as
    // it was.
    if (any_ordinate)
        ended_in_dif_ = last_kind == kind::dif;
    // The abscissa belongs to the line's first ordinate, which is the dropped check value
    // (the previous line's last point) when there was one.
    info.x_index = std::ptrdiff_t(size_at_start) - (opens_with_check ? 1 : 0);
    return info;
}

std::vector<double> decode_values(QByteArrayView text, std::size_t room)
{
    asdf_decoder d;
    std::vector<double> out;
    // first_is_x is false, so the first field is an ordinate and no check value is dropped.
    d.decode_line(text, out, room, false);
    return out;
}

}  // namespace spectra::jcamp
