// .xlsx and .ods through liborcus's import-factory interface: the cells go straight into a
// book_data as the parser meets them, with no document model of the library's in between.

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/formats/zip_guard.h"

#include <orcus/orcus_ods.hpp>
#include <orcus/sax_ns_parser.hpp>
#include <orcus/xml_namespace.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace workbook {

namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::color_elem_t;
using orcus::spreadsheet::formula_grammar_t;
using orcus::spreadsheet::row_t;
using orcus::spreadsheet::string_id_t;

// Thrown from inside the parser's callbacks to end the read with our own message.
struct refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Upper bound on the sheets append_sheet accepts; the call that would add sheet number 10001 ends
// the read with a refusal instead.
constexpr int max_sheets = 10000;
// Repeated rows of an OpenDocument file multiply cells without taking room in the file.
constexpr std::size_t max_cells = 10'000'000;

// An OpenDocument formula ("of:=SUM([.A1:.B2];[$Other.C3])") in the .xlsx syntax
// ("=SUM(A1:B2,Other!C3)").
std::string ods_formula_to_xlsx(std::string_view f)
{
    // The "of:" prefix and one leading "=" are dropped, and exactly one "=" is put back, so
    // "of:=1+2", "=1+2" and "1+2" all come out as "=1+2".
    if (f.substr(0, 3) == "of:") f.remove_prefix(3);
    if (!f.empty() && f.front() == '=') f.remove_prefix(1);
    std::string out = "=";
    out.reserve(f.size() + 1);
    // Splits a bracketed reference at its last dot outside single quotes. For example,
    // "$'My.Sheet'.A1" toggles quoting at both apostrophes, ignores the inner dot and splits at
    // the last one, giving "'My.Sheet'!A1" with the quotes kept.
    const auto reference = [](std::string_view part) {
        // "Sheet.A1", ".A1", "$Sheet.$A$1"; the sheet may be quoted and hold dots.
        std::size_t dot = std::string_view::npos;
        bool quoted = false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\'') quoted = !quoted;
            else if (part[i] == '.' && !quoted) dot = i;
        }
        // Without an unquoted dot the part is not a sheet-qualified reference and is returned as
        // written.
        if (dot == std::string_view::npos) return std::string(part);
        std::string_view sheet = part.substr(0, dot);
        if (!sheet.empty() && sheet.front() == '$') sheet.remove_prefix(1);
        const std::string_view cell = part.substr(dot + 1);
        // ".A1" has an empty sheet and becomes plain "A1", with no "!" in front.
        return sheet.empty() ? std::string(cell) : std::string(sheet) + "!" + std::string(cell);
    };
    // Walks the text one character at a time. String literals and bracketed references are
    // consumed whole, so only the ';' found outside both is turned into ','.
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            // An unclosed literal is copied to the end of the text. For a closed one, stop is just
            // past its closing quote.
            const std::size_t stop = end == std::string_view::npos ? f.size() : end + 1;
            out.append(f.substr(i, stop - i));
            // Leaves i on the last copied character, so the loop's ++i moves past the literal.
            i = stop - 1;
        } else if (c == '[') {
            const std::size_t end = f.find(']', i + 1);
            // An unclosed bracket is copied as is, together with everything after it, and the
            // translation stops.
            if (end == std::string_view::npos) {
                out.append(f.substr(i));
                break;
            }
            const std::string_view inner = f.substr(i + 1, end - i - 1);
            // A range such as "[.A1:.B2]" splits at its first colon, and each end is translated on
            // its own.
            const std::size_t colon = inner.find(':');
            if (colon == std::string_view::npos) {
                out += reference(inner);
            } else {
                std::string first = reference(inner.substr(0, colon));
                std::string second = reference(inner.substr(colon + 1));
                // "Sheet1!A1:Sheet1!B2" is "Sheet1!A1:B2".
                const std::size_t bang1 = first.rfind('!'), bang2 = second.rfind('!');
                if (bang1 != std::string::npos && bang2 != std::string::npos &&
                    first.compare(0, bang1, second, 0, bang2) == 0)
                    second.erase(0, bang2 + 1);
                out += first + ":" + second;
            }
            // Leaves i on the ']', which the loop's ++i then skips.
            i = end;
        } else if (c == ';') {
            // OpenDocument separates arguments with ';', while the target syntax uses ','.
            out += ',';
        } else {
            out += c;
        }
    }
    return out;
}

// Shared-string store of the workbook. The index each call returns is the string_id_t that cells
// later pass to sheet_sink::set_string, so entries are never removed or reordered. Rich-text
// segments keep only their text; every formatting call is accepted and dropped.
class string_table final : public iface::import_shared_strings {
public:
    // Read by index in sheet_sink::set_string; position i holds the text whose id is i.
    std::vector<std::string> strings;

    // Never deduplicates. With two strings stored, the next append returns 2.
    size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        // Looks up a std::string copy of s, because the map is keyed by std::string.
        const auto found = index_.find(std::string(s));
        if (found != index_.end()) return found->second;
        const size_t i = append(s);
        // Only strings entered through add are indexed. Text stored by append alone is added again
        // when add later meets the same text.
        index_.emplace(strings.back(), i);
        return i;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    // Segments of one rich string accumulate here until commit_segments joins them.
    void append_segment(std::string_view s) override { segments_.append(s); }
    size_t commit_segments() override
    {
        // The joined segment text is stored through append, so it is not deduplicated. segments_
        // is emptied so the next rich string starts fresh.
        const size_t i = append(segments_);
        segments_.clear();
        return i;
    }

private:
    // Maps text to the first index add gave it.
    std::unordered_map<std::string, size_t> index_;
    std::string segments_;
};

// The parts of the styles the grid keeps: solid fill colours, font colours and the number
// formats it can show. Everything else of a style is taken and dropped.
class style_sink final : public iface::import_styles {
public:
    // The per-cell-format result that apply_looks copies into cells: an optional fill colour, an
    // optional text colour and a number format.
    struct look {
        std::optional<std::uint32_t> fill, text_colour;
        cell_format format;
        // True when the look changes nothing: no fill, no text colour and the default format.
        bool plain() const { return !fill && !text_colour && format == cell_format{}; }
    };

