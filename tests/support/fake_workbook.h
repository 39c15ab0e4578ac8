/*
 * Implements workbook_cells over in-memory maps, so tests can drive code that writes and reads
 * spreadsheets and then inspect the sheets, selection, clipboard and counters through public
 * fields. Each sheet maps (row, column) to text and holds only non-empty texts, because writing an
 * empty text erases the cell. Reads and writes that take a sheet name first make that sheet active
 * if it exists; otherwise they act on the current active sheet. paste_to_cell instead does nothing
 * for an unknown sheet.
 */
#pragma once
// An in-memory workbook for tests of the objects that write and read it: sheets of
// cell texts, an active cell and a selection. Numbers are written with "." and read
// with text_to_real; formulas are kept as text and read as 0.

#include "basics/number_text.h"
#include "objects/workbook_cells.h"

#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace test_support {

class memory_workbook : public objects::workbook_cells {
public:
    struct sheet {
        QString name;
        std::map<std::pair<int, int>, QString> cells;
    };
    std::vector<sheet> sheets{{"Sheet1", {}}};
    int active = 0;
    int row = 1, column = 1, width = 1, height = 1;
    int updates = 0, shown = 0;
    QString clipboard;  // tab-separated rows, pasted by paste_to_cell

    bool select_sheet(const QString& name) override
    {
        // Matching ignores case and every sheet is checked, so with duplicate names the last match
        // becomes active; an unknown name leaves active unchanged.
        bool found = false;
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                active = int(i);
                found = true;
            }
        return found;
    }
    // The new sheet is not made active, and duplicate names are accepted.
    void create_sheet(const QString& name) override { sheets.push_back({name, {}}); }
    QString active_sheet_name() const override { return sheets[active].name; }
    void line(const QString& text) override
    {
        // Fills the first empty row of column 1 counting from row 1, so with rows 1 and 3 used the
        // text lands in row 2.
        int r = 1;
        while (!cell(active, r, 1).isEmpty())
            ++r;
        put(active, r, 1, text);
    }
    void show() override { ++shown; }

    void write_cell_text(const QString& s, int r, int c, const QString& text) override { put(choose(s), r, c, text); }
    void write_cell_number(const QString& s, int r, int c, long double value) override
    {
        // Uses 15 significant digits in 'g' form: 0.1 becomes "0.1" and 1e20 becomes "1e+20".
        put(choose(s), r, c, QString::number(double(value), 'g', 15));
    }
    void write_cell_formula(const QString& s, int r, int c, const QString& formula) override
    {
        put(choose(s), r, c, "=" + formula);
    }
    QString read_cell_text(const QString& s, int r, int c) override { return cell(choose(s), r, c); }
    long double read_cell_number(const QString& s, int r, int c) override
    {
        int status = 0;
        const long double v = basics::text_to_real(cell(choose(s), r, c).trimmed(), status);
        // Text that text_to_real rejects, such as a stored formula, reads as 0.
        return status == 0 ? v : 0;
    }
    bool cell_contains_number(const QString& s, int r, int c) override
    {
        int status = 0;
        // Unlike read_cell_number, the text is not trimmed first.
        basics::text_to_real(cell(choose(s), r, c), status);
        return status == 0;
    }
    void paste_to_cell(const QString& s) override
    {
        if (!select_sheet(s))
            return;
        // Rows split on newlines and columns on tabs are written from the active cell; an empty
        // piece, including the one after a trailing newline, erases the cell it lands on.
        const QStringList rows = clipboard.split('\n');
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList cols = rows[i].split('\t');
            for (int j = 0; j < cols.size(); ++j)
                put(active, row + i, column + j, cols[j]);
        }
    }
    void clear_sheet() override { sheets[active].cells.clear(); }
    // Erases every column of row r and all rows below it.
    void clear_sheet_starting_at_line(int r) override
    {
        auto& cells = sheets[active].cells;
        for (auto it = cells.begin(); it != cells.end();)
            it = it->first.first >= r ? cells.erase(it) : std::next(it);
    }
    int active_row() const override { return row; }
    int active_column() const override { return column; }
    int selection_width() const override { return width; }
    int selection_height() const override { return height; }
    // Counts nesting, so balanced begin/end calls leave updates at 0.
    void begin_update() override { ++updates; }
    void end_update() override { --updates; }

    // Test helpers: the texts of the active sheet.
    QString cell(int r, int c) const { return cell(active, r, c); }
    void set(int r, int c, const QString& text) { put(active, r, c, text); }
    // The texts of column 1 of a sheet from row 1 to its last used row.
    QStringList lines(const QString& name) const
    {
        // Matches the name exactly, unlike select_sheet, and returns an empty list for an unknown
        // sheet; gaps in column 1 come back as empty strings.
        for (const sheet& s : sheets)
            if (s.name == name) {
                int last = 0;
                for (const auto& [at, text] : s.cells)
                    if (at.second == 1 && !text.isEmpty())
                        last = std::max(last, at.first);
                QStringList out;
                for (int r = 1; r <= last; ++r) {
                    auto it = s.cells.find({r, 1});
                    out << (it == s.cells.end() ? QString() : it->second);
                }
                return out;
            }
        return {};
    }

private:
    // The exact comparison avoids a search when the name already matches; an unknown name leaves
    // active as it was, so the call goes to that sheet.
    int choose(const QString& name)
    {
        if (name != sheets[active].name)
            select_sheet(name);
        return active;
    }
    QString cell(int s, int r, int c) const
    {
        auto it = sheets[s].cells.find({r, c});
        return it == sheets[s].cells.end() ? QString() : it->second;
    }
    void put(int s, int r, int c, const QString& text)
    {
        if (text.isEmpty())
            sheets[s].cells.erase({r, c});
        else
            sheets[s].cells[{r, c}] = text;
    }
};

}  // namespace test_support
