/*
 * Keeps a workbook of sheets, cells, shared cell formats and a 56-colour palette, and reports each
 * change to one listener. Every cell write goes through put, which keeps the book's formula count
 * and the formula cache in step and then sends a change notice. Formula results are calculated
 * lazily, on the first read after a change, through the mutable formula cache. Between
 * begin_update and end_update the notices are merged into one, which is delivered when the
 * outermost bracket closes. The workbook_cells methods address sheets by name and act on the
 * active sheet, switching to the named sheet first.
 */
#include "workbook/sheet_book.h"

#include "basics/number_text.h"
#include "platform/ui_services.h"
#include "workbook/sheet_storage.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace workbook {

namespace {

// Rows and columns count from 1; both bounds are inclusive.
bool valid_address(int row, int column)
{
    return row >= 1 && row <= max_rows && column >= 1 && column <= max_columns;
}

// A text as a number: the user's decimal separator or "."; nullopt when it is none.
std::optional<double> read_number(const QString& typed, const QString& point)
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The user's separator becomes "." only when the text has no "." of its own, so with "," as
    // separator "1,5" reads as 1.5, while "1,000.5" goes to text_to_real unchanged.
    if (point != QLatin1String(".") && !point.isEmpty() && t.contains(point) && !t.contains(QLatin1Char('.')))
        t.replace(point, QStringLiteral("."));
    int status = 0;
    const long double v = basics::text_to_real(t, status);
    // A nonzero status or an infinite or NaN result rejects the text, so such text stays text.
    if (status != 0 || !std::isfinite(double(v)))
        return std::nullopt;
    return double(v);
}

// 15 significant figures, as the number would be typed, with "." as separator.
void format_15(double v, char (&buf)[40])
{
    // -0.0 compares equal to 0, and assigning 0 stores +0.
    if (v == 0)
        v = 0;  // no "-0"
    // One byte is held back for the terminating zero.
    const auto end = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, 15).ptr;
    *end = '\0';
}

// The value as the grid reads back its 15 figures. A value that is exactly a 4-byte float
// (a spectrum's point) is read as the shortest decimal that gives back that float: 0.95,
// not 0.949999988079071.
double round_15(double v)
{
    // Only a value that survives the round trip through float takes the shortest-float path; any
    // other finite value goes through the 15-figure path below.
    if (const float f = float(v); double(f) == v && std::isfinite(f)) {
        char buf[40];
        const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
        double back = v;
        // If parsing failed, back still holds v, so the value comes back unchanged.
        std::from_chars(buf, end, back);
        return back;
    }
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    double back = v;
    std::from_chars(buf, end, back);
    return back;
}

// Flags are ORed together. Cell ranges on the same sheet grow to their bounding box, so B2:B2
// merged with D5:D5 gives B2:D5. Ranges on different sheets cannot share one box, so the merged
// notice asks for a full redraw.
void merge(change_notice& into, const change_notice& n)
{
    into.sheets |= n.sheets;
    into.palette |= n.palette;
    into.selection |= n.selection;
    into.everything |= n.everything;
    if (n.sheet >= 0 && n.cells) {
        if (into.sheet < 0 || !into.cells) {
            into.sheet = n.sheet;
            into.cells = n.cells;
        } else if (into.sheet != n.sheet) {
            into.everything = true;
        } else {
            cell_range& r = *into.cells;
            r.top = std::min(r.top, n.cells->top);
            r.left = std::min(r.left, n.cells->left);
            r.bottom = std::max(r.bottom, n.cells->bottom);
            r.right = std::max(r.right, n.cells->right);
        }
    }
}

// The xlsx writer and reader installed at start, held so the model never calls the file formats
// directly.
struct excel_format {
    book_writer writer;
    book_reader reader;
};

excel_format& excel()
{
    // A function-local static, created on first use and shared by install_excel_format and the two
    // getters.
    static excel_format f;
    return f;
}

}  // namespace

void install_excel_format(book_writer writer, book_reader reader)
{
    // Each call replaces both the writer and the reader.
    excel().writer = std::move(writer);
    excel().reader = std::move(reader);
}
const book_writer& excel_writer() { return excel().writer; }
const book_reader& excel_reader() { return excel().reader; }