    // The look of a cell format (the "s" of a cell); plain when unknown.
    look at(std::size_t xf) const { return xf < xfs_.size() ? xfs_[xf] : look{}; }

    // Of a font only its colour is kept; its other attributes arrive and are ignored.
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(orcus::spreadsheet::underline_t) override {}
    void set_font_underline_width(orcus::spreadsheet::underline_width_t) override {}
    void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override {}
    void set_font_underline_type(orcus::spreadsheet::underline_type_t) override {}
    void set_font_underline_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
    // The first colour element is ignored. Red, green and blue are packed by bgr.
    void set_font_color(color_elem_t, color_elem_t red, color_elem_t green, color_elem_t blue) override
    {
        font_colour_ = bgr(red, green, blue);
    }
    void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override {}
    void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override {}
    void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override {}
    void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override {}
    // Each committed font appends one entry to fonts_, and the returned index is what set_xf_font
    // later receives. A font with no colour, or with black, stores no colour.
    size_t commit_font() override
    {
        // Black is the automatic text colour.
        fonts_.push_back(font_colour_ == 0 ? std::nullopt : font_colour_);
        // Reset so that a following font without a colour call does not inherit this one's colour.
        font_colour_.reset();
        // Returns the new entry's index, or refuses once the list passes max_entries.
        return limited(fonts_);
    }

    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t fp) override
    {
        // Only a solid pattern keeps its colour; any other pattern yields no fill at commit.
        solid_ = fp == orcus::spreadsheet::fill_pattern_t::solid;
    }
    void set_fill_fg_color(color_elem_t, color_elem_t red, color_elem_t green, color_elem_t blue) override
    {
        // The foreground colour is the one a solid fill shows; the background colour is dropped.
        fill_colour_ = bgr(red, green, blue);
    }
    void set_fill_bg_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
    size_t commit_fill() override
    {
        // A non-solid fill stores no colour even when one was set. Both fields are then reset for
        // the next fill.
        fills_.push_back(solid_ ? fill_colour_ : std::nullopt);
        solid_ = false;
        fill_colour_.reset();
        return limited(fills_);
    }

    void set_border_count(size_t) override {}
    void set_border_style(orcus::spreadsheet::border_direction_t, orcus::spreadsheet::border_style_t) override {}
    void set_border_color(orcus::spreadsheet::border_direction_t, color_elem_t, color_elem_t, color_elem_t,
                          color_elem_t) override {}
    void set_border_width(orcus::spreadsheet::border_direction_t, double, orcus::length_unit_t) override {}
    // Borders are not kept, so every border commit returns 0.
    size_t commit_border() override { return 0; }

    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    // Protection is not kept either; every commit returns 0.
    size_t commit_cell_protection() override { return 0; }

    void set_number_format_count(size_t) override {}
    // Id and code are gathered until commit_number_format pairs them.
    void set_number_format_identifier(size_t id) override { number_id_ = id; }
    void set_number_format_code(std::string_view s) override { number_code_ = s; }
    size_t commit_number_format() override
    {
        // Refuses once the map already holds max_entries distinct ids.
        if (number_formats_.size() >= max_entries) throw refused("The file holds too many styles.");
        // Keyed by the file's id, so a repeated id replaces the earlier format rather than adding
        // one.
        number_formats_[number_id_] = format_of(number_code_);
        // Cleared so the next number format starts with id 0 and no code.
        number_id_ = 0;
        number_code_.clear();
        return number_formats_.size() - 1;
    }

    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    // Needs the fonts to be committed before the cell formats. An index beyond fonts_ gives the
    // look no text colour.
    void set_xf_font(size_t index) override { xf_.text_colour = index < fonts_.size() ? fonts_[index] : std::nullopt; }
    // Same rule as for fonts: an unknown fill index gives no fill.
    void set_xf_fill(size_t index) override { xf_.fill = index < fills_.size() ? fills_[index] : std::nullopt; }
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    // Office Open XML names the number format by its id: a built-in one or one of the file's.
    void set_xf_number_format(size_t id) override
    {
        // A format defined in the file wins over a built-in one with the same id.
        const auto it = number_formats_.find(id);
        xf_.format = it != number_formats_.end() ? it->second : built_in_format(id);
    }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t) override {}
    void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t) override {}
    // The position in xfs_ is the xf number cells carry into sheet_sink::set_format, so looks are
    // only ever appended.
    size_t commit_cell_xf() override
    {
        // Stores the look built up by the set_xf_* calls since the last commit.
        xfs_.push_back(xf_);
        // Cleared so the next cell format does not inherit this one's fill, colour or format.
        xf_ = {};
        return limited(xfs_);
    }
    // Style formats and differential formats are not kept, but xf_ is still cleared so their
    // settings cannot leak into the next cell format.
    size_t commit_cell_style_xf() override { xf_ = {}; return 0; }
    size_t commit_dxf() override { xf_ = {}; return 0; }

    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }

    // "0", "0.00", "#,##0.000", "0.0%", "0.00E+00"; anything else shows as General.
    static cell_format format_of(std::string_view code)
    {
        // A default cell_format is returned for any code that does not match one of the accepted
        // shapes.
        cell_format f;
        std::size_t i = 0;
        while (i < code.size() && (code[i] == '#' || code[i] == ',')) ++i;
        // Skips leading '#' and ',' and then needs one '0'. For "#,##0.000" it skips "#,##", takes
        // the '0', counts three zeros after the '.', finds nothing left, and returns fixed with 3
        // decimals.
        if (i >= code.size() || code[i] != '0') return f;
        ++i;
        int decimals = 0;
        if (i < code.size() && code[i] == '.') {
            ++i;
            // Only zeros after the point count. "0.##" stops at the '#' with 0 decimals, and its
            // leftover "##" makes it General.
            while (i < code.size() && code[i] == '0') { ++decimals; ++i; }
        }
        const std::string_view rest = code.substr(i);
        // "0.0%" leaves "%" and becomes percent with 1 decimal. "0.00E+00" leaves "E+00" and
        // becomes scientific with 2 decimals. "0.00_)" leaves "_)" and shows as General.
        if (rest.empty()) f.style = cell_format::fixed;
        else if (rest == "%") f.style = cell_format::percent;
        else if (rest.size() >= 3 && (rest.substr(0, 2) == "E+" || rest.substr(0, 2) == "e+") &&
                 rest.find_first_not_of('0', 2) == std::string_view::npos) f.style = cell_format::scientific;
        else return f;
        // Capped at 15 so the count fits the uint8_t field.
        f.decimals = std::uint8_t(std::min(decimals, 15));
        return f;
    }

