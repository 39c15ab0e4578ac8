#pragma once
// Numbers to text and back. The decimal separator is always ".".

#include <QString>

namespace basics {

// width: only the low 8 bits count; decimals < 0 selects exponent form.
QString format_real(int width, int decimals, float value);
QString format_int(int value, int width);

// status 0 means success; otherwise the (1-based) position of the offending character.
// Only finite values are numbers: "inf" and "nan" fail at their first letter, a number
// beyond the extended range at its first character (sign or digit); the result is then 0.
long double text_to_real(const QString& text, int& status);
int text_to_int(const QString& text, int& status);
// text_to_real for values kept as 4-byte floats: a number that is not finite once
// rounded to a float (1e39) fails like one beyond the extended range; the result is 0.
float text_to_float(const QString& text, int& status);
// text_to_float with a flag: result 0 and false on failure.
float text_to_single(const QString& text, bool& ok);

}  // namespace basics
