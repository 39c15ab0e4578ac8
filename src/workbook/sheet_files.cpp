// The grid's own stream form ("Binary dump") and the workbook section of configuration
// streams.
//
// Stream form, little-endian:
//   "TWBK", u16 version (1), 56 × u32 palette colours, u16 format count (at least 1)
//   and per format u8 style (0-3), u8 decimals (0-15), i8 text colour (-1-55),
//   u32 sheet count (at least 1),
//   u32 active sheet; per sheet: text name, i32 active row, i32 active column,
//   i32 × 4 selection (top, left, bottom, right), u32 cell count; per cell: u32 row,
//   u16 column, u8 kind (0 style only, 1 number, 2 text, 3 formula), i8 brush,
//   u16 format (index into the formats), then
//   f64 for a number or a text for a text or formula.
//   text: u32 byte count, UTF-8 bytes.
// Every count is checked against the bytes left before anything is made from it.
#include "basics/file_names.h"
#include "basics/generation.h"
#include "platform/ui_services.h"
#include "workbook/sheet_book.h"
#include "workbook/sheet_storage.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace workbook {

namespace {

constexpr char magic[] = "TWBK";
constexpr std::uint16_t stream_version = 1;
// Fixed part of a sheet record: 4 bytes for the name's length prefix, six i32 for the active cell
// and selection, and 4 for the cell count. So 32 bytes, and 64 bytes left can hold at most 2
// sheets.
constexpr qsizetype min_sheet_bytes = 4 + 6 * 4 + 4;
// Fixed part of a cell record: u32 row, u16 column, u8 kind, i8 brush and u16 format make 10
// bytes. A style-only cell has no payload, so 100 bytes left allow at most 10 cells.
constexpr qsizetype min_cell_bytes = 4 + 2 + 1 + 1 + 2;

// Writes a u32 byte count and then the UTF-8 bytes, with no terminator; read_text expects exactly
// this layout.
void write_text(basics::byte_writer& w, const QString& t)
{
    const QByteArray b = t.toUtf8();
    w.u32(std::uint32_t(b.size()));
    w.bytes(b);
}

QString read_text(basics::byte_reader& r)
{
    const std::uint32_t n = r.u32();
    // The count is checked against the bytes left before they are read, so a huge count fails as a
    // read error instead of an oversized allocation.
    r.require(qsizetype(n));
    return QString::fromUtf8(r.bytes(qsizetype(n)));
}

// Content faults are kept apart from basics::read_error: load_stream_form shows a bad_stream's own
// message but replaces a read_error's message with a fixed one.
struct bad_stream : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const QString old_section_warning =
    QStringLiteral("Warning: The old workbook component could not read file content: The rest of the configuration might be still OK");
const QString section_warning =
    QStringLiteral("Warning: Workbook could not read file content: The rest of the configuration might be still OK");

}  // namespace

// Writes the layout in the header comment. Cells go out column by column in ascending column
// order, and within a column in ascending row order, because that is how each column stores them.
QByteArray sheet_book::stream_form() const
{
    basics::byte_writer w;
    w.bytes(QByteArray(magic, 4));
    w.u16(stream_version);
    for (basics::colour_value c : palette_)
        w.u32(c);
    w.u16(std::uint16_t(formats_.size()));
    for (const cell_format& f : formats_) {
        w.u8(f.style);
        w.u8(f.decimals);
        w.i8(f.font_colour);
    }
    w.u32(std::uint32_t(sheet_count()));
    w.u32(std::uint32_t(active_));
    for (const auto& sp : sheets_) {
        const sheet& sh = *sp;
        write_text(w, sh.name);
        w.i32(sh.active_row);
        w.i32(sh.active_col);
        w.i32(sh.selection.top);
        w.i32(sh.selection.left);
        w.i32(sh.selection.bottom);
        w.i32(sh.selection.right);
        // cell_count sums the same row vectors the loops below walk, so the count written matches
        // the records that follow.
        w.u32(std::uint32_t(sh.cell_count()));
        for (std::size_t k = 0; k < sh.columns.size(); ++k) {
            const detail::column& col = sh.columns[k];
            for (std::size_t i = 0; i < col.rows.size(); ++i) {
                const cell& x = col.cells[i];
                w.u32(col.rows[i]);
                w.u16(std::uint16_t(sh.column_numbers[k]));
                w.u8(std::uint8_t(x.kind));
                w.i8(x.brush);
                w.u16(x.format);
                // An empty (style-only) cell gets no payload; text and formula cells write the
                // string held in their slot.
                if (x.kind == cell_kind::number)
                    w.f64(x.value);
                else if (x.kind != cell_kind::empty)
                    write_text(w, sh.strings[x.slot]);
            }
        }
    }
    return w.data();
}