private:
    // Shared cap on fonts, fills, cell formats and distinct number-format ids.
    static constexpr std::size_t max_entries = 1'000'000;
    template <class T> static size_t limited(const std::vector<T>& v)
    {
        // Called after the push, so a list may reach max_entries entries; only the one after that
        // is refused.
        if (v.size() > max_entries) throw refused("The file holds too many styles.");
        return v.size() - 1;
    }
    static std::uint32_t bgr(color_elem_t r, color_elem_t g, color_elem_t b)
    {
        // Red fills the low byte, green the next and blue the third. For example, r=0x12, g=0x34
        // and b=0x56 give 0x563412.
        return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
    }
    static cell_format built_in_format(std::size_t id)
    {
        // Ids 1 to 4 and 9 to 11 map to the codes shown; any other id without a file entry shows
        // as General.
        switch (id) {
        case 1: return format_of("0");
        case 2: return format_of("0.00");
        case 3: return format_of("#,##0");
        case 4: return format_of("#,##0.00");
        case 9: return format_of("0%");
        case 10: return format_of("0.00%");
        case 11: return format_of("0.00E+00");
        default: return {};
        }
    }

    // Indexed by the values commit_font and commit_fill return; an empty optional means no colour.
    std::vector<std::optional<std::uint32_t>> fonts_, fills_;
    // Colours gathered for the font or fill currently being built.
    std::optional<std::uint32_t> font_colour_, fill_colour_;
    bool solid_ = false;
    // The file's own number formats, keyed by id.
    std::unordered_map<std::size_t, cell_format> number_formats_;
    std::size_t number_id_ = 0;
    std::string number_code_;
    // The cell format under construction between set_xf_* calls and commit_cell_xf.
    look xf_;
    // Committed cell formats, indexed by the xf numbers the sheets report.
    std::vector<look> xfs_;
};

// Declared ahead because formula_sink holds a sheet_sink reference and its commit calls into
// sheet_sink.
class sheet_sink;

// The cells of a shared formula group carry only the group's number; their formula is the
// first cell's with its relative references moved along.
class shared_formulas {
public:
    // A later master with the same sheet and group replaces the earlier one.
    void set_master(std::size_t sheet, size_t index, row_t row, col_t col, const std::string& text)
    {
        masters_[key(sheet, index)] = {row, col, text};
    }
    // The formula of a group's cell at (row, col), or empty when it cannot be made.
    std::string moved(std::size_t sheet, size_t index, row_t row, col_t col) const
    {
        // A group cell met before its master, or with an unknown group, finds nothing and gets an
        // empty formula.
        const auto found = masters_.find(key(sheet, index));
        if (found == masters_.end()) return {};
        const master& m = found->second;
        // Moves the master's text by the cell's offset from the master. With the master at row 2,
        // column 1 and the cell at row 5, column 1, references move 3 rows. Failure yields an
        // empty string.
        return detail::move_formula(m.text, row - m.row, col - m.col, max_rows, max_columns).value_or(std::string());
    }

private:
    struct master {
        row_t row;
        col_t col;
        std::string text;
    };
    // Sheet index in the high 32 bits and group index in the low 32 bits, so equal group numbers
    // on different sheets stay apart.
    static std::uint64_t key(std::size_t sheet, size_t index) { return std::uint64_t(sheet) << 32 | std::uint32_t(index); }

    std::unordered_map<std::uint64_t, master> masters_;
};

// Collects one formula cell's position, text, shared-group index and cached result across separate
// calls. commit then hands them to sheet_sink::formula and clears them for the next cell.
class formula_sink final : public iface::import_formula {
public:
    explicit formula_sink(sheet_sink& sheet) : sheet_(sheet) {}
    void set_position(row_t row, col_t col) override
    {
        row_ = row;
        col_ = col;
    }
    // OpenDocument formulas are translated whole. Others get exactly one leading "=", so "SUM(A1)"
    // and "=SUM(A1)" both become "=SUM(A1)".
    void set_formula(formula_grammar_t grammar, std::string_view formula) override
    {
        if (grammar == formula_grammar_t::ods) {
            text_ = ods_formula_to_xlsx(formula);
            return;
        }
        if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
        text_.assign(1, '=');
        text_.append(formula);
    }
    void set_shared_formula_index(size_t index) override { shared_ = index; }
    // A text result leaves the cell without a numeric value.
    void set_result_string(std::string_view) override { value_.reset(); }
    void set_result_value(double value) override
    {
        // An empty cached result arrives as NaN: the formula has no value yet.
        if (std::isfinite(value)) value_ = value;
        else value_.reset();
    }
    // True is stored as 1 and false as 0, matching set_bool's values.
    void set_result_bool(bool value) override { value_ = value ? 1.0 : 0.0; }
    void set_result_empty() override { value_.reset(); }
    void commit() override;

private:
    sheet_sink& sheet_;
    // -1 until set_position supplies the cell.
    row_t row_ = -1;
    col_t col_ = -1;
    std::string text_;
    std::optional<size_t> shared_;
    std::optional<double> value_;
};

