#pragma once
// Cells on the clipboard: tab-separated text and an HTML table for other programs, and
// the cells as typed (formulas, colours) for a paste into the workbook itself.

#include "workbook/sheet_book.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace workbook {

inline constexpr const char* cells_mime = "application/x-tracto-workbook-cells";
// The office suite's SYLK clipboard form: the one of its paste forms that carries formulas.
inline constexpr const char* sylk_mime = "application/x-openoffice-sylk;windows_formatname=\"Sylk\"";

// A <table> of the display texts, with the cells' fill colours.
QString html_table(const sheet_book& book, const cell_range& r);
// LibreOffice's copied cells as an OpenDocument package: what a paste from it reads first.
inline constexpr const char* office_document_mime =
    "application/x-openoffice-embed-source-xml;windows_formatname=\"Star Embed Source (XML)\"";
// The cells of such a package as a copy block whose source is where they stood; nullopt
// when the bytes are no spreadsheet package with cells.
std::optional<cell_block> block_from_office_document(const QByteArray& bytes);
// The cells as SYLK in LibreOffice's dialect: values and formulas, positions from the range.
QByteArray sylk_table(const sheet_book& book, const cell_range& r);
// The copy form as bytes and back; nullopt for bytes that are not one.
QByteArray block_bytes(const cell_block& b);
std::optional<cell_block> block_from_bytes(const QByteArray& bytes);
// The cells of the first table of an HTML fragment as tab-separated text; a cell that
// carries its number (sdval, x:num) gives that number with decimal_point, and sets exact.
QString text_from_html_table(const QString& html, const QString& decimal_point = QStringLiteral("."),
                             bool* exact = nullptr);
// What a paste of text takes from the clipboard: an HTML table with exact numbers, else the
// plain text, else any HTML table's texts.
QString clipboard_cells_text(const QString& decimal_point);

// Puts the range of the active sheet on the clipboard in all its forms.
void copy_cells_to_clipboard(const sheet_book& book, const cell_range& r);
// Pastes the clipboard at (row, column) of the active sheet: our own cells first, then
// an office suite's own cells, then text, then an HTML table. False when the clipboard holds none of them.
bool paste_cells_from_clipboard(sheet_book& book, int row, int column);

}  // namespace workbook
