#pragma once
// How an object reaches its window without knowing the window toolkit. The ui layer
// implements object_window for each window class and registers a factory under the
// window class name that an object asks for (nv_generic_vekta_object::window_kind).
// Without a factory an object has no window, and everything else still works.

#include <QString>

#include <functional>

namespace objects {

class nv_generic_vekta_object;

// Window placement in screen pixels.
struct window_geometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The light object window as its object sees it.
//
// Ownership: the object that had the window made owns it. It gives the window up with
// release(); from then on the window must not touch the object and frees itself (at once
// or later, as its toolkit needs). A window that the user closes frees itself and tells
// its object through nv_generic_vekta_object::window_closed().
class object_window {
public:
    virtual ~object_window() = default;

    virtual void set_geometry(const window_geometry& g) = 0;
    virtual window_geometry geometry() const = 0;
    virtual void set_border_style(int style) = 0;
    virtual void set_caption(const QString& caption) = 0;
    // The window refers back to its object from here on.
    virtual void bind(nv_generic_vekta_object* object) = 0;
    // The window's own position check; may pull the object's left and top back onto the
    // screen, then places the window there.
    virtual void check_position_on_screen() = 0;
    virtual void show() = 0;
    // Shows the window modally and returns the modal result.
    virtual int show_modal() = 0;
    virtual void release() = 0;
};

// A window that is itself an object and may own objects (the full object window of host
// programs). Objects consult an owner of this kind for views and deletion permission.
class full_object_window {
public:
    virtual ~full_object_window() = default;
    virtual void show_view() = 0;
    virtual bool can_this_object_be_deleted(int x) = 0;
};

// Makes a new, not yet shown window for the object; null when it cannot. The object
// takes ownership as described above.
using window_factory = std::function<object_window*(nv_generic_vekta_object& object)>;

// The ui library of each subsystem registers its window classes at start-up.
void register_window_factory(const QString& window_kind, window_factory factory);
void unregister_window_factory(const QString& window_kind);
bool has_window_factory(const QString& window_kind);
// Null when no factory is registered for the kind.
object_window* create_object_window(const QString& window_kind, nv_generic_vekta_object& object);

}  // namespace objects
