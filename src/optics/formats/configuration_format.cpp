// The dielectric function's own files: *.df (its configuration) and the old *.idf
// layout, both read by load_configuration, which tells them apart by their first bytes.
#include "optics/formats/complex_format.h"

#include "objects/configuration.h"
#include "optics/idf_file.h"
#include "optics/nv_dielectric_function.h"

namespace optics {

namespace {

// The bytes go straight to the configuration loader, with no layout check.
bool load_df(nv_dielectric_function& d, const QByteArray& bytes) { return d.load_configuration_bytes(bytes); }

bool load_idf(nv_dielectric_function& d, const QByteArray& bytes)
{
    // The layout check comes first, so bytes in any other layout are never loaded through this
    // row.
    return is_idf_layout(bytes) && d.load_configuration_bytes(bytes);
}

QByteArray write_df(nv_generic_complex_field& f) { return objects::configuration_bytes(f); }

// The ask flag is ignored; the configuration is always saved without a dialog.
bool export_df(nv_generic_complex_field& f, const QString& file_name, bool)
{
    return objects::save_configuration_file(f, file_name);
}

}  // namespace

const complex_format& dielectric_function_file_format()
{
    // Has no dialog or export index, so it appears in neither filter; it is reached by name or
    // extension.
    static const complex_format f{
        .caption = "Imported dielectric function",
        .pattern = "*.df",
        .cli_name = "df",
        .description = "Dielectric function file (the object's configuration)",
        .extensions = "df",
        .dielectric_only = true,
        .write = write_df,
        .export_to = export_df,
        .export_pattern = "*.df",
        .load = load_df,
    };
    return f;
}

const complex_format& idf_file_format()
{
    // Loads only; it has no writer or export.
    static const complex_format f{
        .caption = "Imp. diel. func. VEKTA_94",
        .pattern = "*.idf",
        .cli_name = "idf",
        .description = "Old imported dielectric function file (read only)",
        .extensions = "idf",
        .dielectric_only = true,
        .load = load_idf,
    };
    return f;
}

}  // namespace optics
