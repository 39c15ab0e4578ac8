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

// The float a key stands for; a zero comes back as +0.
float from_key(std::uint32_t key)
{
    const std::uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

constexpr int digit_bits = 11;
constexpr std::size_t buckets = std::size_t(1) << digit_bits;

// LSD radix sort of the items by their upper 32 bits in three passes of 11 bits (stable);
// the counts of all three digits are taken in one pass.
void radix_sort_items(std::vector<std::uint64_t>& items)
{
    const std::size_t n = items.size();
    std::vector<std::uint64_t> buffer(n);
    std::vector<std::size_t> count(3 * buckets, 0);
    for (std::uint64_t item : items) {
        ++count[(item >> 32) & (buckets - 1)];
        ++count[buckets + ((item >> 43) & (buckets - 1))];
        ++count[2 * buckets + ((item >> 54) & (buckets - 1))];
    }
    for (int pass = 0; pass < 3; ++pass) {
        const int shift = 32 + pass * digit_bits;
        std::size_t* c = count.data() + std::size_t(pass) * buckets;
        if (c[(items[0] >> shift) & (buckets - 1)] == n)
            continue;  // every key has this digit
        std::size_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::size_t k = c[b];
            c[b] = sum;
            sum += k;
        }
        for (std::uint64_t item : items)
            buffer[c[(item >> shift) & (buckets - 1)]++] = item;
        items.swap(buffer);
    }
}

// Stable sort of the pairs [begin, end) (no NaN among them) by x. The items carry y's
// bits beside the key, so that no pair is gathered from a random place afterwards; x
// comes back from its key, unless a -0 is among them (its key is +0's).
void radix_sort_run(std::vector<float>& x, std::vector<float>& y, std::size_t begin, std::size_t end)
{
    const std::size_t n = end - begin;
    std::vector<std::uint64_t> items(n);
    bool negative_zero = false;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = x[begin + i];
        negative_zero |= v == 0.0f && std::signbit(v);
        std::uint32_t y_bits = 0;
        std::memcpy(&y_bits, &y[begin + i], sizeof y_bits);
        items[i] = (std::uint64_t(sort_key(v)) << 32) | y_bits;
    }
    if (negative_zero) {
        // Positions instead of y's bits: the pairs are gathered by them.
        for (std::size_t i = 0; i < n; ++i)
            items[i] = (items[i] & 0xFFFFFFFF00000000u) | std::uint64_t(i);
        radix_sort_items(items);
        std::vector<float> xs(n), ys(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t from = begin + std::size_t(items[i] & 0xFFFFFFFFu);
            xs[i] = x[from];
            ys[i] = y[from];
        }
        std::copy(xs.begin(), xs.end(), x.begin() + std::ptrdiff_t(begin));
        std::copy(ys.begin(), ys.end(), y.begin() + std::ptrdiff_t(begin));
        return;
    }
    radix_sort_items(items);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t item = items[i];
        x[begin + i] = from_key(std::uint32_t(item >> 32));
        const std::uint32_t y_bits = std::uint32_t(item);
        std::memcpy(&y[begin + i], &y_bits, sizeof y_bits);
    }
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
