/*
 * Reads numbers from ASCII bytes and from QStrings, writes floats as text that reads back, and
 * splits in-memory files into lines, blank-separated tokens and x/y pairs. Every byte-level number
 * read goes through read_real, while the QString parsers use the basics text conversions.
 * line_cursor and token_reader each keep a position pos_ into data_ that only moves forward as
 * they consume text. A parser that finds no pair may leave x and y unchanged or only partly set.
 */
#include "spectra/text_tables.h"

#include "basics/number_text.h"
#include "basics/text_fields.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace spectra {

namespace {

// Tables read as bytes see the no-break space as this single byte; QString lines see it as
// nbsp_char.
constexpr char nbsp = char(0xA0);  // the no-break space in Windows-1252
constexpr QChar nbsp_char(0x00A0);

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a long double holds exactly (5^27 < 2^64).
constexpr long double exact_power_of_ten[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int max_exact_power = 27;

// Tab, CR, LF and every other byte up to the space count as blank; the no-break space byte lies
// above this range and is removed separately.
bool is_blank_or_control(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && is_blank_or_control(s[b]))
        ++b;
    while (e > b && is_blank_or_control(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

qsizetype find_char(QByteArrayView s, char c) { return s.indexOf(c); }

// The first of the candidates that occurs; -1 when none does.
qsizetype first_separator(QByteArrayView s, std::initializer_list<char> candidates)
{
    // Candidates are tried in order, not by position: in "1.5 2,3" the comma wins over the earlier
    // space.
    for (char c : candidates) {
        const qsizetype at = find_char(s, c);
        if (at >= 0)
            return at;
    }
    return -1;
}

qsizetype first_separator(const QString& s, std::initializer_list<QChar> candidates)
{
    for (QChar c : candidates) {
        const qsizetype at = s.indexOf(c);
        if (at >= 0)
            return at;
    }
    return -1;
}

// out keeps its value when the text is not a number.
bool to_float(const QString& text, float& out)
{
    int status = 0;
    const float v = basics::text_to_float(text, status);
    if (status != 0)
        return false;
    out = v;
    return true;
}

QString strip_blanks(const QString& s, bool also_nbsp)
{
    // Only spaces, and no-break spaces when asked, are stripped; tabs stay.
    auto strip = [&](QChar c) { return c == QLatin1Char(' ') || (also_nbsp && c == nbsp_char); };
    qsizetype b = 0, e = s.size();
    while (b < e && strip(s[b]))
        ++b;
    while (e > b && strip(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

}  // namespace

// ---- Numbers ---------------------------------------------------------------------

bool read_real(QByteArrayView t, long double& value)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Only spaces are skipped here, and any text after the number, trailing spaces included, makes
    // the read fail.
    while (i < n && t[i] == ' ')
        ++i;
    const qsizetype start = i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int significant = 0;   // digits held in mantissa, leading zeros not counted
    int scale = 0;         // power of ten the mantissa is to be multiplied by
    int digits = 0;
    bool exact = true;     // mantissa holds every digit
    // Leading zeros only shift the scale. From the 20th significant digit on, digits are dropped
    // and the value is marked inexact, so strtold reads the whole text instead.
    auto take = [&](char c, bool fraction) {
        ++digits;
        const int d = c - '0';
        if (mantissa == 0 && d == 0) {
            if (fraction)
                --scale;
            return;
        }
        if (significant >= 19) {
            exact = false;
            return;
        }
        // Nineteen digits always fit, because 10^19 is below 2^64.
        mantissa = mantissa * 10 + std::uint64_t(d);
        ++significant;
        if (fraction)
            --scale;
    };
    while (i < n && is_digit(t[i]))
        take(t[i++], false);
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && is_digit(t[i]))
            take(t[i++], true);
    }
    if (digits == 0)
        return false;
    int exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            exponent_negative = t[i] == '-';
            ++i;
        }
        if (i >= n || !is_digit(t[i]))
            return false;
        while (i < n && is_digit(t[i])) {
            // Exponent digits stop accumulating at 100000, which keeps the int from overflowing
            // and sends the text to strtold.
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i] - '0');
            else
                exact = false;
            ++i;
        }
        if (exponent_negative)
            exponent = -exponent;
    }
    if (i != n)
        return false;

    const int power = scale + exponent;
    if (mantissa == 0 && exact) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    // Example: "1.5e3" has mantissa 15, scale -1 and exponent 3, so power 2 and the value 15 ·
    // 100; "0.0125" gives 125 / 10^4.
    if (exact && power >= -max_exact_power && power <= max_exact_power) {
        // One correctly rounded operation on exact operands: what strtold gives.
        const long double m = (long double)mantissa;
        long double v = power >= 0 ? m * exact_power_of_ten[power] : m / exact_power_of_ten[-power];
        value = negative ? -v : v;
        return true;
    }
    // The fallback text starts at the sign, so strtold sees the sign too.
    const std::string ascii(t.data() + start, std::size_t(n - start));
    const long double v = std::strtold(ascii.c_str(), nullptr);
    // Overflow to infinity is refused.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool read_float(QByteArrayView text, float& value)
{
    long double v = 0;
    if (!read_real(text, v))
        return false;
    const float f = float(v);
    // A value that is finite as a long double can still overflow a float, so "1e39" is refused;
    // values too small for a float are accepted as they round.
    if (!std::isfinite(f))
        return false;
    value = f;
    return true;
}

