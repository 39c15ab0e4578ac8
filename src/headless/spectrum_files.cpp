/*
 * Imports and exports spectra without a window, turning import results into messages and answering
 * the range dialog's unit question from a chosen unit.
 */
#include "headless/spectrum_files.h"

#include "basics/units.h"
#include "spectra/range_dialog_model.h"

namespace headless {

// Sets only the unit editor, "None" for an index beyond the list, and accepts every dialog.
bool unit_answering_services::run_dialog(ui::modal_dialog_model& model)
{
    if (auto* range = dynamic_cast<spectra::range_dialog_model*>(&model))
        range->Unit_editor = spectra::range_dialog_model::unit_items().value(unit_, QStringLiteral("None"));
    return true;
}

bool needs_keyword(const spectra::spectrum_format* f)
{
    return f && QLatin1String(f->cli_name) == QLatin1String("keyword-csv");
}

bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, const spectra::spectrum_format* f,
                     const spectra::import_options& options, QString& error)
{
    using spectra::import_result;
    // A null format, or one without an import function, counts as unsupported without any call.
    const import_result r = f && f->import ? f->import(s, file_name, options) : import_result::unsupported;
    switch (r) {
    case import_result::ok: return true;
    case import_result::unreadable:
        // f is not null here: only the import call gives unreadable or problem.
        error = f->whole_object ? QStringLiteral("The file \"%1\" cannot be read as a spectrum configuration.").arg(file_name)
                                : QStringLiteral("The file \"%1\" cannot be read.").arg(file_name);
        return false;
    case import_result::unsupported:
        error = QStringLiteral("Reading the format %1 is not available in this build.")
                    .arg(f ? QString::fromLatin1(f->cli_name) : QString());
        return false;
    case import_result::problem:
        error = needs_keyword(f)
                    ? QStringLiteral("No data read from \"%1\" (is the keyword \"%2\" there, from the 30th line on?).")
                          .arg(file_name, options.keyword)
                    : QStringLiteral("The import of \"%1\" failed.").arg(file_name);
        return false;
    }
    return false;
}

std::optional<std::uint8_t> unit_from_option(const QString& text)
{
    const QStringList items = spectra::range_dialog_model::unit_items();
    // An exact, case-sensitive match against the dialog's list comes first, and its index is
    // returned as the unit.
    for (int i = 0; i < items.size(); ++i)
        if (text == items[i])
            return std::uint8_t(i);
    const int code = basics::unit_from_text(text);
    if (code == basics::unit_none)
        return std::nullopt;
    return std::uint8_t(code);
}

void set_unit_as_confirmed(spectra::nv_generic_y_field& s, std::uint8_t unit)
{
    unit_answering_services services(unit);
    ui::scoped_services scope(&services);
    // Mode 1 is the range dialog's unit mode, answered by the scoped services.
    s.edit_range(1);
}

bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, const spectra::spectrum_format* f,
                    QString& error)
{
    // A null or unwritable format gives false with error left unchanged.
    if (!f || !f->writable())
        return false;
    if (f->export_to(s, file_name, false))
        return true;
    // For formats other than whole-object ones, error stays unchanged.
    if (f->whole_object)
        error = QStringLiteral("The file \"%1\" cannot be written.").arg(file_name);
    return false;
}

}  // namespace headless
