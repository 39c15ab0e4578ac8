/*
 * Turns stored colour values into plain RGB and mixes two colours. A value whose top byte equals
 * system_colour_flag is looked up by its low byte in a fixed table, and any other value keeps only
 * its low 24 bits. split_rgb and blend_colour both resolve first, so they accept either kind of
 * value.
 */
#include "basics/colours.h"

#include <cmath>

namespace basics {

colour_value resolve_colour(colour_value c)
{
    // Only an exact match on the top byte selects the table, and other high bits are discarded.
    if ((c & 0xFF000000u) != system_colour_flag)
        return c & 0x00FFFFFFu;
    // The classic desktop's system colours (index = the system colour number).
    static const colour_value table[] = {
        rgb(200, 200, 200), rgb(0, 0, 0),       rgb(153, 180, 209), rgb(191, 205, 219),
        rgb(240, 240, 240), rgb(255, 255, 255), rgb(100, 100, 100), rgb(0, 0, 0),
        rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(180, 180, 180), rgb(244, 247, 252),
        rgb(171, 171, 171), rgb(0, 120, 215),   rgb(255, 255, 255), rgb(240, 240, 240),
        rgb(160, 160, 160), rgb(109, 109, 109), rgb(0, 0, 0),       rgb(0, 0, 0),
        rgb(255, 255, 255), rgb(105, 105, 105), rgb(227, 227, 227), rgb(0, 0, 0),
        rgb(255, 255, 225), rgb(0, 0, 0),       rgb(0, 102, 204),   rgb(185, 209, 234),
        rgb(215, 228, 242), rgb(0, 120, 215),   rgb(240, 240, 240)};
    const colour_value index = c & 0xFFu;
    // Indices past the last of the 31 entries resolve to 0.
    return index < sizeof table / sizeof table[0] ? table[index] : 0;
}

void split_rgb(colour_value c, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    const colour_value v = resolve_colour(c);
    // Red sits in the lowest byte, so 0x00336699 splits into red 0x99, green 0x66 and blue 0x33.
    red = std::uint8_t(v % 256);
    green = std::uint8_t((v / 256) % 256);
    blue = std::uint8_t((v / 65536) % 256);
}

colour_value blend_colour(colour_value a, colour_value b, double value, double upper, double lower)
{
    double f;
    // Value is clamped to the range. For example, with lower 0, upper 10 and value 2.5, f is 0.25.
    if (value < lower)
        f = 0;
    else if (value > upper)
        f = 1;
    else
        f = upper == lower ? 0 : (value - lower) / (upper - lower);  // no range: stay at A
    std::uint8_t ar, ag, ab, br, bg, bb;
    split_rgb(a, ar, ag, ab);
    split_rgb(b, br, bg, bb);
    // With f 0.25, the channels 0 and 200 give 50.
    auto channel = [f](int x, int y) { return int(std::nearbyint(x + (y - x) * f)); };
    return rgb(channel(ar, br), channel(ag, bg), channel(ab, bb));
}

}  // namespace basics