std::array<basics::colour_value, palette_size> standard_palette()
{
    // The office suites' standard 56 colours, as RRGGBB.
    static constexpr std::uint32_t rgb_hex[palette_size] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    // Each packed value is split by shifts: bits 16 to 23 give red, bits 8 to 15 give green, and
    // the low byte gives blue.
    std::array<basics::colour_value, palette_size> p{};
    for (int i = 0; i < palette_size; ++i)
        p[i] = basics::rgb(int(rgb_hex[i] >> 16), int((rgb_hex[i] >> 8) & 0xFF), int(rgb_hex[i] & 0xFF));
    return p;
}

// ---------------------------------------------------------------------------------------

sheet_book::sheet_book()
    : palette_(standard_palette()),
      decimal_point_(QLocale::system().decimalPoint()),
      formulas_(std::make_unique<formula_cache>())
{
    // Falls back to "." when the locale gives no separator, so number_text and read_number always
    // have one.
    if (decimal_point_.isEmpty())
        decimal_point_ = QStringLiteral(".");
    // A workbook starts with, and always keeps, at least one sheet.
    sheets_.push_back(std::make_unique<sheet>(QStringLiteral("Sheet1")));
    // Writes the false colours into the palette with last_index 50 and first_index 10, matching
    // the default first_false_index_ and last_false_index_.
    set_false_colors_in_palette(basics::rgb(255, 0, 0), basics::rgb(255, 255, 255), 50, 10,
                                basics::rgb(0, 0, 255));
}

sheet_book::~sheet_book() = default;

void sheet_book::set_decimal_point(const QString& point)
{
    decimal_point_ = point.isEmpty() ? QStringLiteral(".") : point;
    notify({.everything = true});
}

// No bounds check here; every caller checks the index first or uses active_.
sheet_book::sheet& sheet_book::at(int index) { return *sheets_[std::size_t(index)]; }
const sheet_book::sheet& sheet_book::at(int index) const { return *sheets_[std::size_t(index)]; }

// ---- Notices ----

void sheet_book::notify(change_notice n)
{
    // Inside an update bracket the first notice is stored and later ones are merged into it.
    // Nothing reaches the listener until end_update.
    if (update_depth_ > 0) {
        if (!pending_)
            pending_ = n;
        else
            merge(*pending_, n);
        return;
    }
    if (listener_)
        listener_(n);
}

void sheet_book::cells_changed(int s, const cell_range& r)
{
    change_notice n;
    n.sheet = s;
    n.cells = r;
    // Formulas elsewhere may follow the change.
    n.everything = formulas_->count > 0;
    notify(n);
}

void sheet_book::selection_changed() { notify({.selection = true}); }

void sheet_book::sheets_changed()
{
    // Adding, removing or renaming a sheet changes what formula references resolve to, so the
    // cache is rebuilt before views are told.
    formulas_->restructure();
    notify({.sheets = true, .selection = true, .everything = true});
}

void sheet_book::begin_update() { ++update_depth_; }

void sheet_book::end_update()
{
    // An end_update without a matching begin_update is ignored, so the depth never goes negative.
    if (update_depth_ == 0)
        return;
    // Only the outermost end_update delivers the merged notice; the pending notice is cleared
    // before the listener runs.
    if (--update_depth_ == 0 && pending_) {
        const change_notice n = *pending_;
        pending_.reset();
        if (listener_)
            listener_(n);
    }
}

// ---- Sheets ----

QString sheet_book::sheet_name(int index) const
{
    return index >= 0 && index < sheet_count() ? at(index).name : QString();
}

void sheet_book::set_active_sheet(int index)
{
    // Choosing the sheet that is already active sends no notice.
    if (index < 0 || index >= sheet_count() || index == active_)
        return;
    active_ = index;
    notify({.sheets = true, .selection = true, .everything = true});
}

int sheet_book::append_sheet()
{
    // Names are compared without case. With "Sheet1" and "sheet3" present, this picks "Sheet2".
    // The loop always ends, because there are only finitely many sheets.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Sheet%1").arg(n);
        const bool taken = std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& s) {
            return s->name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken) {
            sheets_.push_back(std::make_unique<sheet>(name));
            sheets_changed();
            return sheet_count() - 1;
        }
    }
}

