// HunterLab UltraScan comma tables, one spectrum per line.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& ultrascan_format()
{
    static const spectrum_format f{
        .dialog_index = 14,
        .caption = "HunterLab UltraScan",
        .pattern = "*.csv",
        .cli_name = "ultrascan",
        .description = "HunterLab UltraScan (--spectrum N)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_ultrascan(file, o.spectrum);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_ultrascan(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, ultrascan_format(), file_name, o);
}

}  // namespace spectra
