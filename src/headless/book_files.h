#pragma once
// Workbook files read without a window, chosen by their extensions.

#include "workbook/sheet_book.h"

#include <QString>

namespace headless {

// .xlsx, .ods, .xls (by content), .txt (tabbed text) and .bin (binary dump).
bool readable_book_extension(const QString& file_name);

// Reads the file into book, its first sheet active; false, with `error` when there is a
// message to give, when it cannot. The workbook files must be installed
// (workbook::install_workbook_files).
bool read_book(const QString& file_name, workbook::sheet_book& book, QString& error);

}  // namespace headless