void sheet_book::rename_sheet(int index, const QString& name)
{
    if (index < 0 || index >= sheet_count())
        return;
    at(index).name = name;
    sheets_changed();
}

bool sheet_book::remove_sheet(int index)
{
    // Refuses to remove the only sheet.
    if (index < 0 || index >= sheet_count() || sheet_count() <= 1)
        return false;
    // Removes the sheet's formulas from the book-wide count, which decides whether calculation and
    // full redraws are needed.
    formulas_->count -= at(index).formulas;
    sheets_.erase(sheets_.begin() + index);
    // The active index follows its sheet when an earlier sheet goes. It steps back when it would
    // point past the end: with three sheets and sheet 2 active, removing sheet 0 or sheet 2 leaves
    // sheet 1 active. If the active sheet itself is removed, the next sheet becomes active at the
    // same index.
    if (active_ > index || active_ >= sheet_count())
        active_ = std::max(0, active_ - 1);
    sheets_changed();
    return true;
}

void sheet_book::delete_last_sheet()
{
    // The last remaining sheet stays: a workbook always has one.
    if (sheet_count() <= 1)
        return;
    // Set directly, with no notice; remove_sheet sends one. With exactly two sheets, active_
    // becomes 1 and then drops to 0 when sheet 1 is removed.
    active_ = 1;
    remove_sheet(sheet_count() - 1);
}

void sheet_book::clear_workbook()
{
    sheets_.clear();
    sheets_.push_back(std::make_unique<sheet>(QStringLiteral("Sheet1")));
    active_ = 0;
    // Nothing is left that holds a formula.
    formulas_->count = 0;
    sheets_changed();
}

bool sheet_book::select_sheet(const QString& name)
{
    bool found = false;
    int chosen = active_;
    // The loop runs to the end, so when several names match without case, the last one wins. With
    // no match, chosen stays active_ and set_active_sheet returns without a notice.
    for (int i = 0; i < sheet_count(); ++i)
        if (at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            chosen = i;
            found = true;
        }
    set_active_sheet(chosen);
    return found;
}

void sheet_book::create_sheet(const QString& name)
{
    sheets_.push_back(std::make_unique<sheet>(name));
    sheets_changed();
}

QString sheet_book::active_sheet_name() const { return at(active_).name; }

void sheet_book::choose_sheet(const QString& name)
{
    // An exact match with the active sheet's name skips the search.
    if (name != at(active_).name)
        select_sheet(name);
}

void sheet_book::show()
{
    if (show_handler_)
        show_handler_();
}

// ---- Cells ----

const sheet_book::cell* sheet_book::find(int s, int row, int column) const
{
    // Only the sheet index is checked here; sheet::find handles the row and column.
    if (s < 0 || s >= sheet_count())
        return nullptr;
    return at(s).find(row, column);
}

cell_kind sheet_book::kind(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    return c ? c->kind : cell_kind::empty;
}

int sheet_book::brush(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    // -1 stands for a missing cell as well as for a cell without a brush.
    return c ? c->brush : -1;
}

QString sheet_book::number_text(double v) const
{
    char buf[40];
    format_15(v, buf);
    QString t = QString::fromLatin1(buf);
    // Only "." appears as the separator in the output of format_15, so replacing it is enough.
    if (decimal_point_ != QLatin1String("."))
        t.replace(QLatin1Char('.'), decimal_point_);
    return t;
}

QString sheet_book::number_text(double v, const cell_format& f) const
{
    QString t;
    switch (f.style) {
    case cell_format::general:
        return number_text(v);
    case cell_format::fixed:
        // 'f' uses a fixed number of decimals and 'E' uses scientific form. For percent, 0.125
        // with one decimal gives "12.5%", which becomes "12,5%" when the separator is ",".
        t = QString::number(v, 'f', f.decimals);
        break;
    case cell_format::scientific:
        t = QString::number(v, 'E', f.decimals);
        break;
    case cell_format::percent:
        t = QString::number(v * 100, 'f', f.decimals) + QLatin1Char('%');
        break;
    }
    if (decimal_point_ != QLatin1String("."))
        t.replace(QLatin1Char('.'), decimal_point_);
    return t;
}

