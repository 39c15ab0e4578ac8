#pragma once
// The workbook's sheets and cells, without any window: what the workbook window shows and
// edits, what objects write their reports and tables into (workbook_cells), and what
// tracto-cli converts. Rows and columns count from 1 everywhere.
//
// A cell holds the text as typed: a text that reads as a number (the user's decimal
// separator or ".") is kept as that number, a text starting with "=" is a formula
// calculated when its value is needed, anything else is kept as text. Plain numbers cost
// 20 bytes a cell and no heap object of their own.

#include "basics/byte_stream.h"
#include "basics/colours.h"
#include "objects/workbook_cells.h"
#include "workbook/book_data.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace workbook {

namespace detail {
struct cell;
struct sheet;
struct formula_cache;
}  // namespace detail

// A rectangle of cells, inclusive, from 1.
struct cell_range {
    int top = 1, left = 1, bottom = 1, right = 1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    friend bool operator==(const cell_range&, const cell_range&) = default;
};

constexpr int palette_size = 56;

// What changed, for a view that repaints by range. Inside begin/end_update the notices
// are merged and delivered once when the last bracket closes.
struct change_notice {
    bool sheets = false;     // sheets were added, removed, renamed or the active one changed
    bool palette = false;    // palette colours changed: repaint every coloured cell
    bool selection = false;  // active cell or selection rectangle of the active sheet
    int sheet = -1;          // index of the sheet whose cells changed, -1 for none
    std::optional<cell_range> cells = std::nullopt;  // the cells that changed on that sheet
    bool everything = false;  // a change too wide to describe: redraw all
};

enum class cell_kind : std::uint8_t { empty, number, text, formula };

// A formula's calculated result.
struct formula_value {
    enum kind_t : std::uint8_t { is_number, is_text, is_error, is_boolean } kind = is_number;
    double number = 0;  // also a logical value's 1 or 0
    QString text;  // the text result, the error's name ("#DIV/0!"), or "TRUE" / "FALSE"
};

// One cell copied by the model's copy form.
struct copied_cell {
    int row_offset = 0, column_offset = 0;
    QString text;  // as typed; empty for a number
    std::optional<double> number;
    int brush = -1;
    cell_format format;
};

// A block of cells as copied from a sheet: its origin and the non-empty cells.
struct cell_block {
    cell_range source;
    int source_sheet = 0;
    std::vector<copied_cell> cells;
};

// Writers and readers of the grid's "Excel format" (xlsx); installed at start by the
// file formats, so that the model does not depend on them.
using book_writer = std::function<bool(const QString& path, const book_data& book)>;
// Fills book from the file; false (error text set) when the file cannot be read.
using book_reader = std::function<bool(const QString& path, book_data& book, QString& error)>;
void install_excel_format(book_writer writer, book_reader reader);
const book_writer& excel_writer();
const book_reader& excel_reader();

class sheet_book : public objects::workbook_cells {
public:
    sheet_book();
    ~sheet_book() override;
    sheet_book(const sheet_book&) = delete;
    sheet_book& operator=(const sheet_book&) = delete;

    // ---- Environment ----
    // The decimal separator of numbers written and shown; QLocale::system()'s by default.
    void set_decimal_point(const QString& point);
    const QString& decimal_point() const { return decimal_point_; }
    // The clipboard as text (tab-separated cells, one row a line), read by paste_to_cell.
    void set_clipboard_source(std::function<QString()> source) { clipboard_source_ = std::move(source); }
    // Whether the historic workbook component exists (it decides old configuration sections).
    void set_historic_component(bool present) { historic_component_ = present; }
    bool historic_component() const { return historic_component_; }
    // Called with every change (merged inside an update bracket).
    void set_change_listener(std::function<void(const change_notice&)> listener) { listener_ = std::move(listener); }
    // The window's show, called by show().
    void set_show_handler(std::function<void()> handler) { show_handler_ = std::move(handler); }

    // ---- Sheets ----
    int sheet_count() const { return int(sheets_.size()); }
    QString sheet_name(int index) const;
    int active_sheet() const { return active_; }
    void set_active_sheet(int index);
    // Appends a sheet named "Sheet<n>" with the first free n; returns its index.
    int append_sheet();
    void rename_sheet(int index, const QString& name);
    // Removes a sheet; the last remaining one cannot be removed (false).
    bool remove_sheet(int index);
    // "Delete last worksheet": make the second sheet active, then remove the last one.
    void delete_last_sheet();
    void clear_workbook();

