#pragma once
// The eight named moves of a graphic view (the arrow, Home, End and page keys), each one
// step of pan(dx, dy). Objects and their windows both offer them.

namespace objects {

class view_moves {
public:
    virtual ~view_moves() = default;

    // One step: dx to the right, dy upwards (each -1, 0 or 1).
    virtual void pan(int dx, int dy) = 0;

    void move_graphic_view_up() { pan(0, 1); }
    void move_graphic_view_down() { pan(0, -1); }
    void move_graphic_view_left() { pan(-1, 0); }
    void move_graphic_view_right() { pan(1, 0); }
    void move_graphic_view_left_up() { pan(-1, 1); }
    void move_graphic_view_left_down() { pan(-1, -1); }
    void move_graphic_view_right_up() { pan(1, 1); }
    void move_graphic_view_right_down() { pan(1, -1); }
};

}  // namespace objects
