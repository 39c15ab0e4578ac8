#pragma once
// The bytes of the two binary exports of a spectrum: SpectraCalc SPC (new form, one
// evenly spaced subfile) and Perkin-Elmer binary of the older generation.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace spectra {

// The SPC exponent E for values between mn and mx: the values are stored as
// round(2^(32 - E) value), as large as 32-bit integers allow.
int spc_exponent(float mx, float mn);

QByteArray spc_bytes(const std::vector<float>& values, float x_min, float x_max, std::uint8_t unit = 5);

// comment: its first 70 characters, one byte each (the low byte), padded with blanks.
QByteArray perkin_elmer_bytes(const std::vector<float>& values, float x_min, float x_max,
                              const QString& comment);

// Rounds to the nearest integer, halves to even; values beyond the 32-bit range stick
// to its ends and NaN gives 0, so that no value can wrap around.
std::int32_t round_to_int32(long double v);

}  // namespace spectra