// Throws bad_stream or a read error on the first fault, possibly after filling part of this book.
// It is meant to run on the throwaway book in load_stream_form.
void sheet_book::load_checked_stream(basics::byte_reader& r)
{
    if (r.bytes(4) != QByteArray(magic, 4))
        throw bad_stream("not a workbook stream");
    const std::uint16_t version = r.u16();
    if (version != stream_version)
        throw bad_stream("unknown stream version " + std::to_string(version));
    for (basics::colour_value& c : palette_)
        c = r.u32() & 0xFFFFFFu;
    const std::uint16_t formats = r.u16();
    if (formats == 0)
        throw bad_stream("no formats");
    formats_.clear();
    for (std::uint16_t i = 0; i < formats; ++i) {
        cell_format f;
        const std::uint8_t style = r.u8();
        f.decimals = r.u8();
        f.font_colour = r.i8();
        // A font colour of -1 means none. Any other value must index the palette, and decimals may
        // run from 0 to 15.
        if (style > cell_format::percent || f.decimals > 15 || f.font_colour < -1 || f.font_colour >= palette_size)
            throw bad_stream("damaged cell format");
        f.style = cell_format::style_t(style);
        formats_.push_back(f);
    }
    const std::uint32_t sheets = r.u32();
    const std::uint32_t active = r.u32();
    // Both counts have already been read here, so the bound uses only the bytes left for sheet
    // records. A zero sheet count is rejected as well.
    if (sheets == 0 || qsizetype(sheets) > r.remaining() / min_sheet_bytes)
        throw bad_stream("sheet count " + std::to_string(sheets) + " does not fit the file");
    if (active >= sheets)
        throw bad_stream("active sheet out of range");
    sheets_.clear();
    for (std::uint32_t s = 0; s < sheets; ++s) {
        sheets_.push_back(std::make_unique<sheet>(read_text(r)));
        sheet& sh = *sheets_.back();
        const int row = r.i32(), col = r.i32();
        cell_range sel;
        sel.top = r.i32();
        sel.left = r.i32();
        sel.bottom = r.i32();
        sel.right = r.i32();
        // Rows and columns are 1-based and bounded by max_rows and max_columns; the selection must
        // also be ordered top to bottom and left to right.
        auto in_sheet = [](int rr, int cc) { return rr >= 1 && rr <= max_rows && cc >= 1 && cc <= max_columns; };
        if (!in_sheet(row, col) || !in_sheet(sel.top, sel.left) || !in_sheet(sel.bottom, sel.right) ||
            sel.top > sel.bottom || sel.left > sel.right)
            throw bad_stream("active cell or selection outside the sheet");
        sh.active_row = row;
        sh.active_col = col;
        sh.selection = sel;
        const std::uint32_t cells = r.u32();
        // Bounds the cell count by the bytes left before the loop, with the same 10-byte floor per
        // cell.
        if (qsizetype(cells) > r.remaining() / min_cell_bytes)
            throw bad_stream("cell count " + std::to_string(cells) + " does not fit the file");
        for (std::uint32_t i = 0; i < cells; ++i) {
            const std::uint32_t cr = r.u32();
            const int cc = r.u16();
            const std::uint8_t kind = r.u8();
            const std::int8_t b = r.i8();
            const std::uint16_t format = r.u16();
            if (format >= formats_.size())
                throw bad_stream("cell format out of range");
            if (cr < 1 || cr > std::uint32_t(max_rows) || cc < 1 || cc > max_columns)
                throw bad_stream("cell outside the sheet");
            // A style-only cell with no brush and the default format is rejected, because put
            // removes such cells, so a saved sheet never holds one.
            if (b < -1 || b >= palette_size || kind > 3 || (kind == 0 && b < 0 && format == 0))
                throw bad_stream("damaged cell");
            const int s_index = int(s);
            switch (kind) {
            case 0:
                clear_cell(s_index, int(cr), cc);
                break;
            case 1: {
                const double v = r.f64();
                if (!std::isfinite(v))
                    throw bad_stream("damaged number");
                set_number(s_index, int(cr), cc, v);
                break;
            }
            case 2:
                set_literal_text(s_index, int(cr), cc, read_text(r));
                // If set_literal_text left no cell for this text, the record is treated as
                // damaged.
                if (sh.find(int(cr), cc) == nullptr)
                    throw bad_stream("empty text cell");
                break;
            case 3: {
                const QString f = read_text(r);
                // Formula text must pass is_formula_text before it reaches set_text.
                if (!is_formula_text(f))
                    throw bad_stream("damaged formula");
                set_text(s_index, int(cr), cc, f);
                break;
            }
            }
            sh.set_style(int(cr), cc, b, format);
        }
    }
    active_ = int(active);
    // Bytes left after the last sheet make the whole stream invalid rather than being ignored.
    if (!r.at_end())
        throw bad_stream("bytes after the last sheet");
}

