#pragma once
// How a sheet keeps its cells: per used column, the used rows in ascending order beside
// 16-byte cells. A column filled from row 1 finds a row by its index at once; others by
// binary search. Texts and formulas live in a slot table of the sheet, so a number costs
// no heap object of its own.

#include "workbook/sheet_book.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace workbook::detail {

struct cell {
    double value = 0;         // a number's value
    std::uint32_t slot = 0;   // text or formula: index into the sheet's strings
    cell_kind kind = cell_kind::empty;
    std::int8_t brush = -1;   // palette index, -1 for none
    std::uint16_t format = 0; // index into the book's formats, 0 for the default
    bool styled() const { return brush >= 0 || format != 0; }
};
static_assert(sizeof(cell) == 16);

struct column {
    std::vector<std::uint32_t> rows;
    std::vector<cell> cells;

    // Index of row, or -1.
    std::ptrdiff_t index_of(int row) const
    {
        const std::size_t k = std::size_t(row) - 1;
        if (k < rows.size() && rows[k] == std::uint32_t(row))
            return std::ptrdiff_t(k);
        const auto it = std::lower_bound(rows.begin(), rows.end(), std::uint32_t(row));
        return it != rows.end() && *it == std::uint32_t(row) ? it - rows.begin() : -1;
    }
};

struct sheet {
    explicit sheet(QString n) : name(std::move(n)) {}

    QString name;
    std::vector<std::uint32_t> column_numbers;  // ascending
    std::vector<column> columns;
    std::vector<QString> strings;          // by slot
    std::vector<formula_value> results;    // by slot, for formulas
    std::vector<std::uint32_t> free_slots;
    int formulas = 0;
    int active_row = 1, active_col = 1;
    cell_range selection;

    const column* find_column(int c) const
    {
        const std::size_t k = std::size_t(c) - 1;
        if (k < column_numbers.size() && column_numbers[k] == std::uint32_t(c))
            return &columns[k];
        const auto it = std::lower_bound(column_numbers.begin(), column_numbers.end(), std::uint32_t(c));
        return it != column_numbers.end() && *it == std::uint32_t(c) ? &columns[std::size_t(it - column_numbers.begin())]
                                                                     : nullptr;
    }
    column& column_for(int c)
    {
        const auto it = std::lower_bound(column_numbers.begin(), column_numbers.end(), std::uint32_t(c));
        const std::size_t k = std::size_t(it - column_numbers.begin());
        if (it == column_numbers.end() || *it != std::uint32_t(c)) {
            column_numbers.insert(it, std::uint32_t(c));
            columns.insert(columns.begin() + std::ptrdiff_t(k), column{});
        }
        return columns[k];
    }

    const cell* find(int row_, int c) const
    {
        const column* col = find_column(c);
        if (!col)
            return nullptr;
        const std::ptrdiff_t i = col->index_of(row_);
        return i < 0 ? nullptr : &col->cells[std::size_t(i)];
    }

    std::uint32_t new_slot(const QString& text)
    {
        if (!free_slots.empty()) {
            const std::uint32_t s = free_slots.back();
            free_slots.pop_back();
            strings[s] = text;
            return s;
        }
        strings.push_back(text);
        results.emplace_back();
        return std::uint32_t(strings.size() - 1);
    }
    void release(const cell& c)
    {
        if (c.kind == cell_kind::text || c.kind == cell_kind::formula) {
            strings[c.slot].clear();
            strings[c.slot].squeeze();
            results[c.slot] = formula_value{};
            free_slots.push_back(c.slot);
            if (c.kind == cell_kind::formula)
                --formulas;
        }
    }

    // Stores c (with text for text and formula cells); an empty cell without brush
    // is removed.
    void put(int row_, int c, cell v, const QString* text)
    {
        const bool remove = v.kind == cell_kind::empty && !v.styled();
        if (remove && !find_column(c))
            return;
        column& col = column_for(c);
        auto it = std::lower_bound(col.rows.begin(), col.rows.end(), std::uint32_t(row_));
        const std::size_t k = std::size_t(it - col.rows.begin());
        const bool exists = it != col.rows.end() && *it == std::uint32_t(row_);
        if (exists)
            release(col.cells[k]);
        if (v.kind == cell_kind::text || v.kind == cell_kind::formula) {
            v.slot = new_slot(*text);
            if (v.kind == cell_kind::formula)
                ++formulas;
        }
        if (remove) {
            if (exists) {
                col.rows.erase(it);
                col.cells.erase(col.cells.begin() + std::ptrdiff_t(k));
                drop_if_empty(c);
            }
            return;
        }
        if (exists) {
            col.cells[k] = v;
        } else {
            col.rows.insert(it, std::uint32_t(row_));
            col.cells.insert(col.cells.begin() + std::ptrdiff_t(k), v);
        }
    }

