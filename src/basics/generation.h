#pragma once
// Object generations: 4-byte floats that version every configuration stream. Every test
// compares the float's exact value with an exact decimal constant, never with a float
// literal: the float nearest 3.19 lies above 3.19, the one nearest 3.55 below 3.55.

#include <cstdint>

namespace basics {

// An exact decimal constant numerator / 10^scale (3.19 is {319, 2}).
struct decimal_constant {
    std::int64_t numerator;
    int scale;
};

// Sign of (g - c): -1, 0 or 1, computed exactly.
int compare_generation(float g, decimal_constant c);
inline bool generation_below(float g, decimal_constant c) { return compare_generation(g, c) < 0; }
inline bool generation_at_least(float g, decimal_constant c) { return compare_generation(g, c) >= 0; }
inline bool generation_above(float g, decimal_constant c) { return compare_generation(g, c) > 0; }
inline bool generation_at_most(float g, decimal_constant c) { return compare_generation(g, c) <= 0; }

// The program's own generation, 3.70001 as a float.
extern const float program_generation;
// The generation saves write; equals program_generation except during an old-format export.
// Both are the calling thread's.
extern thread_local float current_generation;
// The generation read from the head of the file being loaded.
extern thread_local float file_generation;

// Restores current_generation when it goes out of scope.
class generation_override {
public:
    explicit generation_override(float g) : saved_(current_generation) { current_generation = g; }
    ~generation_override() { current_generation = saved_; }
    generation_override(const generation_override&) = delete;
    generation_override& operator=(const generation_override&) = delete;

private:
    float saved_;
};

}  // namespace basics
