#pragma once
// Small helpers shared by the workbook readers and writers.

#include "workbook/book_data.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace workbook::detail {

// The shortest text that reads back as the same double ("0.1", "1e+20").
QString number_text(double value);
// The whole text read as a number in the C locale, or nothing.
std::optional<double> text_number(std::string_view text);
// "B3" for row 3, column 2 (from 1).
QString cell_name(int row, int column);
// A formula ("=A1*2+$B$1") as it reads when copied `rows` down and `columns` right: its
// relative references move, absolute parts stay. Nothing when a reference leaves the sheet
// or the formula holds whole-row or whole-column ranges.
std::optional<std::string> move_formula(std::string_view formula, int rows, int columns, int max_row, int max_column);
// Sorts a sheet's cells by row and column; of two at one place the later one stays.
void order_cells(sheet_data& sheet);
// Writes next to `target` under a temporary name, then replaces the target: an interrupted
// write leaves the old file. `write` gets the temporary path and returns an error or empty.
QString replace_file(const QString& target, const std::function<QString(const QString& temp)>& write);

}  // namespace workbook::detail