namespace {

// Cuts the last mantissa digit of an exponent-form text by one unit, borrowing to the
// left: "3.403E+0038" becomes "3.402E+0038".
void decrement_last_mantissa_digit(QString& text)
{
    qsizetype i = text.indexOf(QLatin1Char('E'));
    // Without an 'E' the index starts at -1 and nothing changes. Zeros become 9 and the borrow
    // moves left, the point is skipped, and the first nonzero digit is lowered: "3.400E+0038"
    // becomes "3.399E+0038".
    while (--i >= 0) {
        const QChar c = text[i];
        if (c == QLatin1Char('.'))
            continue;
        if (c == QLatin1Char('0')) {
            text[i] = QLatin1Char('9');
            continue;
        }
        if (c.isDigit())
            text[i] = QChar(c.unicode() - 1);
        return;
    }
}

}  // namespace

QString format_real_signed(int width, int decimals, float value)
{
    QString text = basics::format_real(width, decimals, value);
    // Near the float limit a short mantissa can round beyond it ("3.403E+0038" for
    // 3.4028e38), which no reader would take back; such a text is cut instead of rounded.
    if (std::isfinite(value) && std::fabs(value) > 3.4e38f) {
        int status = 0;
        basics::text_to_float(text.trimmed(), status);
        if (status != 0)
            decrement_last_mantissa_digit(text);
    }
    // format_real turns a trimmed "-0.0" into an unpadded "0.0"; only a negative value
    // with one decimal can produce it.
    if (decimals == 1 && value < 0 && text == QLatin1String("0.0")) {
        text = QStringLiteral("-0.0");
        // Only the low byte of width sets the padding: width 6 gives "  -0.0".
        const int w = width & 0xFF;
        if (text.size() < w)
            text.prepend(QString(w - text.size(), QLatin1Char(' ')));
    }
    return text;
}

// ---- Lines of a file in memory ------------------------------------------------------

bool line_cursor::next(QByteArrayView& line)
{
    if (pos_ >= data_.size())
        return false;
    // A final line without '\n' runs to the end of the data; a trailing '\n' ends the last line
    // without starting an empty one.
    qsizetype end = data_.indexOf('\n', pos_);
    qsizetype next = end + 1;
    if (end < 0) {
        end = data_.size();
        next = end;
    }
    qsizetype stop = end;
    // One carriage return before the line feed is dropped, so CRLF and LF files give the same
    // lines.
    if (stop > pos_ && data_[stop - 1] == '\r')
        --stop;
    line = data_.sliced(pos_, stop - pos_);
    pos_ = next;
    return true;
}

qsizetype line_cursor::lines_left() const
{
    if (pos_ >= data_.size())
        return 0;
    const QByteArrayView rest = data_.sliced(pos_);
    // Lines are counted the way next returns them: "a\nb" has 2 left, "a\n" has 1.
    qsizetype count = rest.count('\n');
    if (!rest.endsWith('\n'))
        ++count;
    return count;
}

