// Minolta tab tables: one spectrum per line, 360 to 740 nm.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& minolta_format()
{
    static const spectrum_format f{
        .dialog_index = 20,
        .caption = "Minolta",
        .pattern = "*.*",
        .cli_name = "minolta",
        .description = "Minolta (--spectrum N)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_minolta(file, o.spectrum);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_minolta(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, minolta_format(), file_name, o);
}

}  // namespace spectra
