#pragma once
// Reading and writing the lines of the spectrum's text tables: a cursor over a file held
// in memory, number reading that gives exactly what basics::text_to_real gives, the
// line parsers of the xy, column, memo and window text imports, and number text for
// the exports.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace spectra {

// Lines as the file imports take them: at most this many characters.
inline constexpr qsizetype max_short_line = 255;

// ---- Numbers ---------------------------------------------------------------------

// basics::text_to_real on 8-bit text (Windows-1252): the same texts are accepted and
// the same value results, without building a QString (the exactly representable common
// case is computed directly, the rest through strtold as text_to_real does).
bool read_real(QByteArrayView text, long double& value);
// read_real for values kept as 4-byte floats (basics::text_to_float): false as well
// when the value is not finite once rounded to a float.
bool read_float(QByteArrayView text, float& value);

// basics::format_real without its one replacement: a negative value that rounds to
// "-0.0" keeps its minus sign. The text exports write their numbers with it. A value
// within a rounding step of the float limit is cut rather than rounded beyond the limit,
// so that the text reads back as a finite float.
QString format_real_signed(int width, int decimals, float value);

// ---- Lines of a file in memory ------------------------------------------------------

// Walks 8-bit text line by line: a line ends at LF, a CR before it is dropped, a final
// line end adds no empty line (as basics::split_text_lines cuts).
class line_cursor {
public:
    explicit line_cursor(QByteArrayView data) : data_(data) {}
    bool at_end() const { return pos_ >= data_.size(); }
    // The next line; false at the end.
    bool next(QByteArrayView& line);
    // Lines from the current position to the end.
    qsizetype lines_left() const;

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// Sequential text reading of the standard format: a number is the next run of
// characters that are neither blank, tab nor line end, after skipping such characters
// (line ends included); skip_line discards the rest of the current line.
class token_reader {
public:
    explicit token_reader(QByteArrayView data) : data_(data) {}
    // False at the end of the text (nothing but blanks and line ends left).
    bool next_token(QByteArrayView& token);
    bool read_real(long double& value);  // false: end of text or not a number
    bool read_float(float& value);       // as read_real, the value kept as a finite float
    bool read_int(int& value);           // basics::text_to_int of the token
    void skip_line();
    // The rest of the current line (without its line end), then on to the next line.
    QByteArrayView read_line();
    qsizetype lines_left() const { return line_cursor(data_.sliced(pos_)).lines_left(); }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// ---- Line parsers ---------------------------------------------------------------------

// A line of an xy file, taken as a short line: shorter than 4 characters is no
// pair; trimmed, leading no-break spaces removed; x ends at the first ";" (decimal
// commas then become points), else ",", tab, blank or no-break space; y is the trimmed
// rest up to its first ",", tab, blank or no-break space. True when both convert.
bool parse_xy_line(QByteArrayView line, float& x, float& y);

enum class column_line { ignored, no_separator, not_a_pair, pair };

// A line of a column table, y taken from field `column` (from 1) of the rest.
column_line parse_column_line(const QString& line, int column, float& x, float& y);

// A memo line: the xy rules without ";" and with y the whole rest, trimmed of blanks
// and no-break spaces.
column_line parse_memo_line(const QString& line, float& x, float& y);

// A window text line: x = first blank-separated word (micrometres) times 1000, y = word
// kind + 1; lines starting with "{" and empty lines are ignored. A pair whose x or y
// is not a finite float is not a pair.
column_line parse_window_line(const QString& line, int kind, float& x, float& y);

}  // namespace spectra
