// Customer format 1: a 15-line header, then x/y pairs.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& customer_1_format()
{
    static const spectrum_format f{
        .dialog_index = 8,
        .caption = "Customer format 1",
        .pattern = "*.*",
        .cli_name = "customer-1",
        .description = "customer format 1",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_1(file);
        },
        .cursor = import_cursor::arrow_at_end,
    };
    return f;
}

import_result nv_generic_y_field::import_customer_1(const QString& file_name)
{
    return import_from_file(*this, customer_1_format(), file_name);
}

}  // namespace spectra
