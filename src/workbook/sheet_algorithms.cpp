// The workbook window's commands that need no window: runs and selections, copying along
// a neighbour, pasting, false colours, the data-block export and the file-neutral form.
#include "basics/number_text.h"
#include "basics/text_file.h"
#include "platform/ui_services.h"
#include "workbook/sheet_book.h"
#include "workbook/sheet_storage.h"

#include <algorithm>
#include <cmath>

namespace workbook {

// ---- Runs and selections ----

std::pair<int, int> sheet_book::run_end(int row, int column, int drow, int dcolumn) const
{
    // A cell counts as filled when it is stored and not of the empty kind. A stored empty cell,
    // for example one with only a colour, ends the run.
    auto filled = [this](int r, int c) {
        const cell* x = find(active_, r, c);
        return x && x->kind != cell_kind::empty;
    };
    // From an empty start the result is the start itself. Otherwise it walks in direction (drow,
    // dcolumn) and returns the last filled cell before a gap or the sheet edge. Example: with A3
    // to A7 filled, going down from A3 returns (7, 1).
    if (!filled(row, column))
        return {row, column};
    for (;;) {
        const int r = row + drow, c = column + dcolumn;
        if (r < 1 || r > max_rows || c < 1 || c > max_columns || !filled(r, c))
            return {row, column};
        row = r;
        column = c;
    }
}

namespace {
// A selection with the active cell kept where it is.
cell_range spanning(int r1, int c1, int r2, int c2)
{
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}
}  // namespace

void sheet_book::select_downwards()
{
    // Each selection command spans from the active cell to the end of the run that starts there.
    // An empty active cell gives a one-cell selection.
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    set_selection(spanning(r, c, run_end(r, c, 1, 0).first, c));
}

void sheet_book::select_upwards()
{
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    set_selection(spanning(run_end(r, c, -1, 0).first, c, r, c));
}

void sheet_book::select_to_the_right()
{
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    set_selection(spanning(r, c, r, run_end(r, c, 0, 1).second));
}

void sheet_book::select_to_the_left()
{
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    set_selection(spanning(r, run_end(r, c, 0, -1).second, r, c));
}

void sheet_book::select_block_down_and_right()
{
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    // The block takes its bottom from the run down the active column and its right edge from the
    // run along the active row; the cells inside the block are not checked.
    set_selection(spanning(r, c, run_end(r, c, 1, 0).first, run_end(r, c, 0, 1).second));
}

void sheet_book::select_block_up_and_left()
{
    ui::busy_cursor busy;
    const int r = active_row(), c = active_column();
    set_selection(spanning(run_end(r, c, -1, 0).first, run_end(r, c, 0, -1).second, r, c));
}

// ---- Copy and paste ----

cell_block sheet_book::copy_block(const cell_range& r) const
{
    // Copies each stored cell inside r from the active sheet, with offsets from r's top-left
    // corner. The rows of each column are sorted, so lower_bound finds the first row inside r.
    cell_block b;
    b.source = r;
    b.source_sheet = active_;
    const sheet& sh = at(active_);
    for (std::size_t k = 0; k < sh.columns.size(); ++k) {
        const int c = int(sh.column_numbers[k]);
        if (c < r.left || c > r.right)
            continue;
        const detail::column& col = sh.columns[k];
        auto it = std::lower_bound(col.rows.begin(), col.rows.end(), std::uint32_t(std::max(r.top, 1)));
        for (; it != col.rows.end() && int(*it) <= r.bottom; ++it) {
            const cell& x = col.cells[std::size_t(it - col.rows.begin())];
            copied_cell cc;
            cc.row_offset = int(*it) - r.top;
            cc.column_offset = c - r.left;
            cc.brush = x.brush;
            // A format index outside the table is copied as the default format.
            cc.format = x.format < formats_.size() ? formats_[x.format] : cell_format{};
            // Numbers are copied as values. Text and formula cells are copied as their stored
            // text, so a formula travels as its formula. Empty cells are still copied for their
            // brush and format.
            if (x.kind == cell_kind::number)
                cc.number = x.value;
            else if (x.kind != cell_kind::empty)
                cc.text = sh.strings[x.slot];
            b.cells.push_back(std::move(cc));
        }
    }
    return b;
}

QString sheet_book::copy_text(const cell_range& r) const
{
    // Produces the shown text of every cell in r, filled or not, separated by tabs, with CR LF
    // after every row including the last.
    QString out;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int c = r.left; c <= r.right; ++c) {
            if (c > r.left)
                out += QLatin1Char('\t');
            out += display_text(active_, row, c);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

void sheet_book::clear_range(const cell_range& r)
{
    sheet& sh = at(active_);
    // Positions are gathered first and cleared afterwards, so the column vectors are not being
    // walked while put changes the sheet.
    std::vector<std::pair<int, int>> doomed;
    for (std::size_t k = 0; k < sh.columns.size(); ++k) {
        const int c = int(sh.column_numbers[k]);
        if (c < r.left || c > r.right)
            continue;
        const detail::column& col = sh.columns[k];
        for (auto it = std::lower_bound(col.rows.begin(), col.rows.end(), std::uint32_t(std::max(r.top, 1)));
             it != col.rows.end() && int(*it) <= r.bottom; ++it)
            doomed.emplace_back(int(*it), c);
    }
    for (const auto& [row, c] : doomed)
        put(active_, row, c, cell{}, nullptr);
}

void sheet_book::paste_block(const cell_block& b, int row, int column)
{
    objects::workbook_update bracket(*this);
    // The target area is cut at the sheet edge, and cells whose offsets fall beyond it are skipped
    // below.
    const int bottom = std::min(max_rows, row + b.source.height() - 1);
    const int right = std::min(max_columns, column + b.source.width() - 1);
    if (row < 1 || column < 1 || row > max_rows || column > max_columns)
        return;
    // Clearing first makes cells that were empty in the source empty in the target as well.
    clear_range({row, column, bottom, right});
    for (const copied_cell& cc : b.cells) {
        const int r = row + cc.row_offset, c = column + cc.column_offset;
        if (r > max_rows || c > max_columns)
            continue;
        if (cc.number) {
            set_number(active_, r, c, *cc.number);
        } else if (is_formula_text(cc.text)) {
            // Formula text is passed to move_formula together with its source cell and its target
            // cell.
            set_text(active_, r, c,
                     move_formula(cc.text, b.source.top + cc.row_offset,
                                          b.source.left + cc.column_offset, r, c));
        } else if (!cc.text.isEmpty()) {
            // Plain text goes through set_literal_text here, while paste_text sends its cells
            // through set_text.
            set_literal_text(active_, r, c, cc.text);
        }
        // A negative brush means none, and a default format is not applied, so the cleared target
        // keeps its defaults in both cases.
        if (cc.brush >= 0)
            set_brush(active_, r, c, cc.brush);
        if (!(cc.format == cell_format{}))
            set_format({r, c, r, c}, cc.format);
    }
}

void sheet_book::paste_text(const QString& text, int row, int column)
{
    objects::workbook_update bracket(*this);
    // Splitting on LF alone handles both LF and CR LF text, because a trailing CR is chopped from
    // each line below.
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();  // the line end of the last row
    for (int i = 0; i < rows.size() && row + i <= max_rows; ++i) {
        QString line = rows[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Rows and cells beyond the sheet's last row or column are dropped.
        for (int j = 0; j < cells.size() && column + j <= max_columns; ++j)
            set_text(active_, row + i, column + j, cells[j]);
    }
}

void sheet_book::copy_downwards_along_column_to_the_left()
{
    ui::busy_cursor busy;
    const cell_range sel = selection();
    // Takes the selection as a pattern and pastes it at each following row, down to where the run
    // in the column to its left ends. Example: selection B2 with A2 to A6 filled is pasted into
    // B3, B4, B5 and B6. Column A has no column to its left.
    if (sel.left < 2)
        return;
    const int end = run_end(sel.top, sel.left - 1, 1, 0).first;
    // The block is copied once, before any paste, so every paste starts from the original cells.
    const cell_block b = copy_block(sel);
    objects::workbook_update bracket(*this);
    for (int r = sel.top + 1; r <= end; ++r)
        paste_block(b, r, sel.left);
}

void sheet_book::copy_to_the_right_along_row_above()
{
    ui::busy_cursor busy;
    const cell_range sel = selection();
    // This mirrors the column version for the row above. Example: selection B2 with B1 to E1
    // filled is pasted into C2, D2 and E2.
    if (sel.top < 2)
        return;
    const int end = run_end(sel.top - 1, sel.left, 0, 1).second;
    const cell_block b = copy_block(sel);
    objects::workbook_update bracket(*this);
    for (int c = sel.left + 1; c <= end; ++c)
        paste_block(b, sel.top, c);
}

// ---- False colours ----

bool sheet_book::set_false_colors_in_palette(basics::colour_value a, basics::colour_value b, int last_index,
                                             int first_index, basics::colour_value c)
{
    const QString head = QStringLiteral("Error settings false colors for workbook: Palette index ");
    // Indices below 10, or from palette_size up, are refused with a message. A reversed range is
    // refused without one.
    if (first_index <= 9) {
        ui::show_message(head + QString::number(first_index) + QStringLiteral(" is too small.\n\rMust be at least ") +
                         QStringLiteral("10") + QStringLiteral("!"));
        return false;
    }
    if (last_index >= palette_size) {
        ui::show_message(head + QString::number(last_index) + QStringLiteral(" is too large.\n\rMust be smaller than ") +
                         QStringLiteral("55") + QStringLiteral("!"));
        return false;
    }
    if (last_index < first_index)
        return false;
    // The range is split at its midpoint m. Indices below m blend from a to b, the rest from b to
    // c. Example: 10 to 20 gives m = 15, so 10 to 14 run from a to b and 15 to 20 from b to c.
    const double m = (first_index + last_index) / 2.0;
    for (int i = first_index; i <= last_index; ++i)
        palette_[std::size_t(i)] = i < m ? basics::blend_colour(a, b, i, m, first_index)
                                         : basics::blend_colour(b, c, i, last_index, m);
    // These bounds are what false_color_index maps values onto.
    first_false_index_ = first_index;
    last_false_index_ = last_index;
    notify({.palette = true});
    return true;
}

void sheet_book::set_false_color_number_range(float lower, float upper)
{
    // These are the numbers that map to the first and last false-colour index.
    false_lower_ = lower;
    false_upper_ = upper;
}

int sheet_book::false_color_index(long double v) const
{
    // Values below lower get the first index and values above upper the last. In between, the
    // position is scaled and rounded. Example: range 0 to 100 with indices 10 to 20 maps v = 55 to
    // round(5.5) = 6, which is index 16. When lower equals upper, a value equal to both gets the
    // middle index, (10+20)/2 = 15.
    const long double lower = false_lower_, upper = false_upper_;
    if (v < lower)
        return first_false_index_;
    if (v > upper)
        return last_false_index_;
    if (upper > lower) {
        const long double k = std::round((v - lower) * (last_false_index_ - first_false_index_) / (upper - lower));
        return std::clamp(first_false_index_ + int(k), first_false_index_, last_false_index_);
    }
    return (first_false_index_ + last_false_index_) / 2;
}

void sheet_book::draw_cell_in_false_color(const QString& sheet, int row, int column)
{
    // Makes the named sheet active, and it stays active after the call.
    choose_sheet(sheet);
    // A stored or computed number is used first. Otherwise read_cell_number supplies it when
    // cell_contains_number reports one.
    std::optional<double> v = numeric_value(active_, row, column);
    if (!v && cell_contains_number(sheet, row, column))
        v = double(read_cell_number(sheet, row, column));
    if (!v || std::isnan(*v))
        return;  // not a number: the cell stays as it is
    set_brush(active_, row, column, false_color_index(*v));
}

void sheet_book::set_cell_palette_index(int row, int column, int index)
{
    // Out-of-range indices are ignored without notice.
    if (index < 0 || index >= palette_size)
        return;
    set_brush(active_, row, column, index);
}

void sheet_book::write_cell_number_and_draw_false_color(const QString& sheet, int row, int column,
                                                        long double value)
{
    // The write comes first so that the colour is chosen from the new value.
    write_cell_number(sheet, row, column, value);
    draw_cell_in_false_color(sheet, row, column);
}

// ---- Data-block export ----

QStringList sheet_book::export_data_block(const QString& folder, const QString& base_name)
{
    // The active cell's column holds the x values. Each column to its right whose cell in the
    // active row is filled holds y values and gets its own file. Export stops at the first empty
    // header cell.
    QStringList written;
    ui::busy_cursor busy;
    objects::workbook_update bracket(*this);
    const int r0 = active_row(), c0 = active_column();
    for (int k = 1; c0 + k <= max_columns; ++k) {
        const int yc = c0 + k;
        if (display_text(active_, r0, yc).isEmpty())
            break;
        // Example: with the active cell in column 3, column 4 is written to base_name3.csv and
        // column 5 to base_name4.csv.
        const QString name = folder + QStringLiteral("/") + base_name + QString::number(c0 + k - 1) + QStringLiteral(".csv");
        QByteArray text;
        // Rows run down from the active row until the y cell's shown text is empty. Each line is
        // the x cell's shown text, a comma and the y number, in the local 8-bit encoding with CR
        // LF.
        for (int r = r0; r <= max_rows && !display_text(active_, r, yc).isEmpty(); ++r) {
            const QString y = number_text(double(read_cell_number(at(active_).name, r, yc)));
            text += (display_text(active_, r, c0) + QStringLiteral(",") + y).toLocal8Bit();
            text += "\r\n";
        }
        // When a write fails, the message is shown and export stops. Files already written stay
        // and are returned.
        if (!basics::write_file_atomically(name, text)) {
            ui::show_message(QStringLiteral("Error: The file ") + name + QStringLiteral(" could not be written."));
            break;
        }
        written << name;
    }
    return written;
}

// ---- File-neutral form ----

book_data sheet_book::to_book_data() const
{
    // Formula results are brought up to date first, since their cached values are exported.
    ensure_calculated();
    book_data b;
    b.active_sheet = active_;
    for (int s = 0; s < sheet_count(); ++s) {
        const sheet& sh = at(s);
        sheet_data sd;
        sd.name = sh.name;
        sd.cells.reserve(sh.cell_count());
        for (std::size_t k = 0; k < sh.columns.size(); ++k) {
            const detail::column& col = sh.columns[k];
            for (std::size_t i = 0; i < col.rows.size(); ++i) {
                const cell& x = col.cells[i];
                cell_data cd;
                cd.row = int(col.rows[i]);
                cd.column = int(sh.column_numbers[k]);
                cd.brush = x.brush;
                // Fill and text colour are resolved only for indices inside the palette, and
                // format index 0 is treated as no format.
                if (x.brush >= 0 && x.brush < palette_size)
                    cd.fill = palette_[std::size_t(x.brush)];
                if (x.format > 0 && x.format < formats_.size()) {
                    cd.format = formats_[x.format];
                    if (cd.format.font_colour >= 0 && cd.format.font_colour < palette_size)
                        cd.text_colour = palette_[std::size_t(cd.format.font_colour)];
                }
                // Every number except negative zero goes into the packed form. Negative zero falls
                // through to the general path, where it gets the text 0 while its value keeps the
                // sign.
                if (x.kind == cell_kind::number && (x.value != 0 || !std::signbit(x.value))) {
                    // Its text is the value's "%.15g": kept packed, made when read.
                    sd.cells.push_number(cd.row, cd.column, x.value,
                                         sd.cells.look_id(cell_look{cd.brush, cd.format, cd.fill, cd.text_colour}),
                                         cell_list::number_form::g15);
                    continue;
                }
                switch (x.kind) {
                case cell_kind::number:
                    cd.text = g15_number_text(x.value == 0 ? 0.0 : x.value);
                    cd.value = x.value;
                    break;
                case cell_kind::text:
                    cd.text = sh.strings[x.slot];
                    break;
                case cell_kind::formula: {
                    cd.text = sh.strings[x.slot];
                    const formula_value& v = sh.results[x.slot];
                    // A formula's cached result goes into value when it is a number and into
                    // result_text otherwise.
                    if (v.kind == formula_value::is_number)
                        cd.value = v.number;
                    else
                        cd.result_text = v.text;
                    break;
                }
                case cell_kind::empty:
                    break;
                }
                sd.cells.push_back(std::move(cd));
            }
        }
        b.sheets.push_back(std::move(sd));
    }
    return b;
}

void sheet_book::apply_look(int s, int row, int column, const cell_look& l)
{
    // Indices where the source knows them, else the entries nearest to its colours.
    if (l.brush >= 0 && l.brush < palette_size)
        set_brush(s, row, column, l.brush);
    else if (l.fill)
        set_brush(s, row, column, palette_index_of(*l.fill));
    cell_format f = l.format;
    // A font colour is taken from the source's colour only when the format names no palette index.
    if (f.font_colour < 0 && l.text_colour)
        f.font_colour = std::int8_t(palette_index_of(*l.text_colour));
    if (!(f == cell_format{}))
        restyle(s, {row, column, row, column}, [&](const cell_format&) { return f; });
}

void sheet_book::from_book_data(const book_data& book)
{
    // The whole book is replaced: the sheets and the formula count are reset. Every sheet is
    // created by name before any cell is filled, so every sheet exists by the time formula text is
    // set.
    objects::workbook_update bracket(*this);
    sheets_.clear();
    formulas_->count = 0;
    formulas_->restructure();
    for (const sheet_data& sd : book.sheets)
        sheets_.push_back(std::make_unique<sheet>(sd.name));
    // A book with no sheets still gets one empty sheet, and the filling loop then has nothing to
    // do.
    if (sheets_.empty())
        sheets_.push_back(std::make_unique<sheet>(QStringLiteral("Sheet1")));
    for (std::size_t s = 0; s < book.sheets.size(); ++s) {
        const cell_list& cells = book.sheets[s].cells;
        {
            // Each column's room made at once: no growth by doubling while filling.
            std::vector<std::uint32_t> per_column;
            // Counts the cells of each column, with column c at index c-1, so each column's
            // vectors can be reserved exactly. Positions outside the sheet are not counted.
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const int c = cells.column(i);
                if (c < 1 || c > max_columns)
                    continue;
                if (std::size_t(c) > per_column.size())
                    per_column.resize(std::size_t(c));
                ++per_column[std::size_t(c) - 1];
            }
            sheet& sh = at(int(s));
            for (std::size_t c = 0; c < per_column.size(); ++c)
                if (per_column[c] > 0) {
                    detail::column& col = sh.column_for(int(c) + 1);
                    col.rows.reserve(per_column[c]);
                    col.cells.reserve(per_column[c]);
                }
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Packed numbers are read directly. A packed number that is not finite falls through
            // to the general path.
            if (const std::optional<double> v = cells.plain_number(i); v && std::isfinite(*v)) {
                // A number without a text of its own: no cell_data made.
                const int row = cells.row(i), column = cells.column(i);
                if (row < 1 || row > max_rows || column < 1 || column > max_columns)
                    continue;
                set_number(int(s), row, column, *v);
                const cell_look& l = cells.plain_look(i);
                if (!(l == cell_look{}))
                    apply_look(int(s), row, column, l);
                continue;
            }
            const cell_data cd = cells.cell(i);
            if (cd.row < 1 || cd.row > max_rows || cd.column < 1 || cd.column > max_columns)
                continue;
            // Formula text takes precedence over a value, a finite value makes a number, and
            // anything else is set as text. The look is applied in every case.
            if (is_formula_text(cd.text))
                set_text(int(s), cd.row, cd.column, cd.text);
            else if (cd.value && std::isfinite(*cd.value))
                set_number(int(s), cd.row, cd.column, *cd.value);
            else
                set_text(int(s), cd.row, cd.column, cd.text);
            apply_look(int(s), cd.row, cd.column, cell_look{cd.brush, cd.format, cd.fill, cd.text_colour});
        }
        // A column made room for that got no cell is no used column.
        sheet& sh = at(int(s));
        // Walking backwards keeps the indices not yet visited valid if drop_if_empty removes an
        // entry from column_numbers.
        for (std::size_t k = sh.column_numbers.size(); k-- > 0;)
            sh.drop_if_empty(int(sh.column_numbers[k]));
    }
    // The saved active sheet is clamped to the sheets that exist.
    active_ = std::clamp(book.active_sheet, 0, sheet_count() - 1);
    sheets_changed();
}

}  // namespace workbook