// Column widths, row heights and merged ranges are not the grid's business; liborcus 0.17
// still needs somewhere to put them, as its OpenDocument reader calls this without
// checking for none (a LibreOffice file crashed it).
class ignored_sheet_properties final : public iface::import_sheet_properties {
public:
    // Every property is accepted and dropped.
    void set_column_width(col_t, double, orcus::length_unit_t) override {}
    void set_column_hidden(col_t, bool) override {}
    void set_row_height(row_t, double, orcus::length_unit_t) override {}
    void set_row_hidden(row_t, bool) override {}
    void set_merge_cell_range(const orcus::spreadsheet::range_t&) override {}
};

// Receives the cells of one sheet and appends them to that sheet's cells in arrival order, with
// 1-based positions. Styles are only recorded in looks_ until apply_looks runs after sorting. The
// cell count is shared with the other sheets through the factory's counter.
class sheet_sink final : public iface::import_sheet {
public:
    sheet_sink(book_data& book, std::size_t index, const string_table& strings, std::size_t* cell_count,
               shared_formulas* shared)
        : book_(book), index_(index), strings_(strings), formula_(*this), cell_count_(cell_count), shared_(shared) {}

    // One formula_sink per sheet, so formula cells land on the sheet that owns it.
    iface::import_formula* get_formula() override { return &formula_; }
    iface::import_sheet_properties* get_sheet_properties() override { return &properties_; }

    void set_auto(row_t row, col_t col, std::string_view s) override
    {
        // The text is kept as written; detail::text_number supplies the value.
        cell_data& c = add(row, col);
        c.text = QString::fromUtf8(s.data(), qsizetype(s.size()));
        c.value = detail::text_number(s);
    }
    void set_string(row_t row, col_t col, string_id_t id) override
    {
        // Ids are positions in the string table, so an id at or beyond its size is refused rather
        // than read.
        if (id >= strings_.strings.size()) throw refused("a cell refers to a text the file does not hold");
        const std::string& s = strings_.strings[id];
        add(row, col).text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    void set_value(row_t row, col_t col, double value) override
    {
        cell_data& c = add(row, col);
        // detail::number_text makes the shown text, and the exact double stays as the value.
        c.text = detail::number_text(value);
        c.value = value;
    }
    void set_bool(row_t row, col_t col, bool value) override
    {
        cell_data& c = add(row, col);
        c.text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        c.value = value ? 1.0 : 0.0;
    }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute, double second) override
    {
        // Zero-padded year, month and day. The time is appended only when any part of it is
        // non-zero, and int(second) drops fractions. No numeric value is set, so the cell stays
        // text.
        QString text = QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))
                           .arg(day, 2, 10, QLatin1Char('0'));
        if (hour || minute || second)
            text += QStringLiteral(" %1:%2:%3").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'))
                        .arg(int(second), 2, 10, QLatin1Char('0'));
        add(row, col).text = text;
    }
    void set_format(row_t row, col_t col, size_t xf) override
    {
        // A single-cell format is recorded as a one-cell range. Recorded formats are capped at
        // max_cells.
        check(row, col);
        if (looks_.size() >= max_cells) throw refused("The file holds too many styled cells.");
        looks_.push_back({{row, col, row, col}, xf});
    }
    void set_format(row_t row_start, col_t col_start, row_t row_end, col_t col_end, size_t xf) override
    {
        // Both corners must lie inside the sheet.
        check(row_start, col_start);
        check(row_end, col_end);
        if (looks_.size() >= max_cells) throw refused("The file holds too many styled cells.");
        looks_.push_back({{row_start, col_start, row_end, col_end}, xf});
    }
    void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override
    {
        // Copies an existing cell onto the range_size rows below it. src_row 4 (row 5) with
        // range_size 3 fills rows 6, 7 and 8.
        check(src_row, src_col);
        // Refuses a negative size, and any fill whose last row would reach max_rows.
        if (range_size < 0 || qint64(src_row) + range_size >= max_rows) throw refused(dimension_text(qint64(src_row) + range_size, src_col));
        auto& cells = sheet().cells;
        // Searches newest-first, comparing 1-based stored positions. Without a source cell nothing
        // is copied.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            if (it->row == src_row + 1 && it->column == src_col + 1) {
                const cell_data source = *it;
                // The copies are counted before they are made, so an oversized fill is refused
                // first.
                count_cells(std::size_t(range_size));
                for (row_t r = 1; r <= range_size; ++r) {
                    cell_data copy = source;
                    copy.row = src_row + 1 + r;
                    cells.push_back(std::move(copy));
                }
                return;
            }
    }
    // The sheet's reported size is the grid's limits.
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {max_rows, max_columns}; }

    // Appends without looking for an earlier cell at the same position. Positions are stored
    // 1-based, so row 0, column 0 becomes row 1, column 1.
    cell_data& add(row_t row, col_t col)
    {
        check(row, col);
        count_cells(1);
        auto& cells = sheet().cells;
        cells.emplace_back();
        cells.back().row = row + 1;
        cells.back().column = col + 1;
        return cells.back();
    }
    // Gives the cells their fills, colours and number formats; a blank cell with a fill
    // is kept. Called once the cells are in order.
    void apply_looks(const style_sink& styles)
    {
        // Requires the cells to be sorted by row, then column; finish sorts them before calling
        // this.
        auto& cells = sheet().cells;
        const auto before = [](const cell_data& a, const cell_data& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        };
        // Only the first `ordered` cells are searched or styled. Cells created by add during the
        // loop go to the end and are left for the second sort in finish.
        const std::size_t ordered = cells.size();
        std::size_t work = 0;
        for (const auto& [r, xf] : looks_) {
            const style_sink::look l = styles.at(xf);
            const auto give = [&](cell_data& c) {
                c.fill = l.fill;
                c.text_colour = l.text_colour;
                c.format = l.format;
            };
            // A one-cell format is matched by binary search over the sorted cells.
            if (r.top == r.bottom && r.left == r.right) {
                cell_data key;
                key.row = r.top + 1;
                key.column = r.left + 1;
                const auto end = cells.begin() + qsizetype(ordered);
                const auto it = std::lower_bound(cells.begin(), end, key, before);
                if (it != end && it->row == key.row && it->column == key.column)
                    give(*it);
                else if (l.fill)
                    give(add(r.top, r.left));
                continue;
            }
            // A range (a styled column or row) styles the cells it holds; very many ranges
            // over very many cells are left plain rather than read for minutes.
            work += ordered;
            if (work > max_range_work) continue;
            for (std::size_t i = 0; i < ordered; ++i) {
                cell_data& c = cells[i];
                // Cell positions are 1-based and ranges 0-based. For top=bottom=0 the test accepts
                // only row 1.
                if (c.row > r.top && c.row <= r.bottom + 1 && c.column > r.left && c.column <= r.right + 1) give(c);
            }
        }
        // Emptied so a repeated call does not apply the same formats again.
        looks_.clear();
    }

    // A text of one character is only "=", meaning no formula was given. A cell with its own
    // formula and a group index becomes the group's master. A cell with only a group index takes
    // the master's formula moved to its position.
    void formula(row_t row, col_t col, std::string text, std::optional<size_t> shared, std::optional<double> value)
    {
        if (text.size() > 1) {
            if (shared) shared_->set_master(index_, *shared, row, col, text);
        } else if (shared) {
            // When the group's formula cannot be moved here, the calculated value stays.
            text = shared_->moved(index_, *shared, row, col);
        }
        cell_data& c = add(row, col);
        // The formula is the shown text. Without one, the cached value's number text is shown;
        // with neither, the text stays empty. The value is stored either way.
        if (text.size() > 1)
            c.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
        else if (value)
            c.text = detail::number_text(*value);
        c.value = value;
    }

