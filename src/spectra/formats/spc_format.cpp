// SpectraCalc SPC (binary): written as the new form with one evenly spaced subfile.
// Reading is not available yet.
#include "spectra/formats/format_helpers.h"

#include "spectra/spectrum_binary_exports.h"

namespace spectra {

namespace {

QByteArray write_spc(const nv_generic_y_field& s) { return spc_bytes(s.values, s.x_min, s.x_max); }

}  // namespace

const spectrum_format& spc_format()
{
    static const spectrum_format f{
        .dialog_index = 4,
        .caption = "SpectraCalc format",
        .pattern = "*.spc",
        .cli_name = "spc",
        .description = "SpectraCalc SPC (binary)",
        .extensions = "spc",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_spc(file);
        },
        .write = write_spc,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool) { return s.export_spc(file); },
        .export_index = 3,
        .export_pattern = "*.spc",
    };
    return f;
}

import_result nv_generic_y_field::import_spc(const QString& file_name)
{
    return import_from_file(*this, spc_format(), file_name);
}

import_result nv_generic_y_field::import_spc_subfile(const QString& file_name, int subfile)
{
    import_options o;
    o.spectrum = subfile;
    return import_from_file(*this, spc_format(), file_name, o);
}

bool nv_generic_y_field::export_spc(const QString& file_name) { return replace_file(file_name, write_spc(*this)); }

}  // namespace spectra
