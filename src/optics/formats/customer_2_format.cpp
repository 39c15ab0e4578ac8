// Customer format 2 (*.nk): the standard format's header, then rows of x, n and k.
#include "optics/formats/complex_format.h"

#include "optics/nv_dielectric_function.h"

namespace optics {

namespace {

complex_import read_customer_2(QByteArrayView bytes, const complex_options& options, import_questions& questions)
{
    // Always reads the x column, even when x1 and x2 differ, and gets the ": " message prefix and
    // refinement.
    complex_import s = read_standard_complex(bytes, options, questions, true);
    // The values stay as read; only the flag records that they are n and k.
    s.n_and_k = true;
    return s;
}

import_result import_customer_2(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, customer_format_2(), file_name, options);
}

}  // namespace

const complex_format& customer_format_2()
{
    // Lists no extensions, so lookup by extension never picks it.
    static const complex_format f{
        .dialog_index = 7,
        .caption = "Customer format 2",
        .pattern = "*.nk",
        .cli_name = "customer-2",
        .description = "Customer format 2: standard header, then x, n and k",
        .read = read_customer_2,
        .import = import_customer_2,
        .dielectric_only = true,
    };
    return f;
}

import_result nv_dielectric_function::import_customer_format_2(const QString& file_name)
{
    return import_complex_file(*this, customer_format_2(), file_name);
}

}  // namespace optics
