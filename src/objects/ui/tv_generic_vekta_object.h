#pragma once
// The light object window: the window of a separate data object, and the base of the
// data windows (spectra, complex fields, dielectric functions). It keeps no data of its
// own; name, file name and geometry live in the object. Menus, toolbar, keys and mouse
// presses act on the object through the window's operations, which forward to the
// object's operations of the same name. It frees itself when the user closes it; the
// object then makes a new one at its last geometry when it is shown again.
//
// Data windows derive from it: they put their picture in the client area
// (set_client), add menus to menuBar() and buttons to SpeedPanel, override the window
// operations they handle themselves, and extend translate_controls and
// process_key_input, calling this class's version as the rules for each say.

#include "objects/object_window.h"
#include "objects/ui/object_window_frame.h"

namespace objects {
class nv_generic_vekta_object;
}

namespace objects::ui {

// The object_window base is virtual so that a data window can also implement the
// window interface its data class reaches it through (e.g. a field's picture window),
// which derives from object_window as well.
class Tv_generic_vekta_object : public object_window_frame, public virtual objects::object_window {
    Q_OBJECT
public:
    explicit Tv_generic_vekta_object(QWidget* parent = nullptr);
    ~Tv_generic_vekta_object() override;

    // The object bound to the window; null once it gave the window up.
    objects::nv_generic_vekta_object* object() const { return object_; }

    // objects::object_window
    void set_geometry(const objects::window_geometry& g) override;
    objects::window_geometry geometry() const override;
    void set_border_style(int style) override;
    void set_caption(const QString& caption) override;
    void bind(objects::nv_generic_vekta_object* object) override;
    void check_position_on_screen() override;
    void show() override;
    int show_modal() override;
    void release() override;

    int border_style() const { return border_style_; }
    // Ends a modal showing with this result.
    void set_modal_result(int result);

    // Window operations that pass on to the object.
    void dopaint() override;
    void pan(int dx, int dy) override;
    void auto_scale_graphics() override;
    void restore_graphics_parameters() override;
    void key_zoom() override;
    void key_dezoom() override;
    void mouse_zoom(int x, int y, std::uint8_t shift) override;
    void mouse_dezoom(int x, int y, std::uint8_t shift) override;
    void save_settings_before_close() override;

    // Modal results as the classic toolkit numbers them.
    static constexpr int mr_none = 0, mr_ok = 1, mr_cancel = 2;

protected:
    void use_configuration_file(const QString& file_name) override;
    bool load_current_configuration() override;
    bool save_current_configuration() override;
    void update_object_data() override;
    void redraw_object() override;
    void print_object() override;
    void report_object() override;
    void view_object() override;
    void shown() override;

    void closeEvent(QCloseEvent* event) override;

private:
    void apply_border_style();
    // Tells the object that the window is going (once).
    void unbind();

    objects::nv_generic_vekta_object* object_ = nullptr;
    int border_style_ = 2;
    bool released_ = false;
    struct modal_state;
    modal_state* modal_ = nullptr;  // while shown modally
};

}  // namespace objects::ui
