#pragma once
// Spectral unit codes: 0 "1/cm", 1 "nm", 2 "eV", 3 "micron", 4 "THz", 5 none.

#include <QString>

#include <cstdint>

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

}  // namespace basics
