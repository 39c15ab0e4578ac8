// Zeiss binary spectra.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& zeiss_format()
{
    static const spectrum_format f{
        .dialog_index = 6,
        .caption = "Zeiss format",
        .pattern = "*.*",
        .cli_name = "zeiss",
        .description = "Zeiss (binary)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_zeiss(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_zeiss(const QString& file_name)
{
    return import_from_file(*this, zeiss_format(), file_name);
}

}  // namespace spectra
