#pragma once
// Numbers to text and back. The decimal separator is always ".".

#include <QString>

namespace basics {

// width: only the low 8 bits count; decimals < 0 selects exponent form.
QString format_real(int width, int decimals, float value);
QString format_int(int value, int width);

// status 0 means success; otherwise the (1-based) position of the offending character.
long double text_to_real(const QString& text, int& status);
int text_to_int(const QString& text, int& status);
// Result 0 and false on failure.
float text_to_single(const QString& text, bool& ok);

}  // namespace basics
