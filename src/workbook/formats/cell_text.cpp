/*
 * Helpers shared by the workbook's file readers and writers. They turn numbers into their shortest
 * round-trip text and back, give a cell's letter-and-number name, and shift the relative
 * references in a formula when its cell moves. They also sort a sheet's cells into place and write
 * a file through a temporary that replaces the target.
 */
#include "workbook/formats/cell_text.h"

#include "basics/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace workbook::detail {

QString number_text(double value) { return shortest_number_text(value); }

// Only spaces are trimmed. One leading '+' is allowed but "++" and "+-" are not, since from_chars
// takes no '+'. Trailing characters, infinities and NaN give nothing, so " +1.5 " reads as 1.5.
std::optional<double> text_number(std::string_view text)
{
    const auto is_space = [](char c) { return c == ' '; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString cell_name(int row, int column)
{
    QString letters;
    // Bijective base 26: column 28 gives 'B' and then c = 1, which gives 'A', so the name is "AB"
    // followed by the row. A column below 1 gives no letters.
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

std::optional<std::string> move_formula(std::string_view f, int rows, int columns, int max_row, int max_column)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto word = [&](char c) { return letter(c) || digit(c) || c == '_' || c == '.'; };
    // Whole columns or rows ("A:A", "1:3") are not moved here.
    char quote = 0;
    // This first pass refuses a formula that holds a whole-column or whole-row range: a letter
    // before ':' ("A:A"), or digits on both sides ("1:3"). "A1:B2" passes because a letter follows
    // its ':'. Colons inside quotes are skipped.
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (quote) {
            if (f[k] == quote) quote = 0;
        } else if (f[k] == '"' || f[k] == '\'') {
            quote = f[k];
        } else if (f[k] == ':' && k > 0 && k + 1 < f.size()) {
            const char after = f[k + 1] == '$' && k + 2 < f.size() ? f[k + 2] : f[k + 1];
            if (letter(f[k - 1]) || (digit(f[k - 1]) && digit(after))) return std::nullopt;
        }
    }
    std::string out;
    out.reserve(f.size() + 8);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            // Texts and quoted sheet names are copied as they are ("" and '' escape).
            std::size_t j = i + 1;
            for (; j < f.size(); ++j)
                if (f[j] == c) {
                    if (j + 1 < f.size() && f[j + 1] == c) ++j;
                    else break;
                }
            const std::size_t stop = std::min(j + 1, f.size());
            out.append(f.substr(i, stop - i));
            i = stop;
            continue;
        }
        // A reference can only start at a letter or '$' not preceded by a word character, so "B2"
        // inside "AB2" or "X_B2" is never moved.
        if (!(letter(c) || c == '$') || (i > 0 && word(f[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        // A candidate reference: [$]letters[$]digits, not followed by a word character, "(" or "!".
        std::size_t j = i;
        const bool col_abs = f[j] == '$';
        if (col_abs) ++j;
        const std::size_t letters_at = j;
        while (j < f.size() && letter(f[j])) ++j;
        const std::size_t letters_end = j;
        const bool row_abs = j < f.size() && f[j] == '$';
        if (row_abs) ++j;
        const std::size_t digits_at = j;
        while (j < f.size() && digit(f[j])) ++j;
        // At most three letters, and no '(' or '!' after it: "LOG10(" stays a function and
        // "Sheet1!" stays a sheet name. Such words are copied up to their end.
        const bool is_ref = letters_end > letters_at && letters_end - letters_at <= 3 && j > digits_at &&
                            (j == f.size() || (!word(f[j]) && f[j] != '(' && f[j] != '!'));
        if (!is_ref) {
            // A name or function: copied whole, so that its tail is not taken for a reference.
            std::size_t k = i + (col_abs ? 1 : 0);
            while (k < f.size() && word(f[k])) ++k;
            if (k == i) k = i + 1;
            out.append(f.substr(i, k - i));
            i = k;
            continue;
        }
        long col = 0, row = 0;
        for (std::size_t k = letters_at; k < letters_end; ++k) col = col * 26 + (std::toupper(static_cast<unsigned char>(f[k])) - 'A' + 1);
        // Digits stop adding once the row passes max_row, which keeps the sum from overflowing.
        // The line below then rejects it.
        for (std::size_t k = digits_at; k < j && row <= max_row; ++k) row = row * 10 + (f[k] - '0');
        if (!col_abs) col += columns;
        if (!row_abs) row += rows;
        // For example, "=A1+$B$2" moved one row and one column gives "=B2+$B$2". Moving A1 up one
        // row leaves the sheet, so the result is nothing.
        if (col < 1 || col > max_column || row < 1 || row > max_row) return std::nullopt;
        if (col_abs) out += '$';
        std::string letters;
        for (long n = col; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
        out += letters;
        if (row_abs) out += '$';
        out += std::to_string(row);
        i = j;
    }
    return out;
}

void order_cells(sheet_data& sheet)
{
    // Of two cells at one place, the one added later is kept.
    sheet.cells.sort_by_place();
}

QString replace_file(const QString& target, const std::function<QString(const QString& temp)>& write)
{
    return basics::replace_file_atomically(target, write);
}

}  // namespace workbook::detail
