#pragma once
// Spectral unit codes: 0 "1/cm", 1 "nm", 2 "eV", 3 "micron", 4 "THz", 5 none.

#include <QString>

#include <cstdint>
#include <optional>

namespace basics {

enum spectral_unit : std::uint8_t {
    unit_wavenumber = 0,
    unit_nm = 1,
    unit_ev = 2,
    unit_micron = 3,
    unit_thz = 4,
    unit_none = 5,
};

QString unit_name(int code);
QString unit_quantity(int code);
int unit_from_text(const QString& text);
float to_wavenumber(int code, long double x);
bool position_argument(const QString& number_text, const QString& unit_text, float& wavenumber);

// The unit code of an x unit as instrument files write it ("1/CM", "cm-1", "NANOMETERS",
// "um", "eV", "Raman shift (cm-1)", ...): 0-4 for a spectral unit, 5 for a unit that is no
// spectral one (seconds, Hz, ppm, pixels); nothing for an empty or "arbitrary" text.
std::optional<int> unit_from_file_text(const QString& text);

}  // namespace basics
