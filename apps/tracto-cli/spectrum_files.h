#pragma once
// What convert and plot share: the spectrum file formats by name and by extension,
// reading a spectrum through the model's imports, and the unit and format options.

#include "spectra/nv_generic_y_field.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace cli {

enum class spectrum_format { std_format, xy, xy_columns, window_t, window_rf, window_rb, keyword_csv, spc, pe, v98 };

// "std", "xy", "xy-columns", "window-t", "window-rf", "window-rb", "keyword-csv", "spc",
// "pe", "v98".
std::optional<spectrum_format> format_from_name(const QString& name);
// .std, .xy/.txt/.csv, .spc, .sp, .v98 (any case).
std::optional<spectrum_format> format_from_extension(const QString& file_name);
QString format_name(spectrum_format f);
// The formats written by convert.
bool is_export_format(spectrum_format f);

struct import_options {
    int column = 0;  // 0: not given
    QString keyword;
};

// Reads the file into the spectrum. On failure reports why on standard error (the
// import's own messages are already there) and answers false.
bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, spectrum_format f,
                     const import_options& options);

// A unit name as the range dialog's list has it ("1/cm", "nm", "eV", "micron", "THz",
// "None") or as unit recognition reads it ("wavenumber", "nanometer", ...).
std::optional<std::uint8_t> unit_from_option(const QString& text);
// Sets the unit as the window's unit confirmation does (the range dialog in its unit
// mode, answered headless): the unit and the x axis texts change, the values stay.
void set_unit_as_confirmed(spectra::nv_generic_y_field& s, std::uint8_t unit);

// Writes the spectrum in an export format (std, xy, spc, pe, v98); false when it could not.
bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, spectrum_format f);

// "W,D" with 16-bit integers.
bool read_number_format(const QString& text, std::int16_t& width, std::int16_t& decimals);

}  // namespace cli