private:
    // Looked up on every call because book_.sheets grows as later sheets are appended, and a held
    // reference could be left dangling.
    sheet_data& sheet() { return book_.sheets[index_]; }
    void count_cells(std::size_t n)
    {
        std::size_t& total = *cell_count_;
        // One total for the whole book, so many small sheets cannot exceed max_cells together.
        total += n;
        if (total > max_cells)
            throw refused(QStringLiteral("The file holds more than %L1 cells.").arg(qulonglong(max_cells)).toStdString());
    }
    static std::string dimension_text(qint64 row, qint64 col)
    {
        // Reports 1-based positions, matching what a user sees in the grid.
        return QStringLiteral("A cell lies at row %1, column %2, beyond the sheet limits of %3 rows and %4 columns.")
            .arg(row + 1).arg(col + 1).arg(max_rows).arg(max_columns).toStdString();
    }
    static void check(row_t row, col_t col)
    {
        // Positions here are 0-based: row max_rows - 1 is the last allowed.
        if (row < 0 || col < 0 || row >= max_rows || col >= max_columns) throw refused(dimension_text(row, col));
    }

    book_data& book_;
    std::size_t index_;
    const string_table& strings_;
    formula_sink formula_;
    ignored_sheet_properties properties_;
    std::size_t* cell_count_;
    shared_formulas* shared_;
    // An inclusive, 0-based rectangle and the cell-format index that styles it.
    struct styled_range {
        struct {
            row_t top;
            col_t left;
            row_t bottom;
            col_t right;
        } range;
        std::size_t xf;
    };
    std::vector<styled_range> looks_;
    // Limit on cells scanned over all range formats of one sheet.
    static constexpr std::size_t max_range_work = 100'000'000;
};

void formula_sink::commit()
{
    // The text is moved out, then cleared, so the next formula cell starts from an empty string
    // rather than a moved-from one.
    sheet_.formula(row_, col_, std::move(text_), shared_, value_);
    text_.clear();
    shared_.reset();
    value_.reset();
}

// Turns the file's own cell references ("B3", "$A$1", "A1:C9") into positions; a reference
// beyond the sheet limits ends the read.
class a1_resolver final : public iface::import_reference_resolver {
public:
    // A plain address keeps any missing row or column at 0.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override
    {
        return resolve(address, false);
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override
    {
        // Without a colon, a single address is both ends of the range.
        const std::size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto a = resolve(range, false);
            return {a, a};
        }
        // The end is resolved with last set, so "A:B" reaches the sheet's last row and "1:3" its
        // last column.
        return {resolve(range.substr(0, colon), false), resolve(range.substr(colon + 1), true)};
    }

private:
    static orcus::spreadsheet::src_address_t resolve(std::string_view a, bool last)
    {
        // Anything up to the last '!' is a sheet name and is dropped; the result always names
        // sheet 0.
        const std::size_t bang = a.rfind('!');
        if (bang != std::string_view::npos) a.remove_prefix(bang + 1);
        std::size_t i = 0;
        const auto skip_dollar = [&] {
            if (i < a.size() && a[i] == '$') ++i;
        };
        skip_dollar();
        qint64 col = 0, row = 0;
        bool has_col = false, has_row = false;
        for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])); ++i) {
            // Letters count in base 26 from 1. "AB" gives 1*26 + 2 = 28, that is column index 27.
            col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
            has_col = true;
            // Checked after every letter or digit, so a long run is refused before its number can
            // grow large.
            if (col > max_columns) throw refused(beyond(a));
        }
        skip_dollar();
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i) {
            row = row * 10 + (a[i] - '0');
            has_row = true;
            if (row > max_rows) throw refused(beyond(a));
        }
        // Refuses leftover characters, a reference with neither letters nor digits, and row 0. The
        // message quotes at most 40 characters.
        if (i != a.size() || (!has_col && !has_row) || (has_row && row == 0))
            throw refused("the cell reference \"" + std::string(a.substr(0, 40)) + "\" is not valid.");
        // "A:A" and "1:3" span whole columns or rows.
        const row_t r = has_row ? row_t(row - 1) : (last ? max_rows - 1 : 0);
        const col_t c = has_col ? col_t(col - 1) : (last ? max_columns - 1 : 0);
        // Sheet 0 with 0-based row and column.
        return {0, r, c};
    }
    static std::string beyond(std::string_view a)
    {
        // Quotes at most 40 characters of the reference.
        return "The cell reference " + std::string(a.substr(0, 40)) + " lies beyond the sheet limits of " +
               std::to_string(max_rows) + " rows and " + std::to_string(max_columns) + " columns.";
    }
};