    // ---- Cells of any sheet (no sheet choice) ----
    cell_kind kind(int sheet, int row, int column) const;
    // The text as typed (the cell editor's text): a number with 15 significant figures and
    // the user's decimal separator, "=" + formula for a formula.
    QString typed_text(int sheet, int row, int column) const;
    // What the cell shows: numbers with the decimal separator, a formula's result.
    QString display_text(int sheet, int row, int column) const;
    // A number's value, a formula's numeric result; nullopt otherwise.
    std::optional<double> numeric_value(int sheet, int row, int column) const;
    // Sets the cell as if typed; an empty text empties it (its brush stays).
    void set_text(int sheet, int row, int column, const QString& text);
    void set_number(int sheet, int row, int column, double value);
    // Keeps the text as text, even when it reads as a number.
    void set_literal_text(int sheet, int row, int column, const QString& text);
    void clear_cell(int sheet, int row, int column);
    // Palette index of the cell's brush, -1 for none.
    int brush(int sheet, int row, int column) const;
    void set_brush(int sheet, int row, int column, int palette_index);
    cell_format format(int sheet, int row, int column) const;
    // Formats the cells of a range of the active sheet. Empty cells get the format too
    // when the range has at most format_fill_limit cells (a whole column does not fill
    // the sheet with empty cells).
    void set_format(const cell_range& r, const cell_format& f);
    static constexpr long long format_fill_limit = 65536;
    // Sets how numbers of the range show and keeps each cell's text colour.
    void set_number_format(const cell_range& r, cell_format::style_t style, int decimals);
    // Last used row and column of a sheet (0, 0 when it is empty); cells with only a
    // brush or a format count.
    int last_row(int sheet) const;
    int last_column(int sheet) const;
    std::size_t cell_count(int sheet) const;
    // Visits the cells of a sheet (those with text or brush) column by column.
    void for_each_cell(int sheet, const std::function<void(int row, int column)>& visit) const;
    // Recalculates every formula now (normally done when a value is read).
    void recalculate();
    // A formula that depends on itself ("Sheet1!B3"), empty when there is none.
    QString circular_reference() const;

    // ---- Active cell and selection of the active sheet ----
    void set_active_cell(int row, int column);  // the selection becomes that cell
    void set_selection(const cell_range& r);    // keeps the active cell when inside
    cell_range selection() const;
    // The cell's text as typed at the active cell (the cell editor's text).
    QString active_cell_text() const;

    // ---- Palette ----
    basics::colour_value palette_colour(int index) const;
    void set_palette_colour(int index, basics::colour_value c);

    // ---- Workbook window algorithms ----
    // The last cell of the run from (row, column) in direction (drow, dcolumn); the start
    // itself when it is empty.
    std::pair<int, int> run_end(int row, int column, int drow, int dcolumn) const;
    void select_downwards();
    void select_upwards();
    void select_to_the_right();
    void select_to_the_left();
    void select_block_down_and_right();
    void select_block_up_and_left();
    // Copy form of the selection / of any range of the active sheet.
    cell_block copy_block(const cell_range& r) const;
    // Tab-separated display texts, rows ending with CR LF (for the clipboard).
    QString copy_text(const cell_range& r) const;
    // Pastes at (row, column) of the active sheet; formulas move their relative references.
    void paste_block(const cell_block& b, int row, int column);
    // Pastes tab-separated text (rows by LF or CR LF) at (row, column) of the active sheet.
    void paste_text(const QString& text, int row, int column);
    void copy_downwards_along_column_to_the_left();
    void copy_to_the_right_along_row_above();

    // False colours.
    bool set_false_colors_in_palette(basics::colour_value a, basics::colour_value b, int last_index,
                                     int first_index, basics::colour_value c);
    void set_false_color_number_range(float lower, float upper);
    void draw_cell_in_false_color(const QString& sheet, int row, int column);
    void set_cell_palette_index(int row, int column, int index);
    void write_cell_number_and_draw_false_color(const QString& sheet, int row, int column, long double value);
    int first_false_color_index() const { return first_false_index_; }
    int last_false_color_index() const { return last_false_index_; }
    // The palette index a value gets, by the false-colour ranges.
    int false_color_index(long double v) const;

