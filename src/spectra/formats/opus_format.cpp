// Bruker OPUS binary spectra.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& opus_format()
{
    static const spectrum_format f{
        .dialog_index = 7,
        .caption = "Opus format (Bruker)",
        .pattern = "*.*",
        .cli_name = "opus",
        .description = "Bruker OPUS (binary)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_opus(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_opus(const QString& file_name)
{
    return import_from_file(*this, opus_format(), file_name);
}

}  // namespace spectra