// The parser's entry point. It hands out the string table, style sink, resolver and one sheet_sink
// per appended sheet, all writing into `book`. finish must run after the parse, before `book` is
// used.
class book_factory final : public iface::import_factory {
public:
    book_data book;

    // The same table serves every sheet, so string ids are workbook-wide.
    iface::import_shared_strings* get_shared_strings() override { return &strings_; }
    iface::import_styles* get_styles() override { return &styles_; }
    iface::import_reference_resolver* get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override
    {
        return &resolver_;
    }
    iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override
    {
        // Refuses once max_sheets sheets exist; the sheet type is ignored.
        if (int(sheets_.size()) >= max_sheets) throw refused("The file holds too many sheets.");
        book.sheets.push_back({QString::fromUtf8(name.data(), qsizetype(name.size())), {}});
        // sheets_ and book.sheets grow together, so index i names the same sheet in both; the sink
        // is given that index.
        sheets_.push_back(std::make_unique<sheet_sink>(book, book.sheets.size() - 1, strings_, &cell_count_, &shared_));
        return sheets_.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
        // Linear search; the first sheet with that name is returned, and none gives nullptr.
        for (std::size_t i = 0; i < book.sheets.size(); ++i)
            if (book.sheets[i].name == wanted) return sheets_[i].get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override
    {
        // A negative or out-of-range index gives nullptr rather than an element access.
        return index >= 0 && std::size_t(index) < sheets_.size() ? sheets_[index].get() : nullptr;
    }
    // Nothing runs here; read_zipped calls finish itself after the parse.
    void finalize() override {}

    // Puts each sheet's cells in order and gives them their looks.
    void finish()
    {
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            detail::order_cells(book.sheets[i]);
            sheets_[i]->apply_looks(styles_);
            // The second sort places the blank filled cells that apply_looks appended.
            detail::order_cells(book.sheets[i]);
        }
    }

private:
    string_table strings_;
    style_sink styles_;
    a1_resolver resolver_;
    shared_formulas shared_;
    // Shared by every sheet_sink through a pointer.
    std::size_t cell_count_ = 0;
    std::vector<std::unique_ptr<sheet_sink>> sheets_;
};

bool holds(const std::vector<unsigned char>& bytes, std::string_view what)
{
    // A raw byte search with no XML parsing, so a match inside a comment or text counts too.
    return memmem(bytes.data(), bytes.size(), what.data(), what.size()) != nullptr;
}

// liborcus 0.17 passes over two things of Office Open XML without a word: sheets named by
// absolute part names (as openpyxl writes them) and inline strings. Such a workbook would
// open with cells missing, so it is refused instead. The sheets are only searched when the
// file has no shared-string table, as writers using inline strings have none.
QString unsupported_xlsx(const orcus::zip_archive& archive, const detail::zip_listing& zip)
{
    std::vector<unsigned char> bytes;
    // Both attribute quote styles are searched.
    if (archive.read_file_entry("xl/_rels/workbook.xml.rels", bytes) &&
        (holds(bytes, "Target=\"/xl/worksheets/") || holds(bytes, "Target='/xl/worksheets/")))
        return QStringLiteral("its sheets are named by absolute part names, which this reader cannot follow. "
                              "Save the file again with an office program.");
    // A file with a shared-string table skips the inline-string search entirely.
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) return {};
    for (const detail::zip_part& part : zip.parts) {
        if (!part.name.startsWith(QLatin1String("xl/worksheets/")) || !part.name.endsWith(QLatin1String(".xml"))) continue;
        // The buffer is reused for each part and emptied first.
        bytes.clear();
        if (archive.read_file_entry(part.name.toStdString(), bytes) &&
            (holds(bytes, "t=\"inlineStr\"") || holds(bytes, "t='inlineStr'")))
            return QStringLiteral("it holds texts written into the sheet (inline strings), which this reader cannot take. "
                                  "Save the file again with an office program.");
    }
    // An empty string means nothing unsupported was found.
    return {};
}

// liborcus 0.17 reads past the end of a part when an entity reference runs on to it: it
// takes everything from "&" to the next ";" as the entity, across quotes and tags
// ("<x v=\"&\"?>;"), and a quoted value holding one and left open reads on as well. Such a
// part is not well-formed XML: every "&" outside comments and CDATA sections begins a
// reference ("&amp;", "&#65;"), and no part ends inside a tag, processing instruction,
// comment or CDATA section.
bool unsafe_markup(std::string_view xml)
{
    // True when name characters follow the '&' and a ';' ends them. "&amp;" and "&#65;" pass,
    // while "&;", "& x;" and "&amp" at the end fail.
    const auto reference_at = [&](std::size_t amp) {
        std::size_t k = amp + 1;
        while (k < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[k])) || xml[k] == '#' || xml[k] == '_' ||
                                  xml[k] == '.' || xml[k] == ':' || xml[k] == '-'))
            ++k;
        return k > amp + 1 && k < xml.size() && xml[k] == ';';
    };
    // Position just past the end marker, or npos when the marker never comes.
    const auto skip_to = [&](std::size_t from, std::string_view end) {
        const std::size_t found = xml.find(end, from);
        return found == std::string_view::npos ? found : found + end.size();
    };
    // The next "<" and "&" of the text, each found by memchr and kept until passed.
    constexpr std::size_t none = std::string_view::npos;
    // npos when `from` is at or past the end or the character does not occur.
    const auto find = [&](char c, std::size_t from) {
        const void* p = from < xml.size() ? std::memchr(xml.data() + from, c, xml.size() - from) : nullptr;
        return p ? std::size_t(static_cast<const char*>(p) - xml.data()) : none;
    };
    // The next '<' and '&' are searched once and reused until the scan passes them.
    std::size_t next_lt = find('<', 0), next_amp = find('&', 0);
    std::size_t i = 0;
    while (i < xml.size()) {
        if (next_lt != none && next_lt < i) next_lt = find('<', i);
        if (next_amp != none && next_amp < i) next_amp = find('&', i);
        // Text between markup is skipped in one jump, to whichever of '<' or '&' comes first.
        i = std::min(next_lt, next_amp);
        if (i == std::string_view::npos) return false;
        if (xml[i] == '&') {
            // A stray '&' ends the check at once.
            if (!reference_at(i)) return true;
            ++i;
            continue;
        }
        const std::string_view rest = xml.substr(i);
        if (rest.substr(0, 4) == "<!--") {
            // Comments and CDATA sections are skipped whole, so '&' inside them is not checked. An
            // unclosed one yields npos and is reported at the end of the loop.
            i = skip_to(i + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            i = skip_to(i + 9, "]]>");
        } else {
            // A tag, declaration or processing instruction: to its ">" outside quotes.
            const bool instruction = rest.substr(0, 2) == "<?";
            // Holds the open quote character, or 0 outside quotes.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < xml.size(); ++j) {
                const char c = xml[j];
                // A '&' inside a tag, even in a quoted value, must still start a reference.
                if (c == '&' && !reference_at(j)) return true;
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>' && (!instruction || xml[j - 1] == '?')) {
                    break;
                }
            }
            // A tag still open at the end of the text makes i npos.
            i = j < xml.size() ? j + 1 : std::string_view::npos;
        }
        // Every path to npos here is an unclosed comment, CDATA section or tag.
        if (i == std::string_view::npos) return true;
    }
    return false;
}