bool sheet_book::load_stream_form(const QByteArray& bytes, QString& error)
{
    // Read into a fresh book, so a damaged stream leaves this one as it was.
    sheet_book fresh;
    // The fresh book takes this book's decimal point before any setter runs on it.
    fresh.decimal_point_ = decimal_point_;
    try {
        basics::byte_reader r(bytes);
        fresh.load_checked_stream(r);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        // A read error means the reader ran short, so a fixed message replaces its own.
        if (dynamic_cast<const basics::read_error*>(&e))
            error = QStringLiteral("the data end early");
        return false;
    }
    // Swapping the sheets hands the old ones to fresh, which frees them on return. The palette,
    // formats and formula count are copied inside one update, and all of it is announced by a
    // single notify.
    begin_update();
    sheets_.swap(fresh.sheets_);
    active_ = fresh.active_;
    palette_ = fresh.palette_;
    formats_ = fresh.formats_;
    formulas_->count = fresh.formulas_->count;
    // The sheets were replaced wholesale, so queued single-cell changes are dropped and the
    // engine's copy is marked for a full rebuild.
    formulas_->restructure();
    notify({.sheets = true, .palette = true, .selection = true, .everything = true});
    end_update();
    return true;
}

// A binary dump is an f32 generation followed by the stream form; load_binary_dump skips those 4
// bytes without reading them.
bool sheet_book::save_binary_dump(const QString& path)
{
    basics::byte_writer w;
    w.f32(basics::current_generation);
    w.bytes(stream_form());
    QFile f(path);
    // A failed open and a short write are reported alike.
    if (!f.open(QIODevice::WriteOnly) || f.write(w.data()) != w.size()) {
        ui::show_message(QStringLiteral("Error: The file ") + path + QStringLiteral(" could not be written."));
        return false;
    }
    return true;
}

bool sheet_book::load_binary_dump(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::show_message(QStringLiteral("Error: The file ") + path + QStringLiteral(" could not be opened."));
        return false;
    }
    const QByteArray bytes = f.readAll();
    QString error;
    // Files shorter than the 4-byte prefix are rejected before parsing; otherwise parsing starts
    // after the prefix.
    if (bytes.size() < 4 || !load_stream_form(bytes.mid(4), error)) {
        if (bytes.size() < 4)
            error = QStringLiteral("the data end early");
        ui::show_message(QStringLiteral("Error: The binary dump ") + path + QStringLiteral(" could not be read (") +
                         error + QStringLiteral("). The workbook is unchanged."));
        return false;
    }
    return true;
}

