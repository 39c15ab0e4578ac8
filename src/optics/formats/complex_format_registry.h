#pragma once
// The complex field and dielectric function file formats, one descriptor row each.
// tracto-cli's optics names, the window's filters and the fuzz targets are made from
// this table.
//
// Adding a format (one file, one row):
//  1. Create src/optics/formats/<name>_format.cpp (listed in src/optics/CMakeLists.txt)
//     with the reader complex_import read_<name>(QByteArrayView, const complex_options&,
//     import_questions&) and/or the writer QByteArray write_<name>(nv_generic_complex_field&),
//     the row const complex_format& <name>_format(), and the object's specified import_*
//     or export_* operation as a thin forward to import_complex_file / the writer.
//  2. List <name>_format() in complex_formats() (complex_format_registry.cpp).
//  3. A readable row gets a fuzz target optics_<cli name with "-" as "_">_fuzz
//     (fuzz/optics.cmake lists the names) seeded from fuzz/corpus/optics_<same>_fuzz/.

#include "optics/formats/complex_format.h"

#include <QString>

#include <span>

namespace optics {

std::span<const complex_format* const> complex_formats();

// By tracto-cli name (exact; reading and writing share a name where a format does
// both); null when none.
const complex_format* complex_format_by_cli_name(const QString& name);
// The readable row of a 1-based entry of the dielectric function window's import filter.
const complex_format* complex_format_by_dialog_index(int index);
// The row of a 1-based entry of the complex field window's export filter.
const complex_format* complex_format_by_export_index(int index);
// By the file name's extension (any case); the first readable row listing it.
const complex_format* complex_format_by_extension(const QString& file_name);

// The filters in the "caption|pattern|..." form.
QString complex_import_filter();
QString complex_export_filter();

// The fuzz target's name part of a row: its CLI name with "-" as "_".
QString complex_fuzz_name(const complex_format& format);

}  // namespace optics