// OpenDocument constructs liborcus 0.17 does not survive. It takes the column width of a
// style:table-column-properties element, and the row height of a style:table-row-properties
// one, as belonging to a column or row style without looking: inside a style of another
// family it writes where that style has no room. A table column or row naming a style of
// another family makes it read that style's column or row data, which is not there. And it
// puts a row, column or cell outside any table (or after a table inside a table) into the
// sheet numbered -1.
// One object looks at both parts (styles.xml and content.xml), then judges the references.
class odf_checks : public orcus::sax_ns_handler {
public:
    QString fault;

    // Attributes without a namespace are ignored.
    void attribute(std::string_view, std::string_view) {}
    void attribute(const orcus::sax_ns_parser_attribute& attr)
    {
        // Attributes come before their element's start_element, so they are kept as pending until
        // start_element uses and clears them.
        if (in(attr.ns, style_ns) && attr.name == "family") pending_family_ = attr.value;
        else if (in(attr.ns, style_ns) && attr.name == "name") pending_name_ = attr.value;
        else if (in(attr.ns, table_ns) && attr.name == "style-name") pending_style_ = attr.value;
    }
    void start_element(const orcus::sax_ns_parser_element& elem)
    {
        if (in(elem.ns, style_ns)) {
            if (elem.name == "style") {
                // Kept until the style ends, so property elements inside it are checked against
                // this family.
                family_ = pending_family_;
                // A multimap, because one name may be used by styles of several families.
                families_.emplace(pending_name_, pending_family_);
            } else if ((elem.name == "table-column-properties" && family_ != "table-column") ||
                       (elem.name == "table-row-properties" && family_ != "table-row")) {
                // A property element outside any style meets an empty family and is also reported.
                set_fault(QStringLiteral("gives column or row properties to a style of another kind"));
            }
        } else if (in(elem.ns, table_ns)) {
            if (elem.name == "table") {
                // The end of an inner table would end the outer one's sheet too.
                if (tables_++ > 0) set_fault(QStringLiteral("has a table inside a table"));
            } else if (tables_ == 0 && in_table_only(elem.name))
                set_fault(QStringLiteral("has rows, columns or cells outside any table"));
            // Without a style name it looks up the style named "" (a nameless style).
            if (elem.name == "table-column") uses_.emplace(pending_style_, "table-column");
            else if (elem.name == "table-row") uses_.emplace(pending_style_, "table-row");
        }
        // Cleared so an element's attributes never carry over to the next element.
        pending_family_.clear();
        pending_name_.clear();
        pending_style_.clear();
    }
    void end_element(const orcus::sax_ns_parser_element& elem)
    {
        if (in(elem.ns, style_ns) && elem.name == "style") family_.clear();
        else if (in(elem.ns, table_ns) && elem.name == "table" && tables_ > 0) --tables_;
    }
    // After both parts: every column or row style named must be of that family (or unknown).
    void judge_references()
    {
        // Looks, for each used style name and family, at every style of that name. Any other
        // family is a fault, while a name with no style passes. Only the first fault is reported.
        for (const auto& [name, family] : uses_) {
            const auto [first, last] = families_.equal_range(name);
            for (auto it = first; it != last; ++it)
                if (it->second != family) {
                    set_fault(QStringLiteral("gives a column or row a style of another kind"));
                    return;
                }
        }
    }

private:
    static constexpr std::string_view style_ns = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    static constexpr std::string_view table_ns = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    // A null namespace never matches.
    static bool in(orcus::xmlns_id_t ns, std::string_view uri) { return ns && std::string_view(ns) == uri; }
    static bool in_table_only(std::string_view name)
    {
        for (const std::string_view n : {"table-row", "table-rows", "table-header-rows", "table-row-group", "table-cell",
                                         "covered-table-cell", "table-column", "table-columns", "table-header-columns",
                                         "table-column-group"})
            if (name == n) return true;
        // False for every other name, including the table element itself.
        return false;
    }
    void set_fault(const QString& why)
    {
        // The first fault found is the one reported.
        if (fault.isEmpty()) fault = why;
    }
    std::string pending_family_, pending_name_, pending_style_;
    std::string family_;
    int tables_ = 0;
    std::unordered_multimap<std::string, std::string> families_;  // style name: family
    std::set<std::pair<std::string, std::string>> uses_;          // style named, family needed
};

