/*
 * Converts between numbers and fixed-width text. For format_real, expand() writes the exact
 * decimal digits of the float, round_digits() rounds that digit string half away from zero, and
 * exponent_form() or fixed_form() lay out the result padded on the left to the width. The parsing
 * functions skip leading spaces and report a status: 0 on success, otherwise the 1-based position
 * where parsing stopped. text_to_float() and text_to_single() build on text_to_real();
 * text_to_int() parses on its own, with hexadecimal prefixes.
 */
#include "basics/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace basics {

namespace {

// The exact decimal expansion of a float: digits without leading zeros (at least "0")
// and the decimal exponent of the first digit. A float needs at most 112 significant
// digits, so 160 digits of %e are exact and the rest are zeros.
struct exact_decimal {
    std::string digits;  // significant digits, first one non-zero unless the value is 0
    int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent+1)
};

exact_decimal expand(float value)
{
    exact_decimal e;
    char buf[256];
    // The magnitude is formatted, and callers add the sign. The 256-byte buffer holds the 162
    // characters of mantissa plus the exponent.
    std::snprintf(buf, sizeof buf, "%.160e", std::fabs(double(value)));
    const std::string s(buf);
    const auto epos = s.find('e');
    // Drops the point, e.g. 125.0f gives "1.2500...e+02", so the digits are "1250..." and the
    // exponent is 2; the loop below trims them to "125".
    e.digits = s.substr(0, 1) + s.substr(2, epos - 2);
    e.exponent = std::atoi(s.c_str() + epos + 1);
    while (e.digits.size() > 1 && e.digits.back() == '0')
        e.digits.pop_back();
    return e;
}

// Rounds a digit string (most significant first) to `keep` digits, half away from
// zero; returns true when the carry ran out of the front (the string grew by one).
bool round_digits(std::string& digits, std::size_t keep)
{
    // A shorter string is padded with zeros, e.g. "125" kept to 5 digits becomes "12500".
    if (digits.size() <= keep) {
        digits.append(keep - digits.size(), '0');
        return false;
    }
    // Since the digits are exact, the first dropped digit alone decides whether the dropped part
    // reaches one half: "12350" kept to 3 digits rounds up to "124".
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    // The carry runs left through nines: "9996" kept to 3 digits becomes "000" and then "1000",
    // and the function returns true.
    for (std::size_t i = keep; i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

QString pad_left(const std::string& s, int width)
{
    QString t = QString::fromLatin1(s.data(), int(s.size()));
    if (t.size() < width)
        t.prepend(QString(width - t.size(), QLatin1Char(' ')));
    return t;
}

QString non_finite(float value, int width)
{
    std::string s = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    return pad_left(s, width);
}

QString exponent_form(int width, float value)
{
    // Eight characters go to the sign, the point and "E+nnnn"; the rest are significant digits, at
    // least 2 and at most 18, e.g. a width of 14 gives 6.
    int g = width < 10 ? 2 : width - 8;
    if (g > 18)
        g = 18;
    exact_decimal e = expand(value);
    int exponent = e.exponent;
    std::string digits = e.digits;
    // Zero prints as g zeros with exponent 0, e.g. " 0.00000E+0000" for a width of 14.
    if (digits == "0") {
        digits = std::string(std::size_t(g), '0');
        exponent = 0;
    } else if (round_digits(digits, std::size_t(g))) {
        digits.pop_back();
        ++exponent;
    }
    std::string s;
    s += value < 0 ? '-' : ' ';
    s += digits[0];
    s += '.';
    s += digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += ebuf;
    // The text is padded only when the width exceeds g + 8; below a width of 10 it comes out
    // longer than the width and is never cut.
    return width > g + 8 ? pad_left(s, width) : QString::fromLatin1(s.data(), int(s.size()));
}

QString fixed_form(int width, int decimals, float value)
{
    exact_decimal e = expand(value);
    // Integer and fraction digits of the exact value.
    std::string int_part, frac_part;
    if (e.digits == "0") {
        int_part = "0";
    } else if (e.exponent >= 0) {
        // The first exponent + 1 digits are the integer part, e.g. 125.5f gives digits "1255" and
        // exponent 2, hence "125" and "5".
        const std::size_t n_int = std::size_t(e.exponent) + 1;
        std::string d = e.digits;
        if (d.size() < n_int)
            d.append(n_int - d.size(), '0');
        int_part = d.substr(0, n_int);
        frac_part = d.substr(n_int);
    } else {
        int_part = "0";
        // A value below 1 gets -exponent - 1 leading zeros in its fraction: 0.0625 has digits
        // "625" and exponent -2, so the fraction is "0625".
        frac_part = std::string(std::size_t(-e.exponent - 1), '0') + e.digits;
    }
    std::string all = int_part + frac_part;
    const std::size_t keep = int_part.size() + std::size_t(decimals);
    round_digits(all, keep);  // a carry out of the front simply lengthens `all`
    // Rounding has already padded or cut `all` to exactly `decimals` fraction digits, so the
    // integer part is everything before them: 0.0625 with two decimals gives "00625", then "006",
    // then "0.06".
    std::string ip = all.substr(0, all.size() - std::size_t(decimals));
    // Leading zeros from the "0" integer part are removed; if only zeros remain, "0" is kept.
    std::size_t first = ip.find_first_not_of('0');
    ip = first == std::string::npos ? "0" : ip.substr(first);
    std::string s;
    // The sign comes from the value, not from the rounded digits, so a small negative value can
    // print as "-0.0".
    if (value < 0)
        s += '-';
    s += ip;
    if (decimals > 0) {
        s += '.';
        s += all.substr(all.size() - std::size_t(decimals));
    }
    return pad_left(s, width);
}

}  // namespace

QString format_real(int width, int decimals, float value)
{
    // Only the low byte of the width counts: 300 acts as 44.
    width &= 0xFF;
    QString text;
    if (!std::isfinite(value))
        text = non_finite(value, width);
    else if (decimals < 0 || std::fabs(double(value)) >= 1e36)
        text = exponent_form(width, value);
    else
        text = fixed_form(width, decimals > 216 ? 216 : decimals, value);
    // Only the exact text "-0.0" is replaced, and the replacement has no padding.
    if (text.trimmed() == QLatin1String("-0.0"))
        return QStringLiteral("0.0");
    return text;
}

QString format_int(int value, int width)
{
    QString t = QString::number(value);
    if (t.size() < width)
        t.prepend(QString(width - t.size(), QLatin1Char(' ')));
    return t;
}

// Accepts leading spaces, an optional sign, digits with an optional point, and an optional
// exponent; anything else, trailing spaces included, fails. For example "12x" gives status 3 and
// an empty text gives status 1.
long double text_to_real(const QString& text, int& status)
{
    const int n = int(text.size());
    int i = 0;
    auto at = [&](int k) { return k < n ? text[k].unicode() : char16_t(0); };
    auto digit = [&](int k) { return at(k) >= u'0' && at(k) <= u'9'; };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const int start = i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    int mantissa_digits = 0;
    while (digit(i)) {
        ++i;
        ++mantissa_digits;
    }
    if (at(i) == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++mantissa_digits;
        }
    }
    // "5." and ".5" pass, while "." or a lone sign fails at the position after them.
    if (mantissa_digits == 0) {
        status = i + 1;
        return 0;
    }
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        if (!digit(i)) {
            status = i + 1;
            return 0;
        }
        while (digit(i))
            ++i;
    }
    if (i != n) {
        status = i + 1;
        return 0;
    }
    // strtold takes time linear in the digits, so even a huge digit string is cheap.
    const QByteArray ascii = text.mid(start).toLatin1();
    long double v = std::strtold(ascii.constData(), nullptr);
    // An overflow to infinity reports the position of the number's first character, its sign
    // included.
    if (!std::isfinite(v)) {
        status = start + 1;
        return 0;
    }
    status = 0;
    return v;
}

