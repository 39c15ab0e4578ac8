#pragma once
// A look at a zip container's directory before any library inflates it: the declared
// sizes, their ratios and the number of parts must stay within sane limits, so that a
// zip bomb or a lying header cannot make the reader allocate without bound. The checks
// are the shared bounded zip reader's (basics/zip_archive.h).

#include "basics/zip_archive.h"

#include <QString>

namespace workbook::detail {

using zip_limits = basics::zip_limits;
using zip_part = basics::zip_part;
using zip_listing = basics::zip_listing;

zip_listing check_zip(const QString& path, const zip_limits& limits = {});

}  // namespace workbook::detail
