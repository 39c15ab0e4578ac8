#include "spectrum_files.h"

#include "command.h"

#include "basics/number_text.h"
#include "basics/units.h"
#include "objects/configuration.h"
#include "platform/ui_services.h"
#include "spectra/range_dialog_model.h"

#include <QFileInfo>

#include <limits>

namespace cli {

namespace {

struct format_entry {
    spectrum_format format;
    const char* name;
};

const format_entry format_table[] = {
    {spectrum_format::std_format, "std"},   {spectrum_format::xy, "xy"},
    {spectrum_format::xy_columns, "xy-columns"}, {spectrum_format::window_t, "window-t"},
    {spectrum_format::window_rf, "window-rf"}, {spectrum_format::window_rb, "window-rb"},
    {spectrum_format::keyword_csv, "keyword-csv"}, {spectrum_format::spc, "spc"},
    {spectrum_format::pe, "pe"},            {spectrum_format::v98, "v98"},
};

// Answers the range dialog with a chosen unit and leaves everything else to the
// non-interactive services.
class unit_answering_services : public ui::noninteractive_ui_services {
public:
    explicit unit_answering_services(std::uint8_t unit) : unit_(unit) {}
    bool run_dialog(ui::modal_dialog_model& model) override
    {
        if (auto* range = dynamic_cast<spectra::range_dialog_model*>(&model))
            range->Unit_editor = spectra::range_dialog_model::unit_items().value(unit_, QStringLiteral("None"));
        return true;
    }

private:
    std::uint8_t unit_;
};

}  // namespace

std::optional<spectrum_format> format_from_name(const QString& name)
{
    for (const format_entry& e : format_table)
        if (name == QLatin1String(e.name))
            return e.format;
    return std::nullopt;
}

QString format_name(spectrum_format f)
{
    for (const format_entry& e : format_table)
        if (e.format == f)
            return QString::fromLatin1(e.name);
    return QString();
}

std::optional<spectrum_format> format_from_extension(const QString& file_name)
{
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext == QLatin1String("std"))
        return spectrum_format::std_format;
    if (ext == QLatin1String("xy") || ext == QLatin1String("txt") || ext == QLatin1String("csv"))
        return spectrum_format::xy;
    if (ext == QLatin1String("spc"))
        return spectrum_format::spc;
    if (ext == QLatin1String("sp"))
        return spectrum_format::pe;
    if (ext == QLatin1String("v98"))
        return spectrum_format::v98;
    return std::nullopt;
}

bool is_export_format(spectrum_format f)
{
    return f == spectrum_format::std_format || f == spectrum_format::xy || f == spectrum_format::spc
           || f == spectrum_format::pe || f == spectrum_format::v98;
}

bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, spectrum_format f,
                     const import_options& options)
{
    using spectra::import_result;
    if (f == spectrum_format::v98) {
        if (objects::load_configuration_file(s, file_name))
            return true;
        print_error(QStringLiteral("The file \"%1\" cannot be read as a spectrum configuration.\n").arg(file_name));
        return false;
    }
    const int column = options.column > 0 ? options.column : 1;
    import_result r = import_result::unsupported;
    switch (f) {
    case spectrum_format::std_format:
        r = options.column > 0 ? s.import_standard_file_column(file_name, options.column)
                               : s.import_standard_file(file_name);
        break;
    case spectrum_format::xy: r = s.import_xy_file(file_name); break;
    case spectrum_format::xy_columns: r = s.import_xy_file_columns(file_name, column); break;
    case spectrum_format::window_t: r = s.import_window_text_file(file_name, 1); break;
    case spectrum_format::window_rf: r = s.import_window_text_file(file_name, 2); break;
    case spectrum_format::window_rb: r = s.import_window_text_file(file_name, 3); break;
    case spectrum_format::keyword_csv: r = s.import_keyword_csv(file_name, options.keyword, column); break;
    case spectrum_format::spc: r = s.import_spc(file_name); break;
    case spectrum_format::pe: r = s.import_perkin_elmer(file_name); break;
    case spectrum_format::v98: break;
    }
    switch (r) {
    case import_result::ok: return true;
    case import_result::unreadable:
        print_error(QStringLiteral("The file \"%1\" cannot be read.\n").arg(file_name));
        return false;
    case import_result::unsupported:
        print_error(QStringLiteral("Reading the format %1 is not available in this build.\n").arg(format_name(f)));
        return false;
    case import_result::problem:
        if (f == spectrum_format::keyword_csv)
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

bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, spectrum_format f)
{
    switch (f) {
    case spectrum_format::std_format: return s.export_standard_file_silent(file_name);
    case spectrum_format::xy: return s.export_xy_file_silent(file_name);
    case spectrum_format::spc: return s.export_spc(file_name);
    case spectrum_format::pe: return s.export_perkin_elmer(file_name);
    case spectrum_format::v98:
        if (objects::save_configuration_file(s, file_name))
            return true;
        print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(file_name));
        return false;
    default: return false;
    }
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