    // "Save data block as individual spectra (vertical)" after its two questions: one
    // file per y column, folder + "/" + base + column number + ".csv". Returns the files
    // written; a file that cannot be written ends the export with a message.
    QStringList export_data_block(const QString& folder, const QString& base_name);

    // ---- Conversion ----
    book_data to_book_data() const;
    // Replaces the content; a cell with a value is that number (a formula when its text
    // starts with "="), one without a value is taken as typed.
    void from_book_data(const book_data& book);

    // ---- Binary dump ----
    // The grid's own stream form (without the generation head).
    QByteArray stream_form() const;
    // Replaces the content from a stream form; false with error set (content kept) when
    // the bytes are damaged.
    bool load_stream_form(const QByteArray& bytes, QString& error);
    // "Binary dump" files: current_generation, then the stream form.
    bool save_binary_dump(const QString& path);
    // Shows a message and keeps the content when the file cannot be read.
    bool load_binary_dump(const QString& path);

    // ---- Configuration section ----
    void store_config(basics::byte_writer& w);
    void load_config(basics::byte_reader& r);

    // ---- workbook_cells ----
    bool select_sheet(const QString& name) override;
    void create_sheet(const QString& name) override;
    QString active_sheet_name() const override;
    void line(const QString& text) override;
    void show() override;
    void write_cell_text(const QString& sheet, int row, int column, const QString& text) override;
    void write_cell_number(const QString& sheet, int row, int column, long double value) override;
    void write_cell_formula(const QString& sheet, int row, int column, const QString& formula) override;
    QString read_cell_text(const QString& sheet, int row, int column) override;
    long double read_cell_number(const QString& sheet, int row, int column) override;
    bool cell_contains_number(const QString& sheet, int row, int column) override;
    void paste_to_cell(const QString& sheet) override;
    void clear_sheet() override;
    void clear_sheet_starting_at_line(int row) override;
    int active_row() const override;
    int active_column() const override;
    int selection_width() const override;
    int selection_height() const override;
    void begin_update() override;
    void end_update() override;
    int update_depth() const { return update_depth_; }

    // Number text in the user's form, 15 significant figures.
    QString number_text(double v) const;
    // Number text by a cell format.
    QString number_text(double v, const cell_format& f) const;
    // The palette entry showing a colour: the first one equal to it, else the nearest.
    int palette_index_of(basics::colour_value c) const;

private:
    using cell = detail::cell;
    using sheet = detail::sheet;
    using formula_cache = detail::formula_cache;

    sheet& at(int index);
    const sheet& at(int index) const;
    void choose_sheet(const QString& name);
    void put(int s, int row, int column, const cell& c, const QString* text);
    const cell* find(int s, int row, int column) const;
    void ensure_calculated() const;
    void notify(change_notice n);
    void cells_changed(int s, const cell_range& r);
    void selection_changed();
    void sheets_changed();
    void store_config_file(basics::byte_writer& w);

    void clear_range(const cell_range& r);
    void apply_look(int s, int row, int column, const cell_look& l);
    void load_checked_stream(basics::byte_reader& r);

    std::vector<std::unique_ptr<sheet>> sheets_;
    int active_ = 0;
    std::uint16_t format_id(const cell_format& f);
    void restyle(int s, const cell_range& r, const std::function<cell_format(const cell_format&)>& change);
    cell styled(int s, int row, int column) const;

    std::array<basics::colour_value, palette_size> palette_{};
    std::vector<cell_format> formats_{cell_format{}};  // by id; 0 is the default
    int first_false_index_ = 10, last_false_index_ = 50;
    float false_lower_ = 0, false_upper_ = 1;
    QString decimal_point_;
    bool historic_component_ = false;
    std::function<QString()> clipboard_source_;
    std::function<void(const change_notice&)> listener_;
    std::function<void()> show_handler_;
    int update_depth_ = 0;
    std::optional<change_notice> pending_;
    mutable std::unique_ptr<formula_cache> formulas_;
};

// The formula text (with "=") as it reads when moved from one cell to another: relative
// A1 references follow the move; one moved off the sheet becomes #REF!.
QString move_formula(const QString& formula, int from_row, int from_column, int to_row, int to_column);

// The standard 56 palette colours before the false colours are set.
std::array<basics::colour_value, palette_size> standard_palette();

}  // namespace workbook