QString sheet_book::typed_text(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case cell_kind::number:
        return number_text(c->value);
    case cell_kind::text:
    case cell_kind::formula:
        // Text and formula cells keep their typed string in the sheet's strings at the cell's
        // slot. For a formula that string includes the leading "=".
        return at(s).strings[c->slot];
    case cell_kind::empty:
        break;
    }
    return {};
}

void sheet_book::ensure_calculated() const
{
    if (!formulas_->dirty)
        return;
    // Cleared before calculating, so a read that happens during calculation does not start
    // calculation again.
    formulas_->dirty = false;
    // With no formulas left, the engine is dropped and the cache is rebuilt empty. The dirty flag
    // is cleared again after restructure.
    if (formulas_->count <= 0) {
        formulas_->drop_engine();
        formulas_->restructure();
        formulas_->dirty = false;
        return;
    }
    calculate_formulas(sheets_, *formulas_);
}

QString sheet_book::display_text(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    if (!c)
        return {};
    // A format id that is out of range shows with the default format at id 0.
    const cell_format& f = c->format < formats_.size() ? formats_[c->format] : formats_[0];
    switch (c->kind) {
    case cell_kind::number:
        return number_text(c->value, f);
    case cell_kind::text:
        return at(s).strings[c->slot];
    case cell_kind::formula: {
        ensure_calculated();
        const formula_value& v = at(s).results[c->slot];
        // Text, error and boolean results show their text, for example "#DIV/0!" or "TRUE".
        return v.kind == formula_value::is_number ? number_text(v.number, f) : v.text;
    }
    case cell_kind::empty:
        break;
    }
    return {};
}

std::optional<double> sheet_book::numeric_value(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    if (!c)
        return std::nullopt;
    // A cell stored as text has no numeric value here, even when its text reads as a number (see
    // set_literal_text).
    if (c->kind == cell_kind::number)
        return c->value;
    if (c->kind == cell_kind::formula) {
        ensure_calculated();
        const formula_value& v = at(s).results[c->slot];
        if (v.kind == formula_value::is_number)
            return v.number;
    }
    return std::nullopt;
}

void sheet_book::put(int s, int row, int column, const cell& c, const QString* text)
{
    // Writes outside the book or the sheet are dropped without any notice.
    if (s < 0 || s >= sheet_count() || !valid_address(row, column))
        return;
    sheet& sh = at(s);
    const int before = sh.formulas;
    sh.put(row, column, c, text);
    // The count changes by the difference in the sheet's own formula count, so replacing a formula
    // with a number lowers it by one and writing a formula over a formula leaves it unchanged.
    formulas_->count += sh.formulas - before;
    formulas_->changed(s, row, column);
    cells_changed(s, {row, column, row, column});
}

void sheet_book::set_text(int s, int row, int column, const QString& text)
{
    if (text.isEmpty()) {
        clear_cell(s, row, column);
        return;
    }
    // Starts from the old cell's brush and format, so typing never loses a cell's look.
    cell c = styled(s, row, column);
    // Formula text is checked before numbers, so a typed "=1" becomes a formula and not text.
    if (is_formula_text(text)) {
        c.kind = cell_kind::formula;
        put(s, row, column, c, &text);
        return;
    }
    if (const auto v = read_number(text, decimal_point_)) {
        c.kind = cell_kind::number;
        c.value = *v;
        put(s, row, column, c, nullptr);
        return;
    }
    c.kind = cell_kind::text;
    put(s, row, column, c, &text);
}

void sheet_book::set_literal_text(int s, int row, int column, const QString& text)
{
    if (text.isEmpty()) {
        clear_cell(s, row, column);
        return;
    }
    cell c = styled(s, row, column);
    c.kind = cell_kind::text;
    put(s, row, column, c, &text);
}

void sheet_book::set_number(int s, int row, int column, double value)
{
    if (!std::isfinite(value)) {
        // Infinite and NaN values cannot be stored as numbers, so their text is stored literally.
        set_literal_text(s, row, column, QString::number(value));
        return;
    }
    cell c = styled(s, row, column);
    c.kind = cell_kind::number;
    c.value = value;
    put(s, row, column, c, nullptr);
}

