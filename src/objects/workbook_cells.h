#pragma once
// The workbook as objects reach it: reports, and the data tables they write and read
// back. The workbook installs its implementation when it is created; until then there
// is none, and a report says so. Rows and columns count from 1.

#include <QString>

namespace objects {

class workbook_cells {
public:
    virtual ~workbook_cells() = default;

    // Makes every sheet whose name equals name ignoring case active in turn; false when
    // none matched.
    virtual bool select_sheet(const QString& name) = 0;
    // Appends a sheet with that name; the active sheet stays.
    virtual void create_sheet(const QString& name) = 0;
    virtual QString active_sheet_name() const = 0;
    // Writes the text into column 1 of the active sheet, at the first row whose cell
    // there is empty.
    virtual void line(const QString& text) = 0;
    // Shows the workbook window.
    virtual void show() = 0;

    // Cell operations address a sheet by name: when it differs from the active sheet's
    // name (exactly) the sheet is selected first; a name no sheet has leaves the active
    // sheet as it is.
    virtual void write_cell_text(const QString& sheet, int row, int column, const QString& text) = 0;
    // 15 significant figures, the user's decimal separator.
    virtual void write_cell_number(const QString& sheet, int row, int column, long double value) = 0;
    // The cell's text becomes "=" + formula.
    virtual void write_cell_formula(const QString& sheet, int row, int column, const QString& formula) = 0;
    // The displayed text; empty for an empty cell.
    virtual QString read_cell_text(const QString& sheet, int row, int column) = 0;
    // The value as a number (a formula's calculated value); 0 when it is not one.
    virtual long double read_cell_number(const QString& sheet, int row, int column) = 0;
    virtual bool cell_contains_number(const QString& sheet, int row, int column) = 0;
    // Pastes the clipboard at the active cell when the sheet can be selected.
    virtual void paste_to_cell(const QString& sheet) = 0;

    virtual void clear_sheet() = 0;
    virtual void clear_sheet_starting_at_line(int row) = 0;
    // The active cell and the selection rectangle of the active sheet.
    virtual int active_row() const = 0;
    virtual int active_column() const = 0;
    virtual int selection_width() const = 0;
    virtual int selection_height() const = 0;
    // Brackets around bulk writes, so the window does not repaint per cell. Nested
    // brackets count.
    virtual void begin_update() = 0;
    virtual void end_update() = 0;
};

// Holds the workbook in its update state for a scope.
class workbook_update {
public:
    explicit workbook_update(workbook_cells& w) : w_(w) { w_.begin_update(); }
    ~workbook_update() { w_.end_update(); }
    workbook_update(const workbook_update&) = delete;
    workbook_update& operator=(const workbook_update&) = delete;

private:
    workbook_cells& w_;
};

// The one workbook; null until one is installed.
workbook_cells* workbook();
// Installs w (the caller keeps ownership; null removes it) and returns the previous one.
workbook_cells* install_workbook(workbook_cells* w);

}  // namespace objects
