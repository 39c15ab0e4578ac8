#pragma once
// The instrument formats (Ocean Optics, Princeton Instruments, Andor, Avantes, Horiba)
// first read their file into the pairs the instrument software shows, then the pairs
// become the spectrum by the common resampling. The point readers are declared here so
// that tests can compare every pair with the software's own text export.

#include "spectra/formats/spectrum_format.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace spectra {

struct instrument_points {
    std::vector<double> x, y;
    // The spectral unit of x; unset when the file's x has none (pixels, seconds): the
    // spectrum then gets the unit "none" and a message says so.
    std::optional<std::uint8_t> unit;
    QString y_text;        // what the values are, where the file says (counts, %T, ...)
    QStringList messages;  // shown after the reading
    QString problem;       // set: the file gives no spectrum, for this reason

    instrument_points& fail(const QString& why)
    {
        problem = why;
        return *this;
    }
};

// The pairs as a spectrum: points without a finite x or value are left out (a message
// counts them), fewer than two pairs are a problem; otherwise the equidistant resampling
// of the instrument formats (descending files by the usual rule), the unit, the y axis
// text, the messages.
import_data take_instrument_points(instrument_points points);

// The spectrum to read (from 1) of a file that holds `count`: the one given, else asked
// when there are several (the first is the preset). nullopt: out of range (a problem).
std::optional<int> instrument_spectrum_number(int count, const import_options& options,
                                              import_questions& questions, instrument_points& points,
                                              const QString& file_kind);

// Text exports hold no count of their lines: a last line without its line end is the
// only sign of a file cut short, and it is reported (the pairs are kept).
void note_unended_last_line(QByteArrayView bytes, instrument_points& points);

// The numbers of a line of text separated by tabs, semicolons, commas or blanks (a decimal
// comma is taken when the fields are separated by tabs or semicolons). False when a field is
// no number.
bool line_numbers(QByteArrayView line, std::vector<double>& out);

instrument_points read_procspec_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_ocean_text_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_spe_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_sif_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_avantes_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_avantes_text_points(QByteArrayView bytes, const import_options& options, import_questions& questions);
instrument_points read_labspec_points(QByteArrayView bytes, const import_options& options, import_questions& questions);

}  // namespace spectra
