// The tabbed text file: the active sheet as lines of tab-separated fields, ISO 8859-1.

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <QFile>

#include <algorithm>

namespace workbook {

namespace {

// 1 GiB; checked against the file size before anything is read.
constexpr qint64 max_file_bytes = qint64(1) << 30;

}  // namespace

// Each line is a row and each tab-separated field a column, counting from 1. An empty field makes
// no cell but still moves the column on, so "a\t\tb" gives cells at columns 1 and 3. The row limit
// applies only to non-empty lines, so blank lines past the limit are accepted.
read_result read_tabbed_text_bytes(const QByteArray& bytes)
{
    // A zero byte is never in a text file; reading a binary file as text would fill the
    // sheet with its bytes.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        return {std::nullopt, QStringLiteral("The file is not a text file (a zero byte at offset %1).").arg(zero)};
    sheet_data sheet;
    sheet.name = QStringLiteral("Sheet1");
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    int row = 0;
    while (p < end) {
        const char* eol = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        ++row;
        if (row > max_rows && eol > p)
            return {std::nullopt, QStringLiteral("The text holds more than %1 lines, the sheet limit.").arg(max_rows)};
        int column = 0;
        // When no tab is left, std::find returns eol, so the last field runs to the end of the
        // line and f then passes eol, ending the loop.
        for (const char* f = p; f <= eol;) {
            const char* tab = std::find(f, eol, '\t');
            ++column;
            if (tab > f) {
                if (column > max_columns)
                    return {std::nullopt, QStringLiteral("Line %1 holds more than %2 fields, the sheet limit.").arg(row).arg(max_columns)};
                cell_data cell;
                cell.row = row;
                cell.column = column;
                cell.text = QString::fromLatin1(f, tab - f);
                // A field starting with '=' keeps only its text and gets no numeric value.
                if (f[0] != '=') cell.value = detail::text_number(std::string_view(f, std::size_t(tab - f)));
                sheet.cells.push_back(std::move(cell));
            }
            f = tab + 1;
        }
        // CR LF, LF or a lone CR ends a line.
        p = eol;
        // CR LF counts as one line end; a lone CR or LF also ends a line.
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
    }
    book_data book;
    book.sheets.push_back(std::move(sheet));
    return {std::move(book), {}};
}

read_result read_tabbed_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString())};
    if (file.size() > max_file_bytes) return {std::nullopt, QStringLiteral("Cannot read %1: the file is too large.").arg(path)};
    try {
        const QByteArray bytes = file.readAll();
        // A short read is reported with the device's error rather than parsed as if it were
        // complete.
        if (bytes.size() != file.size()) return {std::nullopt, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
        read_result r = read_tabbed_text_bytes(bytes);
        // Parse messages are prefixed with the path, as the open errors are.
        if (!r.ok()) r.message = QStringLiteral("Cannot read %1: %2").arg(path, r.message);
        return r;
    } catch (const std::bad_alloc&) {
        return {std::nullopt, QStringLiteral("Cannot read %1: not enough memory.").arg(path)};
    }
}

// Cells outside row 1 and column 1 or beyond are dropped, and the rest are sorted by row and then
// column. The sort is stable, so cells that share a place keep their input order.
QByteArray tabbed_text_bytes(const sheet_data& sheet)
{
    const cell_list& all = sheet.cells;
    struct place {
        int row, column;
        std::size_t index;  // into all
        bool operator<(const place& o) const { return row != o.row ? row < o.row : column < o.column; }
    };
    std::vector<place> cells;
    cells.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const int r = all.row(i), c = all.column(i); r >= 1 && c >= 1) cells.push_back({r, c, i});
    // The sort is skipped when the cells already come in order.
    if (!std::is_sorted(cells.begin(), cells.end())) std::stable_sort(cells.begin(), cells.end());
    QByteArray out;
    int row = 1, tabs = 0;  // tabs written on the current line
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Of two cells at one place the later one holds.
        if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) continue;
        const cell_data cell = all.cell(cells[i].index);
        const cell_data* c = &cell;
        // A formula is written as its calculated value: the file cannot calculate.
        const bool formula = is_formula_text(c->text);
        // A text result goes as that text; a formula never calculated keeps its own text.
        const QString text = !formula                   ? c->text
                             : c->value                 ? detail::number_text(*c->value)
                             : !c->result_text.isEmpty() ? c->result_text
                                                         : c->text;
        // An empty cell writes nothing, not even its tabs, so a line ends at its last non-empty
        // field.
        if (text.isEmpty()) continue;
        // Line breaks catch up to the cell's row and reset the tab count. For example, the first
        // cell at row 3, column 2 writes two CR LF and then one tab.
        for (; row < c->row; ++row, tabs = 0) out += "\r\n";
        for (; tabs < c->column - 1; ++tabs) out += '\t';
        QByteArray field = text.toLatin1();  // characters beyond Latin-1 become '?'
        // These characters would split a field or a line on reading, so they become spaces.
        field.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        out += field;
    }
    // An empty sheet gives zero bytes; otherwise the last line gets its CR LF.
    if (!out.isEmpty()) out += "\r\n";
    return out;
}

write_result write_tabbed_text(const QString& path, const book_data& book)
{
    write_result result;
    result.path = path;
    if (book.sheets.empty()) {
        result.message = QStringLiteral("Cannot write %1: the workbook has no sheet.").arg(path);
        return result;
    }
    // An out-of-range active sheet falls back to the nearest one: with two sheets, 5 becomes 1 and
    // -1 becomes 0.
    const int active = std::clamp(book.active_sheet, 0, int(book.sheets.size()) - 1);
    // The callback writes to the given temporary path and returns an empty string on success, or
    // the error text.
    const QString error = detail::replace_file(path, [&](const QString& temp) -> QString {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
        const QByteArray bytes = tabbed_text_bytes(book.sheets[std::size_t(active)]);
        if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
        file.close();
        // Closing can still fail, so the device's error is checked only after close().
        return file.error() == QFileDevice::NoError ? QString() : file.errorString();
    });
    if (!error.isEmpty()) {
        result.message = QStringLiteral("Cannot write %1: %2").arg(path, error);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace workbook
