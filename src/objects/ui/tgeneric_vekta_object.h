#pragma once
// The full object window: a window that is itself an object, for host programs whose
// objects are windows. It carries the object's identity, configuration section and
// operations in the window and offers the same menus, toolbar, keys and mouse actions
// as the light window, handled by itself. Its picture is drawn by its own update_plot,
// for which it offers the V99_ drawing operations in page millimetres; they draw on the
// current drawing target, which is the window's picture while the window redraws
// itself and the printer page while it prints.
//
// Tracto creates none; objects consult an owner of this kind for views and deletion
// permission.

#include "basics/byte_stream.h"
#include "basics/colours.h"
#include "graphics/drawing_device.h"
#include "objects/nv_generic_vekta_object.h"
#include "objects/object_window.h"
#include "objects/ui/object_window_frame.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace objects {
class object_tree_node;
class workbook_cells;
}  // namespace objects

namespace objects::ui {

class stretched_picture;

class Tgeneric_vekta_object : public object_window_frame, public objects::full_object_window {
    Q_OBJECT
public:
    explicit Tgeneric_vekta_object(QWidget* parent = nullptr);
    ~Tgeneric_vekta_object() override;

    // Object fields held by the window (its name is the caption).
    std::array<char, objects::object_type_size> object_type{};
    float required_generation = 1.0f;
    objects::object_palette_t object_palette;
    std::uint8_t redraw_off = 1;
    basics::colour_value background_colour = basics::button_face;
    std::uint8_t visible = 0;
    objects::object_owner owner;
    objects::nv_generic_vekta_object* data_object = nullptr;
    // While set, a load applies the stored geometry to the window.
    bool geometry_flag = true;

    QString object_name() const { return windowTitle(); }
    QString object_type_text() const;
    void set_object_type(const QString& type);
    objects::object_tree_node* tree_node() const { return tree_node_; }

    // The object interface, with the defaults of the object core.
    virtual bool load_configuration();
    virtual bool save_configuration();
    virtual void load_config(basics::byte_reader& stream);
    virtual void store_config(basics::byte_writer& stream);
    virtual void update_after_loading() {}
    virtual void update_data() {}
    virtual void update_plot() {}
    virtual void update_lists() {}
    virtual int no_of_fit_parameters() { return 0; }
    virtual QString name_of_fit_parameter(int index);
    virtual objects::fit_parameter get_fit_parameter(int index);
    virtual void set_fit_parameter(int index, std::uint32_t value);
    virtual bool write_report(objects::workbook_cells* report_window, std::uint8_t level);
    virtual void Report_line(const QString& text);
    virtual void do_plot(graphics::drawing_device& canvas);
    virtual void print();
    bool can_this_object_be_deleted(int x) override;
    virtual bool delete_ok(int x);
    virtual void free_resources();
    virtual void restore_resources();
    virtual void rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre);
    virtual objects::function_result function_evaluation(int index);
    virtual double function_evaluation_by_number(int number);
    virtual double int_value() { return 0.0; }
    virtual double fit_parameter_value(int index);
    virtual void process_automation_step(int first, int second);
    virtual void create_treeview_item(objects::object_tree_node* parent);
    void show_view() override;
    virtual void change_name(const QString& text);
    virtual void update_my_tree_node();
    virtual double reasonable_field_width() { return 297; }
    virtual double reasonable_field_height() { return 210; }
    virtual int process_command() { return 0; }
    virtual int object_command(int command);
    virtual basics::colour_value parameter_color(int index);
    virtual bool fill_field(const QString& object_name, int count, std::vector<float>& values,
                            std::uint8_t spectral_unit, float from, float to);
    virtual objects::nv_generic_vekta_object* object_from_name(const QString& name);
    virtual QString name_from_object(const objects::nv_generic_vekta_object* object);

    // Save to / load from the named file (the dialogs take the name).
    bool savetofile(const QString& file_name);
    bool loadfromfile(const QString& file_name);

    // The window's paint: its picture is made new and update_plot draws on it.
    void dopaint() override;
    void check_position_on_screen() override;

    // Drawing in page millimetres on the current drawing target. Palette indices
    // outside 0..32 make an operation draw nothing. Brush styles: 0 solid, 1 hollow,
    // 2 horizontal, 3 vertical, 4 falling diagonal, 5 rising diagonal, 6 cross and
    // 7 diagonal cross hatching; other values fill solid.
    void V99_set_pen_color(int index);
    void V99_set_brush_color(int index);
    void V99_line(int index, double x1, double y1, double x2, double y2);
    void V99_frame_box(int index, double x1, double y1, double x2, double y2);
    void V99_filled_grey_box(int grey, double x1, double y1, double x2, double y2);
    void V99_point(int index, double x, double y);
    void V99_point_RGB(basics::colour_value colour, double x, double y);
    void V99_circle(int pen_index, int brush_index, double x, double y, int radius, int brush_style);
    void V99_circle_2_points(int pen_index, int brush_index, double x, double y, double x2, double y2,
                             int brush_style);
    void V99_filled_poly4(int pen_index, int brush_index, double x1, double y1, double x2, double y2,
                          double x3, double y3, double x4, double y4, int brush_style);
    // Only for count 3, 4 or 16, and only when both lists hold that many values.
    void V99_filled_poly_many(std::span<const double> x, std::span<const double> y, int count, int pen_index,
                              int brush_index, int brush_style);
    // Grey (v, v, v) from the window's background colour, only when that lies in 0..255
    // (a system colour, as by default, does not, and nothing changes); or from a level.
    void V99_set_pen_grey();
    void V99_set_brush_grey();
    void V99_set_pen_grey(int level);
    void V99_set_brush_grey(int level);

    stretched_picture* picture() const { return picture_; }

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

public:
    // Hides a window that has an owner, closes one that has none.
    void Exit1Click() override;

private:
    bool load_attempt(const QByteArray& bytes, bool tolerant);
    // The device to draw on, with the palette colour; null when an index is outside the
    // palette or there is no device.
    graphics::drawing_device* canvas();
    bool palette_colour(int index, basics::colour_value& colour) const;
    void set_pen_colour(graphics::drawing_device& d, basics::colour_value colour);
    void fill_shape(graphics::drawing_device& d, const std::vector<QPointF>& outline, bool ellipse,
                    QPointF corner1, QPointF corner2, basics::colour_value brush, int brush_style);

    stretched_picture* picture_ = nullptr;
    objects::object_tree_node* tree_node_ = nullptr;
    graphics::device_pen pen_;  // the canvas pen the V99 operations keep
    bool destroying_ = false;
};

}  // namespace objects::ui
