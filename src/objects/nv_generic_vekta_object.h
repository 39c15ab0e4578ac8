#pragma once
// The base of every data object: identity, window placement, palette, owner, tree node
// and the virtual interface that windows, menus and the main program use without
// knowing an object's class. Each operation has a harmless default; data classes
// override what they need and call the base first where the base does work
// (load_config, store_config, write_report).

#include "basics/byte_stream.h"
#include "basics/colours.h"
#include "graphics/drawing_device.h"
#include "objects/object_window.h"
#include "objects/view_moves.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace objects {

class nv_generic_vekta_object;
class object_tree_node;
class workbook_cells;

// None, an object, or a full object window.
class object_owner {
public:
    object_owner() = default;
    object_owner(nv_generic_vekta_object* object) : object_(object) {}
    object_owner(full_object_window* window) : window_(window) {}

    nv_generic_vekta_object* object() const { return object_; }
    full_object_window* window() const { return window_; }
    bool none() const { return !object_ && !window_; }

private:
    nv_generic_vekta_object* object_ = nullptr;
    full_object_window* window_ = nullptr;
};

// The core's page: text lines one under the other from the top left corner of canvas.
void draw_text_lines(graphics::drawing_device& canvas, const QStringList& lines);

constexpr int object_palette_size = 33;
using object_palette_t = std::array<basics::colour_value, object_palette_size>;
// Black, black, red, green, blue, yellow, cyan, magenta, white, dark grey, light grey,
// then black.
object_palette_t default_object_palette();

constexpr int object_type_size = 31;

// Answer of get_fit_parameter: kind 3 means "no value"; kind 8 carries a 4-byte float's
// bits.
struct fit_parameter {
    int kind = 3;
    std::uint32_t value = 0;
};

struct function_result {
    int result = 0;
    int value = 0;
};

class nv_generic_vekta_object : public view_moves {
public:
    // Window class the core shows itself in.
    static constexpr const char* core_window_kind = "Tv_generic_vekta_object";

    explicit nv_generic_vekta_object(const QString& name);
    virtual ~nv_generic_vekta_object();
    nv_generic_vekta_object(const nv_generic_vekta_object&) = delete;
    nv_generic_vekta_object& operator=(const nv_generic_vekta_object&) = delete;

    // Fields, in declaration order.
    std::uint8_t visible = 0;
    object_palette_t object_palette;
    std::uint8_t redraw_off = 0;
    basics::colour_value background_colour = basics::button_face;
    std::array<char, object_type_size> object_type{};  // zero padded
    std::uint8_t changed = 0;
    float required_generation = 1.0f;
    object_owner owner;
    QString object_name;
    QString config_file_name;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // window, destroying flag and tree node: see the accessors below
    std::uint8_t border_style = 2;  // sizeable

    // Virtual operations, in slot order.
    virtual bool load_configuration();
    virtual bool save_configuration();
    virtual void check_position_on_screen();
    virtual void load_config(basics::byte_reader& stream);
    virtual void store_config(basics::byte_writer& stream);
    virtual void update_after_loading() {}
    virtual void update_data() {}
    virtual void update_plot() {}
    virtual void update_lists() {}
    virtual void restore_graphics_parameters() {}
    virtual int no_of_fit_parameters() { return 0; }
    virtual QString name_of_fit_parameter(int index);
    virtual fit_parameter get_fit_parameter(int index);
    virtual void set_fit_parameter(int index, std::uint32_t value);
    // report_window: the workbook to report into (null: the installed one). False when
    // the report sheet could not be selected; subclasses then write nothing either.
    virtual bool write_report(workbook_cells* report_window, std::uint8_t level);
    virtual void Report_line(const QString& text);
    // Draws the object's page on the current drawing target; canvas is its device.
    virtual void do_plot(graphics::drawing_device& canvas);
    virtual void print();
    // Objects without a graphic view leave it.
    void pan(int, int) override {}
    virtual void auto_scale_graphics() {}
    virtual void key_zoom() {}
    virtual void key_dezoom() {}
    virtual void mouse_zoom(int x, int y, std::uint8_t shift_state);
    virtual void mouse_dezoom(int x, int y, std::uint8_t shift_state);
    virtual bool can_this_object_be_deleted(int x);
    virtual bool delete_ok(int x);
    virtual void rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre);
    virtual void edit_plotparameters() {}
    virtual function_result function_evaluation(int index);
    virtual double function_evaluation_by_number(int number);
    virtual double int_value() { return 0.0; }
    virtual void process_automation_step(int first, int second);
    virtual QString cursor_position(double relative_x, double relative_y);
    virtual void set_name(const QString& text);
    virtual void show_window();
    virtual int show_window_modal();
    virtual void close_window();
    virtual void create_treeview_item(object_tree_node* parent);
    virtual void show_view();
    virtual void change_name(const QString& text);
    virtual void update_my_tree_node();
    virtual double reasonable_field_width() { return 297; }
    virtual double reasonable_field_height() { return 210; }
    virtual int process_command() { return 0; }
    virtual bool fill_field(const QString& object_name, int count, std::vector<float>& values,
                            std::uint8_t spectral_unit, float from, float to);
    virtual nv_generic_vekta_object* object_from_name(const QString& name);
    virtual QString name_from_object(const nv_generic_vekta_object* object);
    // The window class show_window asks the factory registry for; each data class with
    // a window class of its own returns that class's name.
    virtual QString window_kind() const;

    // Non-virtual.
    // Copies the window's left, top, width and height into the object.
    void save_window_geometry();

    void set_object_type(const QString& type);
    // object_type up to its first zero.
    QString object_type_text() const;

    object_window* window() const { return window_; }
    bool destroying() const { return destroying_ != 0; }
    object_tree_node* tree_node() const { return tree_node_; }
    // Called by a window that frees itself (closed by the user): the object forgets it.
    void window_closed(object_window* w);

private:
    friend class object_tree_node;
    // Creates the window if needed and prepares it for showing; false without one.
    bool prepare_window();

    object_window* window_ = nullptr;
    std::uint8_t destroying_ = 0;
    object_tree_node* tree_node_ = nullptr;
};

}  // namespace objects
