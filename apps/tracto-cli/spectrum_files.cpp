#include "spectrum_files.h"

#include "command.h"

#include "basics/number_text.h"
#include "basics/units.h"
#include "platform/ui_services.h"
#include "spectra/range_dialog_model.h"


#include <limits>

namespace cli {

bool unit_answering_services::run_dialog(ui::modal_dialog_model& model)
{
    if (auto* range = dynamic_cast<spectra::range_dialog_model*>(&model))
        range->Unit_editor = spectra::range_dialog_model::unit_items().value(unit_, QStringLiteral("None"));
    return true;
}

format_row format_from_name(const QString& name) { return spectra::format_by_cli_name(name); }

format_row format_from_extension(const QString& file_name) { return spectra::format_by_extension(file_name); }

format_row format_for_input(const QString& file_name) { return spectra::format_for_file(file_name); }

QString format_name(format_row f) { return f ? QString::fromLatin1(f->cli_name) : QString(); }

bool is_export_format(format_row f) { return f && f->writable(); }

bool needs_keyword(format_row f) { return f && format_name(f) == QLatin1String("keyword-csv"); }

bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f,
                     const spectra::import_options& options)
{
    using spectra::import_result;
    const import_result r = f && f->import ? f->import(s, file_name, options) : import_result::unsupported;
    switch (r) {
    case import_result::ok: return true;
    case import_result::unreadable:
        if (f->whole_object)
            print_error(QStringLiteral("The file \"%1\" cannot be read as a spectrum configuration.\n").arg(file_name));
        else
            print_error(QStringLiteral("The file \"%1\" cannot be read.\n").arg(file_name));
        return false;
    case import_result::unsupported:
        print_error(QStringLiteral("Reading the format %1 is not available in this build.\n").arg(format_name(f)));
        return false;
    case import_result::problem:
        if (needs_keyword(f))
            print_error(QStringLiteral("No data read from \"%1\" (is the keyword \"%2\" there, from the 30th line on?).\n")
                            .arg(file_name, options.keyword));
        else
            print_error(QStringLiteral("The import of \"%1\" failed.\n").arg(file_name));
        return false;
    }
    return false;
}

std::optional<std::uint8_t> unit_from_option(const QString& text)
{
    const QStringList items = spectra::range_dialog_model::unit_items();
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
    s.edit_range(1);
}

bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f)
{
    if (!is_export_format(f))
        return false;
    if (f->export_to(s, file_name, false))
        return true;
    if (f->whole_object)
        print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(file_name));
    return false;
}

bool read_number_format(const QString& text, std::int16_t& width, std::int16_t& decimals)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    int values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        values[i] = basics::text_to_int(parts[i].trimmed(), status);
        if (status != 0 || values[i] < std::numeric_limits<std::int16_t>::min()
            || values[i] > std::numeric_limits<std::int16_t>::max())
            return false;
    }
    width = std::int16_t(values[0]);
    decimals = std::int16_t(values[1]);
    return true;
}

}  // namespace cli