// ---- Configuration section ----

void sheet_book::store_config(basics::byte_writer& w)
{
    // For targets below generation {320, 2} nothing is written to w, and the user only gets a
    // message.
    if (basics::generation_below(basics::current_generation, {320, 2})) {
        // The old form needs the historic component's own file type, which nothing here writes.
        ui::show_message(QStringLiteral("Error! You are trying to store a configuration in a version < 3.20 without "
                                        "using the old workbook component. The file will be corrupt!"));
        return;
    }
    store_config_file(w);
}

// The content goes through excel_writer into a temporary file, which is read back and written as
// an i32 length followed by the bytes. load_config reads this layout.
void sheet_book::store_config_file(basics::byte_writer& w)
{
    const QString temp = basics::temp_file_name();
    // Fails before anything is written to w.
    if (temp.isEmpty())
        throw basics::read_error("no temporary file for the workbook");
    bool saved = false;
    try {
        // An empty excel_writer, a false return and an exception all count as failure.
        saved = excel_writer() && excel_writer()(temp, to_book_data());
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        ui::show_message(
            QStringLiteral("Error! The workbook could not write its content to the configuration file. No valid "
                           "configuration file generated!") +
            QStringLiteral("\n\r\n\r") +
            QStringLiteral("Possible reason: You pasted a whole worksheet from Office 2010. This is known to "
                           "generate this kind of error.") +
            QStringLiteral("\n\r") +
            QStringLiteral("Solution: Clear the worksheet and copy a single continuous block of columns or rows "
                           "only, but not the whole worksheet."));
    // The section is written from the file as it stands.
    QFile f(temp);
    // The section is still written on failure from whatever the file holds, keeping the length
    // prefix and the sections after it aligned.
    if (!f.open(QIODevice::ReadOnly)) {
        QFile::remove(temp);
        throw basics::read_error("workbook temporary file unreadable");
    }
    const QByteArray bytes = f.readAll();
    f.close();
    // The temporary file is removed on both the failing and the succeeding path.
    QFile::remove(temp);
    w.i32(std::int32_t(bytes.size()));
    w.bytes(bytes);
}

void sheet_book::load_config(basics::byte_reader& r)
{
    // The section's format depends on the generation of the file being read, not on the current
    // one.
    const bool old = basics::generation_below(basics::file_generation, {320, 2});
    const std::int32_t length = r.i32();
    // A negative length, or one longer than the stream, consumes everything left so later sections
    // do not read garbage.
    if (length < 0 || qsizetype(length) > r.remaining()) {
        // A length the stream cannot hold: nothing after it can be trusted.
        ui::show_message(old ? old_section_warning : section_warning);
        r.skip(r.remaining());
        return;
    }
    if (old) {
        // Only the historic component reads its own type; without it the bytes are skipped.
        r.skip(length);
        if (historic_component_)
            ui::show_message(old_section_warning);
        return;
    }
    const QByteArray bytes = r.bytes(length);
    const QString temp = basics::temp_file_name();
    if (temp.isEmpty())
        return;
    bool loaded = false;
    {
        QFile f(temp);
        // The reader runs only when all bytes reached the file; closing first makes sure they are
        // on disk before excel_reader opens the path.
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) {
            f.close();
            book_data book;
            QString error;
            try {
                loaded = excel_reader() && excel_reader()(temp, book, error);
            } catch (const std::exception&) {
                loaded = false;
            }
            // from_book_data runs only after a successful parse, so on any failure the book keeps
            // its content.
            if (loaded)
                from_book_data(book);
        }
    }
    // The temporary file is removed whether or not loading succeeded.
    QFile::remove(temp);
    if (!loaded)
        ui::show_message(section_warning);
}

}  // namespace workbook
