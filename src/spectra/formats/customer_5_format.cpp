// Customer format 5: six-channel tables, interpolated by the natural cubic spline.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& customer_5_format()
{
    static const spectrum_format f{
        .dialog_index = 19,
        .caption = "Customer format 5",
        .pattern = "*.*",
        .cli_name = "customer-5",
        .description = "customer format 5, six channels (--spectrum N)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_customer_5(file, o.spectrum);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_5(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, customer_5_format(), file_name, o);
}

}  // namespace spectra