namespace {
bool is_token_break(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

bool token_reader::next_token(QByteArrayView& token)
{
    const qsizetype n = data_.size();
    // Tokens are split at spaces, tabs, CR and LF, so a sequence of token reads crosses line ends
    // freely.
    while (pos_ < n && is_token_break(data_[pos_]))
        ++pos_;
    if (pos_ >= n)
        return false;
    const qsizetype start = pos_;
    while (pos_ < n && !is_token_break(data_[pos_]))
        ++pos_;
    token = data_.sliced(start, pos_ - start);
    return true;
}

bool token_reader::read_real(long double& value)
{
    QByteArrayView token;
    // The token is consumed even when it is not a number.
    return next_token(token) && spectra::read_real(token, value);
}

bool token_reader::read_float(float& value)
{
    QByteArrayView token;
    return next_token(token) && spectra::read_float(token, value);
}

bool token_reader::read_int(int& value)
{
    QByteArrayView token;
    if (!next_token(token))
        return false;
    int status = 0;
    // The bytes are taken as Latin-1 for the QString conversion.
    value = basics::text_to_int(QString::fromLatin1(token), status);
    return status == 0;
}

void token_reader::skip_line()
{
    // Just after a token read, this drops the rest of that line; at a line start it drops the
    // whole line.
    const qsizetype end = data_.indexOf('\n', pos_);
    pos_ = end < 0 ? data_.size() : end + 1;
}

QByteArrayView token_reader::read_line()
{
    // line_cursor on the rest gives the line without its CR, and pos_ is then moved past the '\n'
    // here. At the end of the data the result is an empty view.
    line_cursor c(data_.sliced(pos_));
    QByteArrayView line;
    if (!c.next(line))
        return {};
    const qsizetype end = data_.indexOf('\n', pos_);
    pos_ = end < 0 ? data_.size() : end + 1;
    return line;
}

// ---- Line parsers ---------------------------------------------------------------------

bool parse_xy_line(QByteArrayView line, float& x, float& y)
{
    // Lines under 4 bytes are refused, and only the first max_short_line bytes are looked at.
    if (line.size() < 4)
        return false;
    QByteArrayView s = trimmed(line.first(std::min(line.size(), max_short_line)));
    // Trimming stops at the no-break space byte, so leading ones are removed here.
    while (!s.isEmpty() && s.front() == nbsp)
        s = s.sliced(1);
    char buffer[max_short_line + 1];
    qsizetype sep = find_char(s, ';');
    // A semicolon, when present, is the separator, and any commas are then decimal commas. They
    // become points in buffer, which fits because s is at most max_short_line bytes: "1,5;2,5"
    // reads as 1.5 and 2.5.
    if (sep >= 0) {
        if (find_char(s, ',') >= 0) {
            // Semicolon tables with decimal commas.
            const qsizetype n = s.size();
            for (qsizetype i = 0; i < n; ++i)
                buffer[i] = s[i] == ',' ? '.' : s[i];
            s = QByteArrayView(buffer, n);
        }
    } else {
        sep = first_separator(s, {',', '\t', ' ', nbsp});
        if (sep < 0)
            return false;
    }
    const QByteArrayView x_text = s.first(sep);
    QByteArrayView rest = trimmed(s.sliced(sep + 1));
    // Only the first value after the separator is read; any further columns are cut off.
    const qsizetype end = first_separator(rest, {',', '\t', ' ', nbsp});
    if (end >= 0)
        rest = rest.first(end);
    const QByteArrayView y_text = trimmed(rest);
    float xv = 0, yv = 0;
    if (!read_float(x_text, xv) || !read_float(y_text, yv))
        return false;
    x = xv;
    y = yv;
    return true;
}

column_line parse_column_line(const QString& line, int column, float& x, float& y)
{
    if (line.isEmpty())
        return column_line::ignored;
    qsizetype lead = 0;
    while (lead < line.size() && line[lead] == QLatin1Char(' '))
        ++lead;
    QString s = line.mid(lead);
    qsizetype sep = s.indexOf(QLatin1Char(';'));
    if (sep >= 0) {
        // As in parse_xy_line, a semicolon line turns every comma into a point.
        if (s.contains(QLatin1Char(',')))
            s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        sep = first_separator(s, {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(' ')});
        if (sep < 0)
            return column_line::no_separator;
    }
    if (!to_float(s.left(sep), x))
        return column_line::not_a_pair;
    const QString rest = strip_blanks(s.mid(sep + 1), false);
    // The rest is split by comma if it has one, else by tab, else by space. Columns count from 1,
    // and anything below 1 means 1. Example: "100 0.1 0.2 0.3" with column 2 gives x 100 and y
    // 0.2.
    QChar field_separator = QLatin1Char(' ');
    if (rest.contains(QLatin1Char(',')))
        field_separator = QLatin1Char(',');
    else if (rest.contains(QLatin1Char('\t')))
        field_separator = QLatin1Char('\t');
    const QStringList fields = rest.split(field_separator);
    const int c = column < 1 ? 1 : column;
    if (fields.size() < c)
        return column_line::not_a_pair;
    return to_float(fields[c - 1], y) ? column_line::pair : column_line::not_a_pair;
}

column_line parse_memo_line(const QString& line, float& x, float& y)
{
    if (line.size() < 4)
        return column_line::ignored;
    QString s = basics::trim_text(line);
    qsizetype lead = 0;
    while (lead < s.size() && s[lead] == nbsp_char)
        ++lead;
    s = s.mid(lead);
    const qsizetype sep = first_separator(s, {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(' '), nbsp_char});
    if (sep < 0)
        return column_line::no_separator;
    // Everything after the separator must form one number, so a line with a third column is not a
    // pair.
    if (!to_float(s.left(sep), x) || !to_float(strip_blanks(s.mid(sep + 1), true), y))
        return column_line::not_a_pair;
    return column_line::pair;
}

column_line parse_window_line(const QString& line, int kind, float& x, float& y)
{
    if (line.isEmpty() || line.front() == QLatin1Char('{'))
        return column_line::ignored;
    int status = 0;
    const long double micrometres = basics::text_to_real(basics::nth_blank_word(line, 1), status);
    if (status != 0)
        return column_line::not_a_pair;
    // The first word is in micrometres and x is returned in nanometres: "0.55" gives 550.
    const float nanometres = float(micrometres * 1000);
    // y is read from word kind + 1, so kind counts the columns after the first. A nanometre value
    // beyond the float range is refused.
    if (!std::isfinite(nanometres) || !to_float(basics::nth_blank_word(line, kind + 1), y))
        return column_line::not_a_pair;
    x = nanometres;
    return column_line::pair;
}

}  // namespace spectra
