// SOPRA's star-delimited n/k files (*.MAT: "POINTS*n*", "DATA1*i*nm*n*k*" rows), read as
// n and k and stored as the dielectric function.
#include "optics/formats/complex_format.h"

#include "optics/formats/sopra_wild_format.h"

namespace optics {

namespace {

complex_import read_sopra_mat_rows(QByteArrayView bytes, const complex_options& options, import_questions&)
{
    return nk_table_import(formats::read_sopra_mat(bytes.toByteArray()), options);
}

import_result import_sopra_mat(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, sopra_mat_format(), file_name, options);
}

}  // namespace

const complex_format& sopra_mat_format()
{
    static const complex_format f{
        .caption = "SOPRA MAT format",
        .pattern = "*.mat",
        .cli_name = "sopra-mat",
        .description = "SOPRA n and k file, star-delimited (VERSION*, POINTS*, DATA1*)",
        .extensions = "mat",
        .read = read_sopra_mat_rows,
        .import = import_sopra_mat,
        .dielectric_only = true,
    };
    return f;
}

}  // namespace optics
