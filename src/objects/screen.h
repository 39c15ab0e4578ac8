#pragma once
// The screen size that default window placements and position checks use.

#include <QSize>

namespace objects {

// The primary screen's size in pixels; 1024 x 768 when there is no screen (command line,
// fuzzing), or the size set by set_screen_size.
QSize screen_size();
// Fixes the size (tests); an empty size returns to the real screen.
void set_screen_size(QSize size);

}  // namespace objects
