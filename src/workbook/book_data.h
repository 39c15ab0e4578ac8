#pragma once
// A workbook's content as files carry it, between the sheet model and the file
// readers and writers: sheets of cells, each with the text as typed and, for a number
// or a formula, its value.

#include <QString>

#include <optional>
#include <vector>

namespace workbook {

// The largest sheet, as office files allow it.
inline constexpr int max_rows = 1048576;
inline constexpr int max_columns = 16384;

struct cell_data {
    int row = 1, column = 1;  // from 1
    QString text;             // as typed; a formula starts with "="
    std::optional<double> value;  // a number's value, a formula's calculated value
    int brush = -1;           // palette index (0-55) of the cell's brush, -1 for none
};

struct sheet_data {
    QString name;
    std::vector<cell_data> cells;  // any order; no two at the same place
};

struct book_data {
    std::vector<sheet_data> sheets;
    int active_sheet = 0;  // index into sheets
};

}  // namespace workbook
