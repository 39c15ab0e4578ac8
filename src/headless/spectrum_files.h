#pragma once
// Spectra read and written without a window: through the model's import and export
// operations, the window's questions answered from options, failures said in words.

#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace headless {

// Answers the range dialog with a chosen unit and leaves everything else to the
// non-interactive services.
class unit_answering_services : public ui::noninteractive_ui_services {
public:
    explicit unit_answering_services(std::uint8_t unit) : unit_(unit) {}
    bool run_dialog(ui::modal_dialog_model& model) override;

private:
    std::uint8_t unit_;
};

// keyword-csv: the table is found by a keyword.
bool needs_keyword(const spectra::spectrum_format* f);

// Reads the file into the spectrum through the row's import operation, with the options
// (column, spectrum number, type, angle, keyword) in place of the window's questions.
// The import's own messages go through the UI services; on failure `error` says why.
bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, const spectra::spectrum_format* f,
                     const spectra::import_options& options, QString& error);

// A unit name as the range dialog's list has it ("1/cm", "nm", "eV", "micron", "THz",
// "None") or as unit recognition reads it ("wavenumber", "nanometer", ...).
std::optional<std::uint8_t> unit_from_option(const QString& text);
// Sets the unit as the window's unit confirmation does (the range dialog in its unit
// mode, answered headless): the unit and the x axis texts change, the values stay.
void set_unit_as_confirmed(spectra::nv_generic_y_field& s, std::uint8_t unit);

// Writes the spectrum in a written format, without the format dialogs; false when it
// could not, with `error` saying why (empty when the export reported it itself).
bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, const spectra::spectrum_format* f,
                    QString& error);

}  // namespace headless
