#pragma once
// Texts no spectrum may take: not finite, or not finite once kept as a 4-byte float.
// One list for every table of hostile numbers.

#include <QByteArray>
#include <QList>

namespace spectra_tests {

inline QList<QByteArray> hostile_numbers()
{
    return {"1e999", "-1e999", "1e39",     "-1e39", "-3.5e38", "1e99999", "inf", "-inf", "-INF",
            "Infinity", "NaN",  "nan",      "+nan",  "nan(0x1)", "1" + QByteArray(399, '0'),
            QByteArray(10'000'000, '9')};
}

}  // namespace spectra_tests
