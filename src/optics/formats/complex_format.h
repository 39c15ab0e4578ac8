#pragma once
// What a complex field file format is made of: the options a reader gets, the plain
// result it answers, and the descriptor row the registry holds
// (complex_format_registry.h says how to add one). The readers and writers work on
// bytes; the object's import_* and export_* operations apply them.

#include "optics/nv_generic_complex_field.h"
#include "spectra/formats/spectrum_format.h"  // import_questions, ui_questions, preset_answers

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace optics {

class nv_dielectric_function;

using spectra::import_questions;

// An equidistant grid: `points` positions from x_min to x_max in `unit`.
struct complex_grid {
    int points = 0;
    std::uint8_t unit = 0;
    float x_min = 0;
    float x_max = 0;
};

// What the caller already knows; a reader asks only for what is missing here.
struct complex_options {
    // Columns (from 1) of the real and imaginary part in a standard file with three or
    // more value columns; unset: asked.
    std::optional<int> real_column;
    std::optional<int> imaginary_column;
    // Lines before the rows of a data table.
    int header_lines = 0;
    // The object's name, which the standard format's messages start with.
    QString object_name;
    // The file being read (SOPRA names the object after it).
    QString file_name;
    // Where the n/k tables of the wild rows (sopra-mat, rii-yaml) are evaluated; unset:
    // at the file's own wavelengths, put onto an equidistant grid in micrometres.
    std::optional<complex_grid> grid;
};

// What a reader found. Each item is applied only when the reader set it, in the order
// of the fields below, so a reader that stops half way leaves the field as far as it got.
struct complex_import {
    import_result status = import_result::ok;
    QStringList messages;                    // shown once the values are stored
    std::optional<int> points;               // set_number_of_points
    std::optional<float> x_min, x_max;
    std::optional<QString> comment;
    std::optional<QString> object_name;
    // Written from index 0; positions beyond them keep what they had.
    std::vector<float> real, imaginary;
    // Unequally spaced rows, put onto the grid by resample (refine: the point count
    // follows the smallest step).
    std::optional<complex_rows> rows;
    bool refine = false;
    // The values are n and k: converted to the dielectric function afterwards.
    bool n_and_k = false;
    std::optional<std::uint8_t> unit;        // spectral_unit
    bool axis_texts_from_unit = false;       // set_axis_texts_from_unit
    bool mark_changed = false;

    void message(const QString& text) { messages << text; }
    complex_import& problem(const QString& text)
    {
        messages << text;
        status = import_result::problem;
        return *this;
    }
    // Whether anything reached the arrays.
    bool stores_values() const { return points || !real.empty() || !imaginary.empty() || rows; }
};

// Applies what a reader found (messages shown before the resampling, which may add its
// own), then redraws. Answers the reader's status.
import_result apply_complex_import(nv_generic_complex_field& f, complex_import data);

using complex_reader = complex_import (*)(QByteArrayView bytes, const complex_options& options,
                                          import_questions& questions);
// The object's specified import operation for the row (dielectric-only rows answer
// unsupported for a plain complex field).
using complex_import_operation = import_result (*)(nv_generic_complex_field& f, const QString& file_name,
                                                   const complex_options& options);
// The file's bytes for the field.
using complex_writer = QByteArray (*)(nv_generic_complex_field& f);
// The object's specified export operation; ask: with its dialog where it has one.
using complex_export_operation = bool (*)(nv_generic_complex_field& f, const QString& file_name, bool ask);
// Whole-object rows: the object from the file's bytes.
using object_loader = bool (*)(nv_dielectric_function& d, const QByteArray& bytes);

struct complex_format {
    // 1-based entry of the dielectric function window's import filter; 0: not there.
    int dialog_index = 0;
    const char* caption = "";
    const char* pattern = "";
    const char* cli_name = "";
    const char* description = "";
    const char* extensions = "";      // lower case, blank-separated
    complex_reader read = nullptr;
    complex_import_operation import = nullptr;
    // Read by the dielectric function only (n/k files).
    bool dielectric_only = false;
    complex_writer write = nullptr;
    complex_export_operation export_to = nullptr;
    const char* export_caption = "";
    // 1-based entry of the complex field window's export filter; 0: not there.
    int export_index = 0;
    const char* export_pattern = "";
    object_loader load = nullptr;     // whole-object rows (*.df, *.idf)

    bool readable() const { return read != nullptr || load != nullptr; }
    bool writable() const { return export_to != nullptr; }
};

// The rows (complex_format_registry.cpp lists them).
const complex_format& standard_complex_format();
const complex_format& data_table_format();
const complex_format& sopra_format();
const complex_format& nk_standard_format();
const complex_format& nk_data_table_format();
const complex_format& customer_format_1();
const complex_format& customer_format_2();
const complex_format& nanocalc_complex_format();
const complex_format& ddscat_format();
const complex_format& eps_table_format();
const complex_format& real_binary_format();
const complex_format& imaginary_binary_format();
const complex_format& dielectric_function_file_format();
const complex_format& idf_file_format();
const complex_format& sopra_mat_format();
const complex_format& rii_yaml_format();

// The import of a file through a row: bytes read (a message and unreadable when that
// fails, the field untouched), the wait cursor shown, the reader run with ui_questions
// and the result applied.
import_result import_complex_file(nv_generic_complex_field& f, const complex_format& format,
                                  const QString& file_name, complex_options options = {});
// The same on bytes in hand with the given questions (tests, fuzzers).
import_result import_complex_bytes(nv_generic_complex_field& f, const complex_format& format, QByteArrayView bytes,
                                   complex_options options, import_questions& questions);
// The row's bytes written over the file (atomically), with the wait cursor.
bool export_complex_file(nv_generic_complex_field& f, const complex_format& format, const QString& file_name);

// The standard format's reading (complex_standard_format.cpp), shared with customer
// format 2: with_x reads the x-column form whatever the header says, and resamples
// with the refined point count.
complex_import read_standard_complex(QByteArrayView bytes, const complex_options& options,
                                     import_questions& questions, bool with_x);

namespace formats {
struct nk_table;
}
// An n/k table over micrometres as a reader's result (n_and_k set): onto options.grid
// (linear in the wavelength, end values held beyond the table), else the table's rows
// onto an equidistant grid in micrometres. A refused table gives its messages as the
// problem and stores nothing.
complex_import nk_table_import(const formats::nk_table& table, const complex_options& options);
// The grid's positions as wavelengths in micrometres (not finite where the unit gives
// no wavelength).
std::vector<double> grid_wavelengths_um(const complex_grid& grid);

// ---- Shared pieces --------------------------------------------------------------------

extern const QString cannot_open_message;        // followed by the file name
extern const QString no_output_message;          // "Warning: no output to file!"
// What an import may change, kept to put back when n and k cannot become a dielectric
// function.
struct field_state {
    int points;
    float x_min, x_max;
    std::vector<float> real, imaginary;
    QString comment, object_name;
    std::uint8_t unit;

    explicit field_state(const nv_generic_complex_field& f);
    void restore(nv_generic_complex_field& f) const;
};

extern const QString n_k_input_error;            // "Input error": n and k beyond a dielectric function

// Separator detection of the data table and customer format 1: the row's x, real and
// imaginary part with the per-row messages. customer: a further separator ends the
// imaginary part; x_map turns a read x into the stored one (nullopt: not usable).
struct separated_row {
    float x = 0, real = 0, imaginary = 0;
    bool x_read = false;  // x converted: it counts for the range
};
separated_row read_separated_row(const QString& line, bool customer, complex_import& data);
// The rows of a table (x, real, imaginary) with separator detection, onto the grid.
// Fewer than 3 lines: "Warning: not enough data points!" and nothing else.
void take_separated_rows(const QStringList& lines, bool customer, complex_import& data);

// A value followed by one blank, in the fixed form w/d (the default real form when d < 0).
QString table_value(int width, int decimals, float value);

}  // namespace optics