    // True when brush or format changed.
    bool set_style(int row_, int c, std::int8_t b, std::uint16_t f)
    {
        const cell* old = find(row_, c);
        if (old ? old->brush == b && old->format == f : b < 0 && f == 0)
            return false;
        if (old && old->kind != cell_kind::empty) {
            // Same content: change the style in place.
            cell* x = const_cast<cell*>(old);
            x->brush = b;
            x->format = f;
            return true;
        }
        cell v;
        v.brush = b;
        v.format = f;
        put(row_, c, v, nullptr);
        return true;
    }

    void drop_if_empty(int c)
    {
        const auto it = std::lower_bound(column_numbers.begin(), column_numbers.end(), std::uint32_t(c));
        if (it == column_numbers.end() || *it != std::uint32_t(c))
            return;
        const std::size_t k = std::size_t(it - column_numbers.begin());
        if (!columns[k].rows.empty())
            return;
        column_numbers.erase(it);
        columns.erase(columns.begin() + std::ptrdiff_t(k));
    }

    int last_row() const
    {
        std::uint32_t r = 0;
        for (const column& c : columns)
            if (!c.rows.empty())
                r = std::max(r, c.rows.back());
        return int(r);
    }
    int last_column() const { return column_numbers.empty() ? 0 : int(column_numbers.back()); }
    std::size_t cell_count() const
    {
        std::size_t n = 0;
        for (const column& c : columns)
            n += c.rows.size();
        return n;
    }

    void for_each(const std::function<void(int, int)>& visit) const
    {
        for (std::size_t k = 0; k < columns.size(); ++k)
            for (std::uint32_t r : columns[k].rows)
                visit(int(r), int(column_numbers[k]));
    }

    // Removes every cell from row r down.
    void clear_from_row(int r)
    {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            column& col = columns[k];
            const auto it = std::lower_bound(col.rows.begin(), col.rows.end(), std::uint32_t(r));
            const std::size_t from = std::size_t(it - col.rows.begin());
            for (std::size_t i = from; i < col.cells.size(); ++i)
                release(col.cells[i]);
            col.rows.resize(from);
            col.cells.resize(from);
        }
        for (std::size_t k = columns.size(); k-- > 0;)
            if (columns[k].rows.empty()) {
                column_numbers.erase(column_numbers.begin() + std::ptrdiff_t(k));
                columns.erase(columns.begin() + std::ptrdiff_t(k));
            }
        if (cell_count() == 0) {
            strings.clear();
            results.clear();
            free_slots.clear();
        }
    }

    // The first row from 1 down whose cell in column c is empty by the given test.
    int first_empty_in_column(int c, const std::function<bool(int)>& empty_text) const
    {
        const column* col = find_column(c);
        if (!col)
            return 1;
        int expected = 1;
        for (std::size_t i = 0; i < col->rows.size(); ++i, ++expected) {
            if (col->rows[i] != std::uint32_t(expected))
                return expected;
            const cell& x = col->cells[i];
            if (x.kind == cell_kind::empty || (x.kind == cell_kind::formula && empty_text(expected)))
                return expected;
        }
        return expected;
    }
};

struct formula_engine;

// The formula engine's copy of the book. Single cell changes are queued and handed to it
// before the next calculation, which then recalculates only what depends on them; a
// change of the sheets (or too many queued changes) rebuilds the copy.
struct formula_cache {
    formula_cache();
    ~formula_cache();

    bool dirty = true;
    int count = 0;  // formula cells in the whole book
    bool rebuild = true;
    std::vector<std::array<int, 3>> pending;  // sheet, row, column
    std::unique_ptr<formula_engine> engine;
    // A formula on a circular reference after the last calculation: sheet, row, column.
    std::optional<std::array<int, 3>> circular;

    void changed(int s, int row, int column)
    {
        dirty = true;
        if (!engine || rebuild)
            return;
        if (pending.size() >= 100000) {
            rebuild = true;
            pending.clear();
            return;
        }
        pending.push_back({s, row, column});
    }
    // Frees the engine's copy (no formulas left).
    void drop_engine();
    void restructure()
    {
        dirty = true;
        rebuild = true;
        pending.clear();
    }
};

// Brings the engine's copy up to date, calculates, and stores every formula's result in
// its sheet's result slot.
void calculate_formulas(const std::vector<std::unique_ptr<sheet>>& sheets, formula_cache& cache);

}  // namespace workbook::detail