// Parts the library reads as XML begin with "<" after a byte-order mark, blanks and control
// characters; anything else it refuses at once, so pictures and the like need no look.
bool looks_like_xml(std::string_view part)
{
    // The byte-order mark is dropped, and then the first byte above a space decides; a part of
    // only blanks counts as not XML.
    if (part.substr(0, 3) == "\xEF\xBB\xBF") part.remove_prefix(3);
    for (const char c : part)
        if (static_cast<unsigned char>(c) > ' ') return c == '<';
    return false;
}

// What liborcus 0.17 would stumble on inside the container's parts, looked for before it
// reads them; empty when there is nothing.
QString unsafe_parts(const orcus::zip_archive& archive, bool ods)
{
    std::vector<unsigned char> bytes;
    // One checker spans both OpenDocument parts, so styles defined in one and used in the other
    // meet in judge_references.
    odf_checks odf;
    for (std::size_t i = 0; i < archive.get_file_entry_count(); ++i) {
        const std::string_view name = archive.get_file_entry_name(i);
        bytes.clear();
        // An entry that cannot be read is skipped rather than reported.
        if (!archive.read_file_entry(name, bytes)) continue;
        const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!looks_like_xml(xml)) continue;
        const QString part = QString::fromUtf8(name.data(), qsizetype(name.size()));
        // The markup check runs before the namespace parse, so that parse only sees parts that
        // passed it.
        if (unsafe_markup(xml))
            return QStringLiteral("the file is damaged (the part %1 is not well-formed XML: it ends inside a tag "
                                  "or holds a stray \"&\").").arg(part);
        if (ods && (name == "content.xml" || name == "styles.xml")) {
            // Each part gets a fresh namespace repository and context.
            orcus::xmlns_repository repository;
            orcus::xmlns_context namespaces = repository.create_context();
            orcus::sax_ns_parser<odf_checks> parser(xml.data(), xml.size(), namespaces, odf);
            parser.parse();
            // A fault is returned as soon as it appears, naming the part.
            if (!odf.fault.isEmpty()) return QStringLiteral("the file is damaged (the part %1 %2).").arg(part, odf.fault);
        }
    }
    // References are judged only after both parts are read. For .xlsx nothing was recorded, so
    // nothing is found.
    odf.judge_references();
    if (!odf.fault.isEmpty()) return QStringLiteral("the file is damaged (its content %1).").arg(odf.fault);
    return {};
}

enum class zip_kind { xlsx, ods };

read_result read_zipped(const QString& path, zip_kind kind)
{
    // Part of every error message, alongside the path.
    const QString what = kind == zip_kind::xlsx ? QStringLiteral("Office Open XML workbook")
                                                : QStringLiteral("OpenDocument spreadsheet");
    const auto failed = [&](const QString& why) {
        return read_result{std::nullopt, QStringLiteral("Cannot read %1 as %2: %3").arg(path, what, why)};
    };
    // A listing error ends the read before any bytes reach the library.
    const detail::zip_listing zip = detail::check_zip(path);
    if (!zip.error.isEmpty()) return failed(zip.error);
    // The kind is confirmed by its marker part: "[Content_Types].xml" for .xlsx, "content.xml" for
    // .ods.
    const bool right = kind == zip_kind::xlsx ? zip.has(QStringLiteral("[Content_Types].xml"))
                                              : zip.has(QStringLiteral("content.xml"));
    if (!right) return failed(QStringLiteral("the file is a zip container, but not of this kind."));
    try {
        // Read once: the checks and the library see the same bytes.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
        const QByteArray blob = file.readAll();
        // A short read is refused rather than parsed.
        if (blob.size() != file.size()) return failed(QStringLiteral("the file could not be read whole."));
        // The stream reads blob's memory, which stays alive in this scope through the parse.
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const std::uint8_t*>(blob.constData()), std::size_t(blob.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        // The checks run on the archive before any factory or filter exists.
        if (const QString why = unsafe_parts(archive, kind == zip_kind::ods); !why.isEmpty()) return failed(why);
        if (kind == zip_kind::xlsx)
            if (const QString why = unsupported_xlsx(archive, zip); !why.isEmpty()) return failed(why);
        book_factory factory;
        // The parser gets the same blob that was checked.
        const std::string_view bytes(blob.constData(), std::size_t(blob.size()));
        if (kind == zip_kind::xlsx) {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(bytes);
        } else {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(bytes);
        }
        // Checked before finish, so a book without sheets is never returned.
        if (factory.book.sheets.empty()) return failed(QStringLiteral("the file holds no sheet."));
        factory.finish();
        return {std::move(factory.book), {}};
    } catch (const refused& e) {
        return failed(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("not enough memory."));
    } catch (const std::exception& e) {
        return failed(QStringLiteral("the file is damaged (%1).").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        return failed(QStringLiteral("the file is damaged."));
    }
}

}  // namespace

// Thin entry points that fix the kind and share read_zipped.
read_result read_xlsx(const QString& path) { return read_zipped(path, zip_kind::xlsx); }
read_result read_ods(const QString& path) { return read_zipped(path, zip_kind::ods); }

read_result read_spreadsheet(const QString& path)
{
    // Only the first 8 bytes are read to choose a reader.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString())};
    const QByteArray head = file.read(8);
    file.close();
    // A file starting with these four bytes is treated as a zip container.
    if (head.startsWith("PK\x03\x04")) {
        const detail::zip_listing zip = detail::check_zip(path);
        // Read as .ods only when it has content.xml and no [Content_Types].xml. Any other case,
        // including a listing error, goes to read_xlsx, which reports the error itself.
        if (zip.error.isEmpty() && zip.has(QStringLiteral("content.xml")) && !zip.has(QStringLiteral("[Content_Types].xml")))
            return read_ods(path);
        return read_xlsx(path);
    }
    // An exact match of all eight head bytes hands the file to read_xls.
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return read_xls(path);
    // Any other head is refused, without trying a reader.
    return {std::nullopt, QStringLiteral("Cannot read %1: it is neither an Excel (.xlsx, .xls) nor an OpenDocument (.ods) "
                                         "spreadsheet.").arg(path)};
}

}  // namespace workbook
