#pragma once
// Colour values of the designed form: red in the lowest byte, green in the second, blue
// in the third; 0x80000000 | n names system colour n.

#include <cstdint>

namespace basics {

using colour_value = std::uint32_t;

constexpr colour_value rgb(int r, int g, int b)
{
    return colour_value(r & 0xFF) | (colour_value(g & 0xFF) << 8) | (colour_value(b & 0xFF) << 16);
}

constexpr colour_value system_colour_flag = 0x80000000u;
constexpr colour_value button_face = system_colour_flag | 15u;  // the "btnface" system colour

// System colours become their value; explicit colours lose their upper byte.
colour_value resolve_colour(colour_value c);
void split_rgb(colour_value c, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
colour_value blend_colour(colour_value a, colour_value b, double value, double upper, double lower);

}  // namespace basics
