#pragma once
// A workbook's content as files carry it, between the sheet model and the file
// readers and writers: sheets of cells, each with the text as typed and, for a number
// or a formula, its value, and how the cell looks.

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <numeric>
#include <optional>
#include <vector>

namespace workbook {

// The largest sheet, as office files allow it.
inline constexpr int max_rows = 1048576;
inline constexpr int max_columns = 16384;

// How a cell shows a number, set by the format-cells dialog.
struct cell_format {
    enum style_t : std::uint8_t { general, fixed, scientific, percent } style = general;
    std::uint8_t decimals = 2;     // for fixed, scientific and percent; at most 15
    std::int8_t font_colour = -1;  // palette index of the text colour, -1 for automatic
    friend bool operator==(const cell_format&, const cell_format&) = default;
};

struct cell_data {
    int row = 1, column = 1;  // from 1
    QString text;             // as typed; a formula starts with "="
    std::optional<double> value;  // a number's value, a formula's calculated value
    QString result_text;      // a formula's text result or error name ("#DIV/0!"), "TRUE" / "FALSE"
    int brush = -1;           // palette index (0-55) of the cell's brush, -1 for none
    cell_format format;       // its font_colour a palette index like brush
    // The colours as files carry them (0x00BBGGRR): writers use these; a reader sets them
    // alone, and the grid takes the palette entry nearest to each.
    std::optional<std::uint32_t> fill, text_colour;
};

// A formula as typed: "=" and something after it. An array formula reads "{=...}" like
// the office programs show it; every cell of its block holds the same text.
inline bool is_array_formula_text(const QString& t)
{
    return t.size() > 3 && t.startsWith(QLatin1String("{=")) && t.endsWith(QLatin1Char('}'));
}
inline bool is_formula_text(const QString& t)
{
    return (t.size() > 1 && t.startsWith(QLatin1Char('='))) || is_array_formula_text(t);
}

// How a cell looks, apart from its content.
struct cell_look {
    int brush = -1;
    cell_format format;
    std::optional<std::uint32_t> fill, text_colour;
    friend bool operator==(const cell_look&, const cell_look&) = default;
};

// The shortest text that reads back as the same double ("0.1", "1e+20"): the text a number
// read from a file gets.
inline qsizetype shortest_number_chars(double value, char (&buffer)[40])
{
    return qsizetype(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}
inline QString shortest_number_text(double value)
{
    char buffer[40];
    return QString::fromLatin1(buffer, shortest_number_chars(value, buffer));
}
// A number with 15 significant figures ("%.15g"), the text the sheet model gives its numbers.
inline qsizetype g15_number_chars(double value, char (&buffer)[40])
{
    return qsizetype(std::snprintf(buffer, sizeof buffer, "%.15g", value));
}
inline QString g15_number_text(double value)
{
    char buffer[40];
    return QString::fromLatin1(buffer, g15_number_chars(value, buffer));
}

// A sheet's cells, kept packed: 16 bytes for a cell whose text follows from its number (or
// that has no text), its looks an index into a table of the distinct ones, its row one
// entry per run of cells on one row. Any other cell is kept whole beside. The order is the
// order of insertion until sort_by_place.
class cell_list {
public:
    // The text of a number cell without a text of its own.
    enum class number_form : std::uint8_t { shortest, g15 };

    cell_list() = default;
    cell_list(std::initializer_list<cell_data> cells) { *this = cells; }
    cell_list& operator=(std::initializer_list<cell_data> cells)
    {
        clear();
        reserve(cells.size());
        for (const cell_data& c : cells) push_back(c);
        return *this;
    }

    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    void clear()
    {
        cells_ = {};
        view_ = {};
        runs_ = {};
        looks_.assign(1, cell_look{});
        wholes_ = {};
        last_look_ = 0;
    }
    void reserve(std::size_t n) { cells_.reserve(n); }

    void push_back(const cell_data& c) { append(c.row, pack(c)); }
    // A number whose text is its form's text of the value; look from look_id.
    void push_number(int row, int column, double value, std::uint32_t look = 0, number_form form = number_form::shortest)
    {
        append(row, packed{value, column, look | has_value | (form == number_form::g15 ? g15_form : 0u)});
    }
    // The index of a look in this list's table (0 is the plain look).
    std::uint32_t look_id(const cell_look& l)
    {
        if (looks_[last_look_] == l) return last_look_;
        // Few looks are usual; beyond that a repeated one costs a table entry, not a search.
        const std::size_t from = looks_.size() > 64 ? looks_.size() - 64 : 0;
        for (std::size_t i = looks_.size(); i-- > from;)
            if (looks_[i] == l) return last_look_ = std::uint32_t(i);
        if (looks_.size() > index_mask) throw std::bad_alloc();
        looks_.push_back(l);
        return last_look_ = std::uint32_t(looks_.size() - 1);
    }

    // Cell i, made from its packed form (no whole copy of the list made).
    cell_data cell(std::size_t i) const { return at(i, run_of(i)); }
    // Replaces cell i with c at the same place.
    void set(std::size_t i, const cell_data& c)
    {
        cells_[i] = pack(c);
        view_.clear();
    }
    int row(std::size_t i) const { return runs_[run_of(i)].row; }
    int column(std::size_t i) const { return cells_[i].column; }
    // A cell with a number and no text of its own: value, else nothing.
    std::optional<double> plain_number(std::size_t i) const
    {
        const packed& p = cells_[i];
        if ((p.meta & (has_value | whole)) == has_value) return p.value;
        return std::nullopt;
    }
    // A cell whose text is its number's (or empty), kept packed.
    bool packed_cell(std::size_t i) const { return !(cells_[i].meta & whole); }
    // The look of a cell without a text of its own (plain_number); the plain look otherwise.
    const cell_look& plain_look(std::size_t i) const
    {
        const packed& p = cells_[i];
        return p.meta & whole ? looks_[0] : looks_[p.meta & index_mask];
    }

    // Orders the cells by row and column; of two at one place the later one stays.
    void sort_by_place()
    {
        bool sorted = true;
        for (std::size_t r = 0; r < runs_.size() && sorted; ++r) {
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : cells_.size();
            if (r > 0 && runs_[r - 1].row >= runs_[r].row) sorted = false;
            for (std::size_t i = runs_[r].first + 1; i < end && sorted; ++i)
                if (cells_[i - 1].column >= cells_[i].column) sorted = false;
        }
        if (sorted) return;
        std::vector<std::uint32_t> rows(cells_.size());
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : cells_.size();
            std::fill(rows.begin() + std::ptrdiff_t(runs_[r].first), rows.begin() + std::ptrdiff_t(end), std::uint32_t(r));
        }
        std::vector<std::uint32_t> order(cells_.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int ra = runs_[rows[a]].row, rb = runs_[rows[b]].row;
            return ra != rb ? ra < rb : cells_[a].column < cells_[b].column;
        });
        std::vector<packed> cells;
        std::vector<run> runs;
        cells.reserve(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::uint32_t i = order[k];
            const int r = runs_[rows[i]].row;
            const bool same = !cells.empty() && runs.back().row == r && cells.back().column == cells_[i].column;
            if (same) {
                cells.back() = cells_[i];
                continue;
            }
            if (runs.empty() || runs.back().row != r) runs.push_back({r, std::uint32_t(cells.size())});
            cells.push_back(cells_[i]);
        }
        cells_ = std::move(cells);
        runs_ = std::move(runs);
        view_.clear();
    }
    // The index of the cell at (row, column) of a sorted list, or -1.
    std::ptrdiff_t find(int row, int column) const
    {
        const auto r = std::lower_bound(runs_.begin(), runs_.end(), row, [](const run& x, int v) { return x.row < v; });
        if (r == runs_.end() || r->row != row) return -1;
        const std::size_t first = r->first, end = r + 1 != runs_.end() ? (r + 1)->first : cells_.size();
        const auto b = cells_.begin() + std::ptrdiff_t(first), e = cells_.begin() + std::ptrdiff_t(end);
        const auto it = std::lower_bound(b, e, column, [](const packed& p, int v) { return p.column < v; });
        return it != e && it->column == column ? it - cells_.begin() : -1;
    }

