#pragma once
// What the spectrum format files share: the file and its lines, numbers, the two
// resamplings (the refining one of the spectrum's own tables and the equidistant one
// of the instrument formats), the descending-file rule, questions that repeat until
// answered validly, and the cursors.

#include "basics/number_text.h"   // text_to_real, text_to_int, text_to_single
#include "basics/pair_sort.h"
#include "platform/ui_services.h"  // busy_cursor
#include "basics/text_file.h"     // read_whole_file
#include "basics/text_fields.h"   // nth_word, nth_tab_field, nth_comma_field, commas_to_points, trim_text
#include "spectra/formats/spectrum_format.h"
#include "spectra/text_tables.h"  // line_cursor, token_reader, read_real, max_short_line, line parsers
#include "spectra/xy_resampling.h"  // xy_pairs, refined_point_count, interpolate_onto_grid

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace spectra {

// ---- Messages shared by several formats ----------------------------------------------

// The address the customer-facing messages name.
extern const QString support_email;
extern const QString not_enough_message;       // "Warning: not enough data points!"
extern const QString zero_interval_message;    // "Problem with xy-import: data interval is zero!"
extern const QString not_exported_message;     // "Error - file not exported!"

// ---- Cursor ----------------------------------------------------------------------------

// The wait cursor for a scope; the arrow again at its end.
using ui::busy_cursor;

// ---- Files -----------------------------------------------------------------------------

using basics::read_whole_file;  // the whole file; false when it cannot be opened or read
// Replaces the file atomically with the bytes; "Error - file not exported!" when that fails.
bool replace_file(const QString& file_name, const QByteArray& bytes);
// Lines as 8-bit text (Windows-1252), each ended by CR LF.
QByteArray text_file_bytes(const QStringList& lines);

// ---- Lines -----------------------------------------------------------------------------

// A short line: its first max_short_line (255) characters.
inline QByteArrayView short_line(QByteArrayView line) { return line.first(std::min(line.size(), max_short_line)); }
// Every line of the bytes as text (Windows-1252), line ends as line_cursor cuts them;
// short: each cut to 255 characters.
QStringList text_lines(QByteArrayView bytes, bool short_lines);
// Whether a line starts with a keyword (exact or ignoring case).
bool starts_with(const QString& line, const QString& keyword, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// ---- Numbers ---------------------------------------------------------------------------

// text_to_real into a 4-byte float; false (out untouched) when the text is no number.
bool text_to_float(const QString& text, float& out);

// ---- Units -----------------------------------------------------------------------------

// The x unit a file states in words: a spectral unit sets the unit code (and with it the
// x axis texts); another unit (seconds, Hz, pixels) sets unit none and puts the file's
// text on the axis, the numbers kept as they are; an empty or "arbitrary" unit puts the
// text on the axis and leaves the code unchanged. Answers whether a spectral unit was set.
bool take_x_unit_text(import_data& data, const QString& text);
// The y quantity a file states by a short code or a word ("A", "%T", "ABSORBANCE",
// "Counts"): the y axis text names it, with "%" as its unit where the code says so.
void take_y_unit_text(import_data& data, const QString& text);

// ---- Resampling ------------------------------------------------------------------------

// How the pairs are put in order before the equidistant resampling.
enum class pair_order {
    reverse_and_sort,  // reversed when x[0] > x[n-1], then the stable exchange sort
    sort_only,         // the exchange sort without the reversal
    as_read,           // neither: the pairs are taken in the file's order
};

// The equidistant resampling of the instrument formats: n pairs onto n points from x_min
// to x_max. Ordered as `order` says; y_out[0] = y[0]; for i > 0 the target
// X = x_min + (x_max - x_min) i/(n - 1) (a 4-byte float), a search position p starting
// at 1 advances (never backwards, never past the last pair) while x[p] < X, and y_out[i]
// interpolates linearly between pairs p - 1 and p (a zero-width interval gives the left
// value). x and y are reordered in place.
std::vector<float> resample_equidistant(std::vector<float>& x, std::vector<float>& y, float x_min, float x_max,
                                        pair_order order = pair_order::reverse_and_sort);

// The collected pairs resampled into the result: points = their count, x_min and x_max
// their range (xy_pairs keeps the running minimum and maximum, starting at 1e10 and
// -1e10 unless given), values resampled. Fewer than one pair sets nothing.
void take_equidistant(import_data& data, xy_pairs& pairs, pair_order order = pair_order::reverse_and_sort);

// take_equidistant for a table whose unreadable lines were kept as pairs at 0 outside
// the range: when no x was read at all, "Warning: not enough data points!" and nothing
// else is set.
void take_table(import_data& data, xy_pairs& pairs);

// A data line that does not have the expected layout (NanoSpec, NanoCalc): three
// messages naming the line and its index from 0.
void report_unexpected_line(import_data& data, const QString& line, int index);

// The refining resampling of the spectrum's own tables (xy, column, window text,
// keyword tables, the standard table form): the grid takes the range of the pairs and is
// refined to their smallest step (at most max_refined_points); a zero step reports
// "Problem with xy-import: data interval is zero!" and keeps one point per pair. sort:
// the exchange sort after the reversal of descending pairs.
void take_refined(import_data& data, xy_pairs& pairs, bool sort);

// Descending files read without resampling: when x_min > x_max the two are exchanged and
// the values reversed in place. Works on the result's range and values (both must be set).
void apply_descending_rule(import_data& data);
void apply_descending_rule(float& x_min, float& x_max, std::vector<float>& values);

// Pairs from lines through one of the column line parsers (text_tables.h), then the
// refining resampling with sorting. The lines without a separator are reported (text
// from no_separator_text; an empty text is not shown) once per pass over the file as
// the two-pass reading did: before the not-enough message, and again before the data
// are taken. Fewer than 3 pairs: not_enough_text, a problem, nothing else set.
import_data import_parsed_lines(const QStringList& lines,
                                const std::function<column_line(const QString&, float&, float&)>& parse,
                                const std::function<QString(const QString&)>& no_separator_text,
                                const QString& not_enough_text);

// ---- Questions -------------------------------------------------------------------------

// Asks with the input box until `accept` takes the answer, and answers it. A box that
// gives the same refused answer many times in a row (a non-interactive service answering
// a refused preset) ends the asking: nullopt.
std::optional<QString> ask_until(import_questions& questions, const QString& caption, const QString& prompt,
                                 const QString& preset, const std::function<bool(const QString&)>& accept);
// An integer from lo to hi (text_to_int), asked until given; nullopt as above.
std::optional<int> ask_integer(import_questions& questions, const QString& caption, const QString& prompt,
                               const QString& preset, int lo, int hi);

}  // namespace spectra
