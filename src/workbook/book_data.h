#pragma once
// A workbook's content as files carry it, between the sheet model and the file
// readers and writers: sheets of cells, each with the text as typed and, for a number
// or a formula, its value, and how the cell looks.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace workbook {

// The largest sheet, as office files allow it.
inline constexpr int max_rows = 1048576;
inline constexpr int max_columns = 16384;

// How a cell shows a number, set by the format-cells dialog.
struct cell_format {
    enum style_t : std::uint8_t { general, fixed, scientific, percent } style = general;
    std::uint8_t decimals = 2;     // for fixed, scientific and percent; at most 15
    std::int8_t font_colour = -1;  // palette index of the text colour, -1 for automatic
    friend bool operator==(const cell_format&, const cell_format&) = default;
};

struct cell_data {
    int row = 1, column = 1;  // from 1
    QString text;             // as typed; a formula starts with "="
    std::optional<double> value;  // a number's value, a formula's calculated value
    QString result_text;      // a formula's text result or error name ("#DIV/0!"), "TRUE" / "FALSE"
    int brush = -1;           // palette index (0-55) of the cell's brush, -1 for none
    cell_format format;       // its font_colour a palette index like brush
    // The colours as files carry them (0x00BBGGRR): writers use these; a reader sets them
    // alone, and the grid takes the palette entry nearest to each.
    std::optional<std::uint32_t> fill, text_colour;
};

// A formula as typed: "=" and something after it. An array formula reads "{=...}" like
// the office programs show it; every cell of its block holds the same text.
inline bool is_array_formula_text(const QString& t)
{
    return t.size() > 3 && t.startsWith(QLatin1String("{=")) && t.endsWith(QLatin1Char('}'));
}
inline bool is_formula_text(const QString& t)
{
    return (t.size() > 1 && t.startsWith(QLatin1Char('='))) || is_array_formula_text(t);
}

struct sheet_data {
    QString name;
    std::vector<cell_data> cells;  // any order; no two at the same place
};

struct book_data {
    std::vector<sheet_data> sheets;
    int active_sheet = 0;  // index into sheets
};

}  // namespace workbook