void sheet_book::clear_cell(int s, int row, int column)
{
    const cell* old = find(s, row, column);
    // A cell that does not exist is already empty, so nothing is written and no notice is sent.
    if (!old)
        return;
    // A default cell is empty; it keeps the old brush and format, so clearing a cell removes only
    // its content.
    cell c;
    c.brush = old->brush;
    c.format = old->format;
    put(s, row, column, c, nullptr);
}

void sheet_book::set_brush(int s, int row, int column, int palette_index)
{
    // -1 removes the brush; any other index must lie within the palette.
    if (palette_index < -1 || palette_index >= palette_size)
        return;
    if (s < 0 || s >= sheet_count() || !valid_address(row, column))
        return;
    sheet& sh = at(s);
    const cell* old = sh.find(row, column);
    // Goes straight to the sheet instead of through put, because the content stays the same and
    // the formula cache needs no update. The notice is sent only when set_style reports a change.
    if (sh.set_style(row, column, std::int8_t(palette_index), old ? old->format : 0)) {
        change_notice n;
        n.sheet = s;
        n.cells = cell_range{row, column, row, column};
        notify(n);
    }
}

sheet_book::cell sheet_book::styled(int s, int row, int column) const
{
    cell c;
    if (const cell* old = find(s, row, column)) {
        c.brush = old->brush;
        c.format = old->format;
    }
    return c;
}

std::uint16_t sheet_book::format_id(const cell_format& f)
{
    // Formats are interned by linear search, so equal formats share one id.
    const auto it = std::find(formats_.begin(), formats_.end(), f);
    if (it != formats_.end())
        return std::uint16_t(it - formats_.begin());
    // When the 16-bit ids are used up, a new format falls back to id 0, the default.
    if (formats_.size() >= 0xFFFF)
        return 0;
    formats_.push_back(f);
    return std::uint16_t(formats_.size() - 1);
}

cell_format sheet_book::format(int s, int row, int column) const
{
    const cell* c = find(s, row, column);
    return c && c->format < formats_.size() ? formats_[c->format] : cell_format{};
}

namespace {

cell_format checked(cell_format f)
{
    // Decimals above 15 become 15, an unknown style becomes general, and a font colour outside the
    // palette becomes -1 (none).
    f.decimals = std::min<std::uint8_t>(f.decimals, 15);
    if (f.style > cell_format::percent)
        f.style = cell_format::general;
    if (f.font_colour < -1 || f.font_colour >= palette_size)
        f.font_colour = -1;
    return f;
}

}  // namespace

void sheet_book::set_format(const cell_range& r, const cell_format& wanted)
{
    restyle(active_, r, [&](const cell_format&) { return wanted; });
}

void sheet_book::set_number_format(const cell_range& r, cell_format::style_t style, int decimals)
{
    restyle(active_, r, [&](const cell_format& old) {
        // Only style and decimals change, so each cell's font colour and other format fields stay.
        cell_format f = old;
        f.style = style;
        f.decimals = std::uint8_t(std::clamp(decimals, 0, 15));
        return f;
    });
}

void sheet_book::restyle(int s, const cell_range& r, const std::function<cell_format(const cell_format&)>& change)
{
    if (s < 0 || s >= sheet_count())
        return;
    sheet& sh = at(s);
    // The range is clipped to the sheet. A range that lies wholly outside, for example one with
    // top beyond max_rows, becomes inverted and is rejected next.
    const cell_range n{std::max(1, r.top), std::max(1, r.left), std::min(max_rows, r.bottom), std::min(max_columns, r.right)};
    if (n.top > n.bottom || n.left > n.right)
        return;
    // Few distinct formats meet in one range: each old one is changed once.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> done;
    // Each distinct old id is changed and interned once, then found in done for every further cell
    // with that id.
    auto new_id = [&](std::uint16_t old) {
        for (const auto& [from, to] : done)
            if (from == old)
                return to;
        const std::uint16_t id = format_id(checked(change(old < formats_.size() ? formats_[old] : formats_[0])));
        done.emplace_back(old, id);
        return id;
    };
    // Small ranges give every cell the format, empty ones included. Larger ranges, for example 300
    // by 300 cells (90,000, above 65,536), restyle only cells that already exist.
    if (static_cast<long long>(n.height()) * n.width() <= format_fill_limit) {
        for (int c = n.left; c <= n.right; ++c)
            for (int row = n.top; row <= n.bottom; ++row) {
                const cell* old = sh.find(row, c);
                sh.set_style(row, c, old ? old->brush : std::int8_t(-1), new_id(old ? old->format : 0));
            }
    } else {
        // The cells are gathered before any is restyled, so set_style never runs inside for_each.
        std::vector<std::pair<int, int>> used;
        sh.for_each([&](int row, int c) {
            if (n.contains(row, c))
                used.emplace_back(row, c);
        });
        for (const auto& [row, c] : used) {
            const cell* old = sh.find(row, c);
            sh.set_style(row, c, old->brush, new_id(old->format));
        }
    }
    notify({.sheet = s, .cells = n});
}

