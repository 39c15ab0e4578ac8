#pragma once
// What a spectrum file format is made of: the options and questions a reader gets,
// the plain result it answers, and the descriptor row the registry holds
// (spectrum_format_registry.h says how to add one).

#include "spectra/nv_generic_y_field.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace spectra {

// What the caller already knows; a reader asks (import_questions) only for what is
// missing here.
struct import_options {
    // Data column, from 1. Unset: the format's default, or a question where the format
    // asks (the standard format's column box).
    std::optional<int> column;
    // Spectrum number, from 1, for files that hold several; 0: ask when there are several.
    int spectrum = 0;
    // SPC subfile, from 1; 0: asked when the file holds several.
    int subfile = 0;
    // The line that heads the data of a keyword table.
    QString keyword;
    // Row type of a WVASE32 file ("uT", "pR", ...); unset: asked.
    std::optional<QString> spectrum_type;
    // Angle of incidence; negative: asked.
    float angle = -1.0f;
    // The file being read, for the messages that name it.
    QString file_name;
};

// The questions a reader may have to ask. The window's imports ask the user through the
// UI services (ui_questions); tests and fuzzers answer from a script or with the presets
// (preset_answers). Either way an answer always comes back: the designed dialogs have no
// cancel path.
class import_questions {
public:
    virtual ~import_questions() = default;
    // An input box; a cancelled box answers its preset.
    virtual QString input(const QString& caption, const QString& prompt, const QString& preset) = 0;
    // A selection dialog with one drop-down list; the index (from 0) selected when it
    // closed, by either button.
    virtual int choose(const QString& caption, const QString& prompt, const QStringList& items, int current) = 0;
};

// Asks through ui::services(): the window asks the user, tracto-cli's non-interactive
// services answer the presets.
class ui_questions : public import_questions {
public:
    QString input(const QString& caption, const QString& prompt, const QString& preset) override;
    int choose(const QString& caption, const QString& prompt, const QStringList& items, int current) override;
};

// Answers every question with its preset or current item, and counts them.
class preset_answers : public import_questions {
public:
    QString input(const QString&, const QString&, const QString& preset) override;
    int choose(const QString&, const QString&, const QStringList&, int current) override;
    int asked = 0;
};

// What a reader found. Each item is applied to the spectrum only when the reader set it,
// so a reader that stops half way leaves the spectrum as far as it got (apply_import
// applies in the order of the fields below).
struct import_data {
    import_result status = import_result::ok;
    // Shown in this order once the reading is done.
    QStringList messages;
    std::optional<int> points;           // set_number_of_points
    std::optional<float> x_min, x_max;
    // spectral_unit; a unit set by a reader also sets the x axis texts from it, so no
    // text of an earlier unit stays on the axis.
    std::optional<std::uint8_t> unit;
    // Range, count and unit through the spectrum's set_grid (which also sets the x axis
    // texts from the unit); needs points, x_min and x_max; without a unit the spectrum
    // keeps its own.
    bool through_set_grid = false;
    std::optional<QString> comment;
    // The spectrum's in-memory sample texts (OPUS).
    std::optional<QString> sample_name, chemist_name, sample_form;
    // The axes' texts. A reader that reads values but sets no y text leaves the default
    // y text ("y-axis", no unit): the quantity of an earlier file does not stay.
    std::optional<QString> x_axis_text, y_axis_text;
    std::optional<QString> x_unit_text, y_unit_text;
    // Written from index 0 on; positions beyond them keep what set_number_of_points
    // left. At most `points` are taken. A NaN stores nothing: its position keeps what
    // it had (no reader stores a NaN as a value).
    std::vector<float> values;
    bool mark_changed = false;           // the object's changed flag

    void message(const QString& text) { messages << text; }
    // A problem reported with a message; the reading ends.
    import_data& problem(const QString& text)
    {
        messages << text;
        status = import_result::problem;
        return *this;
    }
    // set_grid (n, unit, from, to).
    void set_grid(int n, std::uint8_t u, float from, float to)
    {
        points = n;
        unit = u;
        x_min = from;
        x_max = to;
        through_set_grid = true;
    }
};

