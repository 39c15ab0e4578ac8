// Office Open XML through libxlsxwriter.

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSet>
#include <QStringList>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace workbook {

namespace {

// Excel refuses sheet names longer than 31 characters, holding []:*?/\, starting or ending
// with an apostrophe, or equal to another ignoring case: such names are mended.
QString excel_sheet_name(QString name, int index, QSet<QString>& taken)
{
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
    while (name.startsWith(u'\'')) name.remove(0, 1);
    while (name.endsWith(u'\'')) name.chop(1);
    name = name.left(31);
    // A name left empty by the mending falls back to its position, so index 0 gives "Sheet1".
    if (name.isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
    QString unique = name;
    // Names are compared in lower case with numbered suffixes starting at 2, so a second "data"
    // after "Data" becomes "data (2)".
    for (int n = 2; taken.contains(unique.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The base is cut so that base plus suffix stays within 31 characters; " (2)" has 4
        // characters, so at most 27 of the base are kept.
        unique = name.left(31 - suffix.size()) + suffix;
    }
    // The lower-case form is stored so that later sheets clash with this one regardless of case.
    taken.insert(unique.toLower());
    return unique;
}

// The Excel number format code of a cell format; empty for General.
std::string number_format_code(const cell_format& f)
{
    // Only styles ordered from just after general up to percent get a code; everything else writes
    // as General.
    if (f.style == cell_format::general || f.style > cell_format::percent)
        return {};
    std::string code = "0";
    if (f.decimals > 0) {
        code += '.';
        // At most 15 decimal places are written; scientific with 3 decimals gives "0.000E+00" and
        // percent with 1 gives "0.0%".
        code.append(std::size_t(std::min<int>(f.decimals, 15)), '0');
    }
    if (f.style == cell_format::scientific)
        code += "E+00";
    else if (f.style == cell_format::percent)
        code += '%';
    return code;
}

lxw_color_t lxw_colour(std::uint32_t bgr)
{
    // The low and high bytes swap places, so 0x0000FF becomes 0xFF0000 and 0x123456 becomes
    // 0x563412.
    const lxw_color_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    // 0 means "no colour" to the library; black has its own value.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

// One library format per distinct look, made when first needed; none for a plain cell.
class format_cache {
public:
    explicit format_cache(lxw_workbook* book) : book_(book) {}
    // Both overloads go through the same lookup, which reads only the fill, text_colour and format
    // members.
    lxw_format* operator()(const cell_data& c) { return find(c); }
    lxw_format* operator()(const cell_look& c) { return find(c); }

private:
    // A null return means the cell is written without a format.
    template <class Look> lxw_format* find(const Look& c)
    {
        const std::string code = number_format_code(c.format);
        if (!c.fill && !c.text_colour && code.empty())
            return nullptr;
        // A missing colour is keyed as -1, which no 32-bit colour can equal after widening, so an
        // absent fill and a present one never share an entry.
        const auto key = std::make_tuple(c.fill ? std::int64_t(*c.fill) : -1,
                                         c.text_colour ? std::int64_t(*c.text_colour) : -1, code);
        if (const auto it = formats_.find(key); it != formats_.end())
            return it->second;
        // Formats belong to the workbook and are released when it closes, so this cache must not
        // be used after the book is closed.
        lxw_format* f = workbook_add_format(book_);
        if (f) {
            if (c.fill) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, lxw_colour(*c.fill));
            }
            if (c.text_colour)
                format_set_font_color(f, lxw_colour(*c.text_colour));
            if (!code.empty())
                format_set_num_format(f, code.c_str());
        }
        // A failed allocation is cached as null too, so later cells of the same look are written
        // unformatted without another attempt.
        formats_.emplace(key, f);
        return f;
    }

    lxw_workbook* book_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, lxw_format*> formats_;
};

// Guarantees the workbook is closed on every early return out of the writing lambda.
struct closer {
    lxw_workbook* book;
    ~closer()
    {
        // Closing writes the file; after a failure the half file is removed by the caller.
        if (book) workbook_close(book);
    }
};

}  // namespace

write_result write_xlsx(const QString& path, const book_data& book)
{
    write_result result;
    result.path = path;
    if (book.sheets.empty()) {
        result.message = QStringLiteral("Cannot write %1: the workbook has no sheet.").arg(path);
        return result;
    }
    QStringList renamed;
    // The lambda writes into a temporary path and returns an error text, or an empty string on
    // success.
    const QString error = detail::replace_file(path, [&](const QString& temp) -> QString {
        lxw_workbook_options options{};
        // QFile::encodeName turns the path into the local file-system encoding the C library
        // expects.
        closer c{workbook_new_opt(QFile::encodeName(temp).constData(), &options)};
        if (!c.book) return QStringLiteral("the file cannot be created.");
        QSet<QString> taken;
        format_cache look(c.book);
        for (std::size_t s = 0; s < book.sheets.size(); ++s) {
            const sheet_data& sheet = book.sheets[s];
            const QString name = excel_sheet_name(sheet.name, int(s), taken);
            // Each renamed sheet is recorded so that the final message can list the old and new
            // names.
            if (name != sheet.name) renamed << QStringLiteral("\"%1\" as \"%2\"").arg(sheet.name, name);
            const QByteArray utf8_name = name.toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(c.book, utf8_name.constData());
            if (!ws) return QStringLiteral("the sheet \"%1\" cannot be added.").arg(name);
            // A sheet is activated only when its index equals active_sheet; with no match, the
            // library's default applies.
            if (int(s) == book.active_sheet) worksheet_activate(ws);
            // Array formulas: every cell of a block holds the same "{=...}"; the block's first
            // cell carries the formula, the others their values (after it, so that they
            // replace the writer's placeholders).
            const cell_list& cells = sheet.cells;
            // Packed cells are skipped when collecting array formulas, since only full cells carry
            // text.
            std::map<std::pair<int, int>, QString> arrays;
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (!cells.packed_cell(i))
                    if (const cell_data cell = cells.cell(i); is_array_formula_text(cell.text)) arrays[{cell.row, cell.column}] = cell.text;
            const auto same_array = [&](int row, int column, const QString& text) {
                const auto it = arrays.find({row, column});
                return it != arrays.end() && it->second == text;
            };
            std::vector<std::size_t> order;  // indices into cells
            order.reserve(cells.size());
            std::vector<std::size_t> array_members;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                bool member = false;
                // A cell is a block member when the cell above or to its left holds the identical
                // array text; in a block over B2:C3, B2 is the anchor and B3, C2 and C3 are
                // members.
                if (!arrays.empty() && !cells.packed_cell(i)) {
                    const cell_data cell = cells.cell(i);
                    member = is_array_formula_text(cell.text) &&
                             (same_array(cell.row - 1, cell.column, cell.text) || same_array(cell.row, cell.column - 1, cell.text));
                }
                (member ? array_members : order).push_back(i);
            }
            // Members go last so that their values overwrite the placeholders the anchor's array
            // formula writes across its range.
            order.insert(order.end(), array_members.begin(), array_members.end());
            for (const std::size_t at : order) {
                const auto beyond = [&](int row, int column) {
                    return QStringLiteral("a cell of sheet \"%1\" lies at row %2, column %3, beyond the sheet limits.")
                        .arg(sheet.name).arg(row).arg(column);
                };
                // Plain numbers are read straight from the list and checked against the same
                // 1-based limits as full cells.
                if (const std::optional<double> number = cells.plain_number(at)) {
                    // A number without a text of its own: no cell_data made.
                    const int row = cells.row(at), column = cells.column(at);
                    if (row < 1 || row > max_rows || column < 1 || column > max_columns) return beyond(row, column);
                    // Rows and columns are 1-based here and 0-based in the library, so row 1,
                    // column 1 is written at 0, 0.
                    const lxw_error err = worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), *number,
                                                                 look(cells.plain_look(at)));
                    if (err != LXW_NO_ERROR)
                        return QStringLiteral("the cell %1 of sheet \"%2\": %3")
                            .arg(detail::cell_name(row, column), sheet.name, QString::fromUtf8(lxw_strerror(err)));
                    continue;
                }
                const cell_data cell = cells.cell(at);
                if (cell.row < 1 || cell.row > max_rows || cell.column < 1 || cell.column > max_columns)
                    return beyond(cell.row, cell.column);
                const lxw_row_t r = lxw_row_t(cell.row - 1);
                const lxw_col_t col = lxw_col_t(cell.column - 1);
                lxw_error err = LXW_NO_ERROR;
                lxw_format* f = look(cell);
                if (is_array_formula_text(cell.text) &&
                    (same_array(cell.row - 1, cell.column, cell.text) || same_array(cell.row, cell.column - 1, cell.text))) {
                    // A member stores only its cached result: the number if there is one,
                    // otherwise the result text.
                    if (cell.value) {
                        err = worksheet_write_number(ws, r, col, *cell.value, f);
                    } else {
                        const QByteArray t = cell.result_text.toUtf8();
                        err = worksheet_write_string(ws, r, col, t.constData(), f);
                    }
                } else if (is_array_formula_text(cell.text)) {
                    // The extent is measured only along the anchor's own row and column; for B2
                    // with C2 and B3 matching, right and bottom become 3, giving B2:C3.
                    int right = cell.column, bottom = cell.row;
                    while (right < max_columns && same_array(cell.row, right + 1, cell.text)) ++right;
                    while (bottom < max_rows && same_array(bottom + 1, cell.column, cell.text)) ++bottom;
                    const QByteArray formula = cell.text.toUtf8();
                    // The cached value defaults to 0 when the anchor has no numeric value.
                    err = worksheet_write_array_formula_num(ws, r, col, lxw_row_t(bottom - 1), lxw_col_t(right - 1),
                                                            formula.constData(), f, cell.value.value_or(0));
                } else if (cell.text.size() > 1 && cell.text.startsWith(u'=')) {
                    // The calculated result goes along as the formula's cached value.
                    const QByteArray formula = cell.text.toUtf8();
                    const QByteArray result = cell.result_text.toUtf8();
                    // With a numeric value, the formula carries it as a number; otherwise it
                    // carries result_text as a string.
                    err = cell.value ? worksheet_write_formula_num(ws, r, col, formula.constData(), f, *cell.value)
                                     : worksheet_write_formula_str(ws, r, col, formula.constData(), f, result.constData());
                } else if (cell.value) {
                    err = worksheet_write_number(ws, r, col, *cell.value, f);
                } else if (!cell.text.isEmpty()) {
                    const QByteArray t = cell.text.toUtf8();
                    err = worksheet_write_string(ws, r, col, t.constData(), f);
                } else if (f) {
                    err = worksheet_write_blank(ws, r, col, f);
                }
                if (err != LXW_NO_ERROR)
                    return QStringLiteral("the cell %1 of sheet \"%2\": %3")
                        .arg(detail::cell_name(cell.row, cell.column), sheet.name, QString::fromUtf8(lxw_strerror(err)));
            }
        }
        // The book is taken from the closer before closing, so the destructor cannot close it a
        // second time and the close error can be returned.
        lxw_workbook* b = c.book;
        c.book = nullptr;
        const lxw_error err = workbook_close(b);
        if (err != LXW_NO_ERROR) return QString::fromUtf8(lxw_strerror(err));
        return {};
    });
    // Any error text from the lambda is prefixed with the target path for the caller.
    if (!error.isEmpty()) {
        result.message = QStringLiteral("Cannot write %1: %2").arg(path, error);
        return result;
    }
    result.ok = true;
    // Renamed sheets are reported in the message even though the write succeeded.
    if (!renamed.isEmpty())
        result.message = QStringLiteral("Sheet names Excel does not accept were saved as: %1.").arg(renamed.join(QStringLiteral(", ")));
    return result;
}

}  // namespace workbook
