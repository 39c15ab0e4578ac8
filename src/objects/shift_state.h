#pragma once
// The shift state that windows hand to an object with a key or a mouse press: one byte
// of bits for the modifier keys and the mouse buttons held, as the classic toolkit
// counts them, so that an object can ask, for example, whether Ctrl was held.

#include <cstdint>

namespace objects {

namespace shift_state {
constexpr std::uint8_t shift = 1;
constexpr std::uint8_t alt = 2;
constexpr std::uint8_t ctrl = 4;
constexpr std::uint8_t left = 8;
constexpr std::uint8_t right = 16;
constexpr std::uint8_t middle = 32;
constexpr std::uint8_t double_click = 64;
// The modifier keys alone (key rules compare these, never the buttons).
constexpr std::uint8_t keys = shift | alt | ctrl;
}  // namespace shift_state

// Whether the state holds these bits (all of them).
constexpr bool held(std::uint8_t state, std::uint8_t bits) { return (state & bits) == bits; }
// Whether the modifier keys held are exactly these (Ctrl alone, not Ctrl with Shift).
constexpr bool keys_exactly(std::uint8_t state, std::uint8_t keys)
{
    return (state & shift_state::keys) == keys;
}

}  // namespace objects
