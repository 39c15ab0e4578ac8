// Perkin-Elmer binary files: written in the older generation's layout. Reading is not
// available yet.
#include "spectra/formats/format_helpers.h"

#include "spectra/spectrum_binary_exports.h"

namespace spectra {

namespace {

QByteArray write_perkin_elmer(const nv_generic_y_field& s)
{
    return perkin_elmer_bytes(s.values, s.x_min, s.x_max, s.comment);
}

}  // namespace

const spectrum_format& perkin_elmer_format()
{
    static const spectrum_format f{
        .dialog_index = 5,
        .caption = "Perkin-Elmer format",
        .pattern = "*.sp",
        .cli_name = "pe",
        .description = "Perkin-Elmer binary",
        .extensions = "sp",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_perkin_elmer(file);
        },
        .write = write_perkin_elmer,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool) { return s.export_perkin_elmer(file); },
        .export_index = 4,
        .export_pattern = "*.sp",
    };
    return f;
}

import_result nv_generic_y_field::import_perkin_elmer(const QString& file_name)
{
    return import_from_file(*this, perkin_elmer_format(), file_name);
}

bool nv_generic_y_field::export_perkin_elmer(const QString& file_name)
{
    return replace_file(file_name, write_perkin_elmer(*this));
}

}  // namespace spectra