int sheet_book::palette_index_of(basics::colour_value c) const
{
    // Each palette entry is compared by squared distance over the three 8-bit channels. Ties keep
    // the earliest entry, and an exact match ends the search.
    int best = 0;
    long long best_distance = -1;
    for (int i = 0; i < palette_size; ++i) {
        const basics::colour_value p = palette_[std::size_t(i)];
        long long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int x = int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF);
            d += x * x;
        }
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
        if (d == 0)
            break;
    }
    return best;
}

int sheet_book::last_row(int s) const { return s >= 0 && s < sheet_count() ? at(s).last_row() : 0; }
int sheet_book::last_column(int s) const { return s >= 0 && s < sheet_count() ? at(s).last_column() : 0; }
std::size_t sheet_book::cell_count(int s) const { return s >= 0 && s < sheet_count() ? at(s).cell_count() : 0; }

void sheet_book::for_each_cell(int s, const std::function<void(int, int)>& visit) const
{
    if (s >= 0 && s < sheet_count())
        at(s).for_each(visit);
}

QString sheet_book::circular_reference() const
{
    ensure_calculated();
    // With no formulas left, an old circular-reference record is not reported.
    if (!formulas_->circular || formulas_->count <= 0)
        return {};
    const auto [s, row, column] = *formulas_->circular;
    QString letters;
    // Base-26 letters without a zero digit: column 28 gives "B" (27 % 26 = 1), then c becomes 1
    // and gives "A", so the result is "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return (s >= 0 && s < sheet_count() ? sheet_name(s) : QString()) + QStringLiteral("!") + letters + QString::number(row);
}

void sheet_book::recalculate()
{
    // Rebuilding the cache forces every formula to be calculated again, even when nothing is
    // marked dirty.
    formulas_->restructure();
    ensure_calculated();
    notify({.everything = true});
}

// ---- Active cell and selection ----

void sheet_book::set_active_cell(int row, int column)
{
    if (!valid_address(row, column))
        return;
    sheet& sh = at(active_);
    sh.active_row = row;
    sh.active_col = column;
    // The selection collapses to the new active cell.
    sh.selection = {row, column, row, column};
    selection_changed();
}

void sheet_book::set_selection(const cell_range& r)
{
    // Corners given in either order are normalised first, so top 5 and bottom 2 become rows 2 to
    // 5, and then each edge is clamped to the sheet.
    cell_range n{std::min(r.top, r.bottom), std::min(r.left, r.right), std::max(r.top, r.bottom),
                 std::max(r.left, r.right)};
    n.top = std::clamp(n.top, 1, max_rows);
    n.bottom = std::clamp(n.bottom, 1, max_rows);
    n.left = std::clamp(n.left, 1, max_columns);
    n.right = std::clamp(n.right, 1, max_columns);
    sheet& sh = at(active_);
    sh.selection = n;
    // An active cell left outside the new selection moves to its top-left corner.
    if (!n.contains(sh.active_row, sh.active_col)) {
        sh.active_row = n.top;
        sh.active_col = n.left;
    }
    selection_changed();
}

