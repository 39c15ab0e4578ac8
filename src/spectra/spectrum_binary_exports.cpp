/*
 * Writes a spectrum's values into the two binary export layouts through basics::byte_writer, one
 * field after another in a fixed order. Both layouts store values as scaled 32-bit integers
 * through round_to_int32, so out-of-range values stick to the integer limits. SPC takes its scale
 * from the value range through spc_exponent; Perkin-Elmer uses a constant divisor.
 */
#include "spectra/spectrum_binary_exports.h"

#include "basics/units.h"

#include "basics/byte_stream.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace spectra {

std::int32_t round_to_int32(long double v)
{
    if (std::isnan(v))
        return 0;
    const long double r = std::nearbyint(v);  // the default rounding: halves to even
    // The long double bounds are exact, and a rounded value at or beyond either bound gives that
    // limit itself.
    if (r >= 2147483647.0L)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0L)
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

namespace {

std::int16_t round_to_int16(long double v)
{
    const std::int32_t r = round_to_int32(v);
    return std::int16_t(std::clamp<std::int32_t>(r, -32768, 32767));
}

}  // namespace

int spc_exponent(float mx, float mn)
{
    int e = 0;
    const long double high = mx, low = mn;
    // For mn <= mx at most one search runs: the first when mx exceeds -mn, the second otherwise.
    // Example: mx 1 and mn 0 raise e to 2, because 2^31 exceeds the int32 maximum and 2^30 does
    // not. mx 0 and mn -1 also give 2.
    if (low > 0 || high > -low) {
        while (std::ldexp(high, 32 - e) > 2147483647.0L && e <= 125)
            ++e;
    }
    if (high < 0 || high <= -low) {
        while (std::ldexp(low, 32 - e) < -2147483646.0L && e < 126)
            ++e;
    }
    return e;
}

QByteArray spc_bytes(const std::vector<float>& values, float x_min, float x_max, std::uint8_t unit)
{
    float mx = 0, mn = 0;
    // An empty spectrum keeps mx and mn at 0 and so gets exponent 0.
    if (!values.empty()) {
        mx = mn = values.front();
        for (float v : values) {
            if (v > mx)
                mx = v;
            if (v < mn)
                mn = v;
        }
    }
    const int e = spc_exponent(mx, mn);
    basics::byte_writer w;
    w.u8(0);      // flags
    w.u8(0x4B);   // new form
    w.u8(0);      // experiment type
    w.u8(std::uint8_t(e));
    w.i32(std::int32_t(values.size()));
    w.f64(x_min);
    w.f64(x_max);
    w.i32(1);     // subfiles
    // The x type byte names the spectral unit; 0 (arbitrary) for none.
    std::uint8_t x_type = 0;
    switch (unit) {
    case basics::unit_wavenumber: x_type = 1; break;
    case basics::unit_micron: x_type = 2; break;
    case basics::unit_nm: x_type = 3; break;
    case basics::unit_ev: x_type = 14; break;
    default: break;
    }
    w.u8(x_type);
    w.zeros(483);
    w.zeros(32);  // subfile header
    // Example: with e 2, the value 0.5 is stored as 0.5 · 2^30 = 536870912.
    for (float v : values)
        w.i32(round_to_int32(std::ldexp((long double)v, 32 - e)));
    return w.data();
}

QByteArray perkin_elmer_bytes(const std::vector<float>& values, float x_min, float x_max,
                              const QString& comment)
{
    const int n = int(values.size());
    // One point has no step; nothing is divided by zero.
    const long double step = n > 1 ? ((long double)x_max - x_min) / (n - 1) : 0.0L;
    constexpr std::int32_t value_divisor = 4194304;  // D
    constexpr std::int32_t value_scale = 10000;      // Sc
    basics::byte_writer w;
    w.zeros(8);
    w.u8(0);
    w.u8(4);
    w.i32(n);
    // Limits are stored in hundredths, like the step. Example: x_min 400, x_max 4000 and 3601
    // points give 400000, 40000 and a step of 100.
    w.i32(round_to_int32((long double)x_max * 100));
    w.i32(round_to_int32((long double)x_min * 100));
    // The step in hundredths is held to the 16-bit range, so any step above 327.67 is stored as
    // 32767.
    w.i16(round_to_int16(step * 100));
    w.u8(0);
    w.u8(2);
    w.zeros(2);
    w.i32(value_divisor);
    w.i32(0);
    w.i32(100);
    w.i16(1);
    w.i32(1);
    w.u8(1);
    w.zeros(2);
    w.zeros(9);
    w.i16(19);
    w.u8(0);
    w.u8(1);
    w.i16(5);
    w.i16(1);
    w.i16(8200);
    w.u8(1);
    w.i16(1);
    w.u8(2);
    w.i16(1);
    w.i16(0);
    w.i32(1);
    w.i16(502);
    w.zeros(64);
    w.bytes("%T");
    w.zeros(2);
    w.bytes("NM");
    w.zeros(24);
    QByteArray text(70, ' ');
    // Characters beyond 70 are dropped, and each kept character keeps only its low byte.
    for (qsizetype i = 0; i < std::min<qsizetype>(70, comment.size()); ++i)
        text[i] = char(comment[i].unicode() & 0xFF);
    w.bytes(text);
    w.zeros(4);
    w.i16(256);
    w.i32(value_scale);
    w.zeros(256);
    // value / (Sc * 0.0001 / D) = value * D
    for (float v : values)
        w.i32(round_to_int32((long double)v * value_divisor));
    return w.data();
}

}  // namespace spectra