// Applies what a reader found, then shows its messages. Answers the reader's status.
import_result apply_import(nv_generic_y_field& s, const import_data& data);

// A reader: the file's bytes in, what it found out. Bounded by the bytes it was given:
// no count from the file sizes anything before the bytes are known to back it.
using format_reader = import_data (*)(QByteArrayView bytes, const import_options& options,
                                      import_questions& questions);
// The file's first bytes (up to format_head_size): true when they are surely this format.
using format_check = bool (*)(QByteArrayView head);
// The spectrum's specified import operation for this row, called with the options (the
// dispatcher and tracto-cli call through it, so an overriding object is honoured).
using import_operation = import_result (*)(nv_generic_y_field& s, const QString& file_name,
                                           const import_options& options);
// A writer: the file's bytes for the spectrum.
using format_writer = QByteArray (*)(const nv_generic_y_field& s);
// The spectrum's specified export operation; ask: with its format dialog where it has
// one (the window), else silent (tracto-cli). True when the file was written.
using export_operation = bool (*)(nv_generic_y_field& s, const QString& file_name, bool ask);

// How many first bytes the content checks see.
inline constexpr qsizetype format_head_size = 4096;

// The cursor while a file import runs.
enum class import_cursor {
    none,          // nothing
    wait,          // the wait cursor while reading, the arrow afterwards
    arrow_at_end,  // only the arrow afterwards (no wait cursor first)
};

// A row's dialog_index for a format beyond the import dialog's specified entries: it is
// listed after them, in the order of the registry's table (dialog_index_of gives its entry).
inline constexpr int appended_dialog_entry = -1;

// One row of the registry.
struct spectrum_format {
    // 1-based entry of the spectrum window's import dialog (the dispatcher's format
    // index); 0: not in the dialog; appended_dialog_entry: after the specified entries.
    int dialog_index = 0;
    const char* caption = "";          // the dialog's type caption, e.g. "JCAMP format"
    const char* pattern = "";          // the dialog's pattern, e.g. "*.dx" or "*.asc;*.sp"
    const char* cli_name = "";         // tracto-cli's --from/--to name, e.g. "jcamp"
    const char* description = "";      // one line for "tracto-cli formats"
    // Extensions (lower case, no dot, blank-separated) by which tracto-cli recognises the
    // format when no content check claimed the file; the first row listing one wins.
    const char* extensions = "";
    format_check looks_like = nullptr;  // may be null: no reliable content check
    format_reader read = nullptr;       // null: not readable yet (the import answers unsupported)
    import_operation import = nullptr;  // the object's import_* operation
    import_cursor cursor = import_cursor::none;
    format_writer write = nullptr;      // null: not written
    export_operation export_to = nullptr;
    int export_index = 0;               // 1-based entry of the export dialog; 0: none
    const char* export_pattern = "";    // the export dialog's pattern, e.g. "*.xy"
    // Reads and writes the whole object (its configuration), not spectrum data: there is
    // no byte reader, and import/export_to do the work.
    bool whole_object = false;

    bool readable() const { return read != nullptr || (whole_object && import != nullptr); }
    bool writable() const { return export_to != nullptr; }
};

// The import of a file through a row: the bytes are read (unreadable when that fails),
// the cursor is shown as the row says, the row's reader runs with ui_questions and the
// result is applied. An unreadable row answers unsupported and changes nothing. This is
// what the specified import_* operations forward to.
import_result import_from_file(nv_generic_y_field& s, const spectrum_format& format, const QString& file_name,
                               import_options options = {});
// The same on bytes in hand, with the given questions (tests, fuzzers).
import_result import_from_bytes(nv_generic_y_field& s, const spectrum_format& format, QByteArrayView bytes,
                                const import_options& options, import_questions& questions);

}  // namespace spectra