float text_to_float(const QString& text, int& status)
{
    const long double v = text_to_real(text, status);
    if (status != 0)
        return 0;
    const float f = float(v);
    // A value that fits a long double can still overflow a float, e.g. "1e39"; the status then
    // points at the first non-space character.
    if (!std::isfinite(f)) {
        qsizetype start = 0;
        while (start < text.size() && text[start] == QLatin1Char(' '))
            ++start;
        status = int(start) + 1;
        return 0;
    }
    return f;
}

int text_to_int(const QString& text, int& status)
{
    const int n = int(text.size());
    int i = 0;
    auto at = [&](int k) { return k < n ? text[k].unicode() : char16_t(0); };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (at(i) == u'+' || at(i) == u'-') {
        negative = at(i) == u'-';
        ++i;
    }
    int base = 10;
    // "$", "x" or "X" before the digits select base 16, and so does "0x" or "0X"; the prefix may
    // follow a sign, so "-$10" gives -16.
    if (at(i) == u'$' || at(i) == u'x' || at(i) == u'X') {
        base = 16;
        ++i;
    } else if (at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    auto digit_value = [&](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (base == 16 && c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (base == 16 && c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    long long v = 0;
    int digits = 0;
    // A negative number may reach 2147483648, so "-2147483648" gives INT_MIN.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    while (i < n) {
        const int d = digit_value(at(i));
        if (d < 0)
            break;
        const long long next = v * base + d;
        // Unsigned hexadecimal may use all 32 bits. Any other overflow stops before the offending
        // digit, e.g. "2147483648" keeps 214748364 and gives status 10.
        if (next > limit && !(base == 16 && next <= 0xFFFFFFFFLL && !negative))
            break;  // out of range: stop at this digit
        v = next;
        ++digits;
        ++i;
    }
    // Hexadecimal texts may name all 32 bits ("$FFFFFFFF" is -1).
    const int result = int(std::uint32_t(negative ? -v : v));
    // The value read so far is returned even when the status reports an error; "0x" alone gives
    // status 3 and 0.
    status = (digits == 0 || i != n) ? i + 1 : 0;
    return result;
}

// ok is true only when the whole text parsed and the value fits a float.
float text_to_single(const QString& text, bool& ok)
{
    int status = 0;
    const float v = text_to_float(text, status);
    ok = status == 0;
    return v;
}

}  // namespace basics
