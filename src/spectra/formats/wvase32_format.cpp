// J.A. Woollam WVASE32 text files: rows by type and angle of incidence.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& wvase32_format()
{
    static const spectrum_format f{
        .dialog_index = 17,
        .caption = "Woollam WVASE32 text file",
        .pattern = "*.dat",
        .cli_name = "wvase32",
        .description = "J.A. Woollam WVASE32 text (--type T, --angle A)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_wvase32(file, o.spectrum_type.value_or(QString()), o.angle);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_wvase32(const QString& file_name, const QString& spectrum_type, float angle)
{
    import_options o;
    if (!spectrum_type.isEmpty())
        o.spectrum_type = spectrum_type;
    o.angle = angle;
    return import_from_file(*this, wvase32_format(), file_name, o);
}

}  // namespace spectra
