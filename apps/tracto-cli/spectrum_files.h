#pragma once
// What convert and plot share: the spectrum file formats by name, content and extension,
// reading a spectrum through the model's imports, and the unit and format options.

#include "spectra/formats/spectrum_format_registry.h"
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace cli {

// A row of the spectrum format registry; null: no format.
using format_row = const spectra::spectrum_format*;

// Answers the range dialog with a chosen unit and leaves everything else to the
// non-interactive services.
class unit_answering_services : public ui::noninteractive_ui_services {
public:
    explicit unit_answering_services(std::uint8_t unit) : unit_(unit) {}
    bool run_dialog(ui::modal_dialog_model& model) override;

private:
    std::uint8_t unit_;
};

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
bool needs_keyword(format_row f);

// Reads the file into the spectrum through the row's import operation, with the
// options (column, spectrum number, type, angle, keyword) in place of the window's
// questions. On failure reports why on standard error (the import's own messages are
// already there) and answers false.
bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f,
                     const spectra::import_options& options);

// A unit name as the range dialog's list has it ("1/cm", "nm", "eV", "micron", "THz",
// "None") or as unit recognition reads it ("wavenumber", "nanometer", ...).
std::optional<std::uint8_t> unit_from_option(const QString& text);
// Sets the unit as the window's unit confirmation does (the range dialog in its unit
// mode, answered headless): the unit and the x axis texts change, the values stay.
void set_unit_as_confirmed(spectra::nv_generic_y_field& s, std::uint8_t unit);

// Writes the spectrum in a written format, without the format dialogs; false when it
// could not.
bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f);

// "W,D" with 16-bit integers.
bool read_number_format(const QString& text, std::int16_t& width, std::int16_t& decimals);

}  // namespace cli