cell_range sheet_book::selection() const { return at(active_).selection; }
QString sheet_book::active_cell_text() const { return typed_text(active_, at(active_).active_row, at(active_).active_col); }
int sheet_book::active_row() const { return at(active_).active_row; }
int sheet_book::active_column() const { return at(active_).active_col; }
int sheet_book::selection_width() const { return at(active_).selection.width(); }
int sheet_book::selection_height() const { return at(active_).selection.height(); }

// ---- Palette ----

basics::colour_value sheet_book::palette_colour(int index) const
{
    // An index outside the palette reads as white.
    return index >= 0 && index < palette_size ? palette_[std::size_t(index)] : basics::rgb(255, 255, 255);
}

void sheet_book::set_palette_colour(int index, basics::colour_value c)
{
    if (index < 0 || index >= palette_size)
        return;
    // Only the low 24 bits (the three channels) are kept.
    palette_[std::size_t(index)] = c & 0xFFFFFFu;
    notify({.palette = true});
}

// ---- The cell interface of objects ----

void sheet_book::write_cell_text(const QString& sheet, int row, int column, const QString& text)
{
    choose_sheet(sheet);
    set_text(active_, row, column, text);
}

void sheet_book::write_cell_number(const QString& sheet, int row, int column, long double value)
{
    choose_sheet(sheet);
    const double v = double(value);
    if (!std::isfinite(v)) {
        // read_number rejects non-finite values, so this text is stored as text.
        set_text(active_, row, column, number_text(v));
        return;
    }
    // The grid reads back the 15 figures written.
    set_number(active_, row, column, round_15(v));
}

void sheet_book::write_cell_formula(const QString& sheet, int row, int column, const QString& formula)
{
    choose_sheet(sheet);
    set_text(active_, row, column, QStringLiteral("=") + formula);
}

QString sheet_book::read_cell_text(const QString& sheet, int row, int column)
{
    choose_sheet(sheet);
    return display_text(active_, row, column);
}

long double sheet_book::read_cell_number(const QString& sheet, int row, int column)
{
    choose_sheet(sheet);
    if (const auto v = numeric_value(active_, row, column))
        return *v;
    // Falls back to the shown text read as a number, with 0 when that text does not read as one.
    return read_number(display_text(active_, row, column), decimal_point_).value_or(0.0);
}

bool sheet_book::cell_contains_number(const QString& sheet, int row, int column)
{
    choose_sheet(sheet);
    // The displayed text carries the user's separator, which text_to_real alone does not read.
    return read_number(display_text(active_, row, column), decimal_point_).has_value();
}

void sheet_book::line(const QString& text)
{
    // Finds the first row of column 1 whose shown text is empty and writes the text there, so
    // successive calls fill column 1 downwards.
    const int r = at(active_).first_empty_in_column(1, [this](int row) {
        return display_text(active_, row, 1).isEmpty();
    });
    set_text(active_, r, 1, text);
}

void sheet_book::paste_to_cell(const QString& sheet)
{
    // Nothing is pasted when no sheet has that name.
    if (!select_sheet(sheet))
        return;
    ui::busy_cursor busy;
    // The update bracket merges all notices from the paste into one, delivered when the bracket
    // closes.
    objects::workbook_update bracket(*this);
    // With no clipboard source set, an empty text is pasted.
    paste_text(clipboard_source_ ? clipboard_source_() : QString(), active_row(), active_column());
}

void sheet_book::clear_sheet()
{
    sheet& sh = at(active_);
    // Every row goes, so the sheet's formulas leave the count in full.
    formulas_->count -= sh.formulas;
    sh.clear_from_row(1);
    formulas_->restructure();
    notify({.sheet = active_, .everything = true});
}

void sheet_book::clear_sheet_starting_at_line(int row)
{
    sheet& sh = at(active_);
    // Nothing is done when the sheet has no rows at or after row, or has no columns in use.
    if (sh.last_row() < row || sh.last_column() == 0)
        return;
    const int before = sh.formulas;
    // Rows below 1 are treated as 1, which clears the whole sheet.
    sh.clear_from_row(std::max(row, 1));
    // Only the formulas in the cleared rows leave the count, measured by the change in the sheet's
    // own count.
    formulas_->count += sh.formulas - before;
    formulas_->restructure();
    notify({.sheet = active_, .everything = true});
}

}  // namespace workbook
