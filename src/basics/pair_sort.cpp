#include "basics/pair_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace basics {

namespace {

// An unsigned key that orders as the float does; both zeros get the same key, since the
// exchange sort never swaps them.
std::uint32_t sort_key(float v)
{
    std::uint32_t bits = 0;
    const float canonical = v == 0.0f ? 0.0f : v;
    std::memcpy(&bits, &canonical, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Stable sort of the pairs [begin, end) (no NaN among them) by x: an LSD radix sort in
// three passes of 11 bits over key and position.
void radix_sort_run(std::vector<float>& x, std::vector<float>& y, std::size_t begin, std::size_t end)
{
    const std::size_t n = end - begin;
    std::vector<std::uint64_t> items(n), buffer(n);
    for (std::size_t i = 0; i < n; ++i)
        items[i] = (std::uint64_t(sort_key(x[begin + i])) << 32) | std::uint64_t(i);
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t(1) << digit_bits;
    for (int shift = 32; shift < 64; shift += digit_bits) {
        std::vector<std::size_t> count(buckets + 1, 0);
        for (std::uint64_t item : items)
            ++count[((item >> shift) & (buckets - 1)) + 1];
        if (count[((items[0] >> shift) & (buckets - 1)) + 1] == n)
            continue;  // every key has this digit
        for (std::size_t b = 1; b <= buckets; ++b)
            count[b] += count[b - 1];
        for (std::uint64_t item : items)
            buffer[count[(item >> shift) & (buckets - 1)]++] = item;
        items.swap(buffer);
    }
    std::vector<float> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = begin + std::size_t(items[i] & 0xFFFFFFFFu);
        xs[i] = x[from];
        ys[i] = y[from];
    }
    std::copy(xs.begin(), xs.end(), x.begin() + std::ptrdiff_t(begin));
    std::copy(ys.begin(), ys.end(), y.begin() + std::ptrdiff_t(begin));
}

void sort_run(std::vector<float>& x, std::vector<float>& y, std::size_t begin, std::size_t end)
{
    if (end - begin < 2 || std::is_sorted(x.begin() + std::ptrdiff_t(begin), x.begin() + std::ptrdiff_t(end)))
        return;
    radix_sort_run(x, y, begin, end);
}

}  // namespace

void sort_pairs_by_x(std::vector<float>& x, std::vector<float>& y)
{
    const std::size_t m = std::min(x.size(), y.size());
    // Ordered data (the common case, and descending data after the reversal) costs one
    // pass, as it did for the exchange sort.
    if (m < 2 || std::is_sorted(x.begin(), x.begin() + std::ptrdiff_t(m)))
        return;
    // A NaN never compares greater, so the exchange sort can never move anything across
    // it: the runs between NaNs are sorted each on its own.
    std::size_t start = 0;
    while (start < m) {
        std::size_t end = start;
        while (end < m && !std::isnan(x[end]))
            ++end;
        sort_run(x, y, start, end);
        start = end + 1;
    }
}

}  // namespace basics