    // The cells whole, made on first use after a change: for callers that want references.
    // Made lazily, so a list read from several threads at once needs a first use before.
    using const_iterator = std::vector<cell_data>::const_iterator;
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const cell_data& operator[](std::size_t i) const { return view()[i]; }

private:
    static constexpr std::uint32_t has_value = 0x80000000u, g15_form = 0x40000000u, whole = 0x20000000u,
                                   index_mask = 0x1FFFFFFFu;
    struct packed {
        double value;
        std::int32_t column;
        std::uint32_t meta;  // has_value, g15_form, whole; a look, or (whole) an index into wholes_
    };
    static_assert(sizeof(packed) == 16);
    struct run {
        std::int32_t row;
        std::uint32_t first;  // index of its first cell
    };

    void append(int row, const packed& p)
    {
        if (!view_.empty()) view_ = {};
        if (runs_.empty() || runs_.back().row != row) runs_.push_back({row, std::uint32_t(cells_.size())});
        cells_.push_back(p);
    }
    std::size_t run_of(std::size_t i) const
    {
        const auto it = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t v, const run& r) { return v < r.first; });
        return std::size_t(it - runs_.begin()) - 1;
    }
    packed pack(const cell_data& c)
    {
        const cell_look l{c.brush, c.format, c.fill, c.text_colour};
        if (c.result_text.isEmpty()) {
            if (!c.value && c.text.isEmpty()) return {0, c.column, look_id(l)};
            if (c.value && !c.text.isEmpty()) {
                const double v = *c.value;
                char buffer[40];
                const std::uint32_t form =
                    c.text == QLatin1StringView(buffer, shortest_number_chars(v, buffer)) ? has_value
                    : c.text == QLatin1StringView(buffer, g15_number_chars(v, buffer))    ? has_value | g15_form
                                                                                          : 0;
                if (form) return {v, c.column, look_id(l) | form};
            }
        }
        if (wholes_.size() >= index_mask) throw std::bad_alloc();
        wholes_.push_back(c);
        return {0, c.column, whole | std::uint32_t(wholes_.size() - 1)};
    }
    cell_data at(std::size_t i, std::size_t r) const
    {
        const packed& p = cells_[i];
        if (p.meta & whole) {
            cell_data c = wholes_[p.meta & index_mask];
            c.row = runs_[r].row;
            c.column = p.column;
            return c;
        }
        cell_data c;
        c.row = runs_[r].row;
        c.column = p.column;
        const cell_look& l = looks_[p.meta & index_mask];
        c.brush = l.brush;
        c.format = l.format;
        c.fill = l.fill;
        c.text_colour = l.text_colour;
        if (p.meta & has_value) {
            c.value = p.value;
            c.text = p.meta & g15_form ? g15_number_text(p.value) : shortest_number_text(p.value);
        }
        return c;
    }

    std::vector<packed> cells_;
    std::vector<run> runs_;
    std::vector<cell_look> looks_{cell_look{}};
    std::vector<cell_data> wholes_;  // cells kept whole
    std::uint32_t last_look_ = 0;
    mutable std::vector<cell_data> view_;

    const std::vector<cell_data>& view() const
    {
        if (view_.size() != cells_.size()) {
            view_.clear();
            view_.reserve(cells_.size());
            for (std::size_t r = 0; r < runs_.size(); ++r) {
                const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : cells_.size();
                for (std::size_t i = runs_[r].first; i < end; ++i) view_.push_back(at(i, r));
            }
        }
        return view_;
    }
};

struct sheet_data {
    QString name;
    cell_list cells;  // any order; no two at the same place
};

struct book_data {
    std::vector<sheet_data> sheets;
    int active_sheet = 0;  // index into sheets
};

}  // namespace workbook
