#pragma once
// What convert and plot share: the spectrum file formats by name, content and extension,
// reading a spectrum through the model's imports, and the unit and format options.

#include "headless/spectrum_files.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace cli {

// A row of the spectrum format registry; null: no format.
using format_row = const spectra::spectrum_format*;

// By the registry's CLI names ("tracto-cli formats" lists them).
format_row format_from_name(const QString& name);
// By the registry's extension map (any case).
format_row format_from_extension(const QString& file_name);
// An input file's format without --from: the registry's content checks on its first
// bytes decide first, then its extension.
format_row format_for_input(const QString& file_name);
QString format_name(format_row f);
// The formats written by convert.
bool is_export_format(format_row f);
// keyword-csv: the table is found by --keyword.
using headless::needs_keyword;

// Reads the file into the spectrum through the row's import operation, with the
// options (column, spectrum number, type, angle, keyword) in place of the window's
// questions. On failure reports why on standard error (the import's own messages are
// already there) and answers false.
bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f,
                     const spectra::import_options& options);

using headless::set_unit_as_confirmed;
using headless::unit_answering_services;
using headless::unit_from_option;

// Writes the spectrum in a written format, without the format dialogs; false when it
// could not.
bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f);

// "W,D" with 16-bit integers.
bool read_number_format(const QString& text, std::int16_t& width, std::int16_t& decimals);

}  // namespace cli
