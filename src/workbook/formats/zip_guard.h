#pragma once
// A look at a zip container's directory before any library inflates it: the declared
// sizes, their ratios and the number of parts must stay within sane limits, so that a
// zip bomb or a lying header cannot make the reader allocate without bound.

#include <QString>

#include <cstdint>
#include <vector>

namespace workbook::detail {

struct zip_limits {
    std::int64_t max_file_bytes = std::int64_t(1) << 30;      // the container itself
    std::uint64_t max_part_bytes = std::uint64_t(512) << 20;  // one part, inflated
    std::uint64_t max_total_bytes = std::uint64_t(1) << 30;   // all parts, inflated
    int max_parts = 10000;
    // Deflate cannot exceed about 1032:1; a larger declared ratio is a lie or a bomb.
    double max_ratio = 1100;
};

struct zip_part {
    QString name;
    std::uint64_t compressed = 0, inflated = 0;
};

struct zip_listing {
    std::vector<zip_part> parts;
    QString error;  // empty when the container passed
    bool has(const QString& name) const;
};

zip_listing check_zip(const QString& path, const zip_limits& limits = {});

}  // namespace workbook::detail
