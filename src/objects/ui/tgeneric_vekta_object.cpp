/*
 * The light window of a plain vekta object. It reads and writes the object's configuration as a
 * binary stream whose layout depends on the generation, and it fills in the frame's hooks for
 * load, save, print, report and view. It paints the object into an off-screen image that a
 * stretched_picture shows, and it offers the V99 drawing calls, which plot in millimetres on the
 * current drawing target's device with the object's palette. loadfromfile and savetofile set the
 * dialog file names and then take the same path as the menus. Each V99 call returns without
 * drawing when the target has no device.
 */
#include "objects/ui/tgeneric_vekta_object.h"

#include "basics/file_names.h"
#include "basics/generation.h"
#include "basics/number_text.h"
#include "basics/settings.h"
#include "basics/stream_text.h"
#include "basics/text_fields.h"
#include "basics/text_file.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "objects/configuration.h"
#include "objects/object_tree.h"
#include "objects/printing.h"
#include "objects/screen.h"
#include "objects/ui/stretched_picture.h"
#include "objects/workbook_cells.h"
#include "platform/ui_services.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>

namespace objects::ui {

namespace {

// g2_23 and g3_19 are the generations where the stream layout changes. From g2_23 the background
// colour is stored; below g3_19 the name is a short text of short_name_size, and from g3_19 on it
// is a stream text.
constexpr basics::decimal_constant g2_23{223, 2};
constexpr basics::decimal_constant g3_19{319, 2};
constexpr int short_name_size = 101;
// How far a file's generation may lie above the program's and still be read.
constexpr long double generation_tolerance = 0.00009999L;

QString generation_text(float g) { return basics::trim_text(basics::format_real(10, 5, g)); }

QString younger_file_message(float file_generation)
{
    const QString line = QStringLiteral("\n\r");
    return QStringLiteral("Error: Object version in file younger than program version!") + line +
           QStringLiteral("You need object generation ") + generation_text(file_generation) +
           QStringLiteral(" to read the file.") + line + QStringLiteral("Unfortunately you have version ") +
           generation_text(basics::program_generation) + QStringLiteral(" only.") + line + line +
           QStringLiteral("Possible solutions:") + line + QStringLiteral(" - update to the latest program version") +
           line + QStringLiteral(" - ask the author of the configuration to save it in your format");
}

// Device pixels are whole numbers; halves go to the even neighbour, as the classic
// rounding does.
QPointF mapped(double x_mm, double y_mm)
{
    // pixel_x and pixel_y turn millimetres into device pixels of the current target. For example,
    // 2.5 rounds to 2 and 3.5 rounds to 4.
    return {std::nearbyint(graphics::pixel_x(x_mm)), std::nearbyint(graphics::pixel_y(y_mm))};
}

// Hatch lines of one direction family (points p with n.p = k * spacing) clipped to the
// inside of a closed outline.
void hatch_family(graphics::drawing_device& d, const std::vector<QPointF>& outline, QPointF n)
{
    constexpr double spacing = 8;  // the hatch brushes repeat every 8 pixels
    // Fewer than three points enclose no area, so nothing is hatched.
    if (outline.size() < 3)
        return;
    // lo and hi bound n·p over the outline; only lines c = k·spacing between them can cross it.
    // For example, with n = (0,1) and an outline spanning y 10 to 30, k runs from 2 (c = 16) to 3
    // (c = 24).
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const QPointF& p : outline) {
        const double v = n.x() * p.x() + n.y() * p.y();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // along is n turned by a right angle, so sorting the cuts by their position along it orders
    // them along the hatch line.
    const QPointF along(-n.y(), n.x());
    for (double k = std::ceil(lo / spacing); k * spacing <= hi; ++k) {
        const double c = k * spacing;
        std::vector<QPointF> cuts;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i];
            const QPointF b = outline[(i + 1) % outline.size()];
            // da and db are the scaled signed distances of the edge's ends from the line. An edge
            // whose ends lie on the same side (a point on the line counts as non-negative) does
            // not cross it.
            const double da = n.x() * a.x() + n.y() * a.y() - c;
            const double db = n.x() * b.x() + n.y() * b.y() - c;
            if ((da < 0) == (db < 0))
                continue;
            // The signs differ, so da − db is never zero here. The cut lies at fraction da/(da −
            // db) from a to b; for example, da = 3 and db = −1 gives three quarters of the way.
            cuts.push_back(a + (b - a) * (da / (da - db)));
        }
        std::sort(cuts.begin(), cuts.end(), [&](QPointF p, QPointF q) {
            return along.x() * p.x() + along.y() * p.y() < along.x() * q.x() + along.y() * q.y();
        });
        // Sorted cuts alternately enter and leave the outline, so the pairs 0–1, 2–3, … are drawn.
        // An odd last cut is left unused.
        for (std::size_t i = 0; i + 1 < cuts.size(); i += 2) {
            d.move_to(cuts[i]);
            d.line_to(cuts[i + 1]);
        }
    }
}

// Styles 2 to 5 draw one family of lines, 6 and 7 cross two families, and any other style draws
// nothing.
void hatch(graphics::drawing_device& d, const std::vector<QPointF>& outline, int style)
{
    const QPointF horizontal(0, 1), vertical(1, 0), falling(1, -1), rising(1, 1);
    switch (style) {
    case 2: hatch_family(d, outline, horizontal); break;
    case 3: hatch_family(d, outline, vertical); break;
    case 4: hatch_family(d, outline, falling); break;
    case 5: hatch_family(d, outline, rising); break;
    case 6:
        hatch_family(d, outline, horizontal);
        hatch_family(d, outline, vertical);
        break;
    case 7:
        hatch_family(d, outline, falling);
        hatch_family(d, outline, rising);
        break;
    default: break;
    }
}

// 72 points, one every 5 degrees. These serve only as the outline to hatch; the circle itself is
// drawn as an ellipse.
std::vector<QPointF> circle_outline(QPointF centre, double radius)
{
    std::vector<QPointF> points;
    constexpr int steps = 72;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return points;
}

}  // namespace

// The canvas becomes the frame's client, so dopaint draws into it and mouse presses on it reach
// the zoom handlers. Both dialogs use the same .vko filter.
Tgeneric_vekta_object::Tgeneric_vekta_object(QWidget* parent)
    : object_window_frame(parent), object_palette(objects::default_object_palette())
{
    setObjectName(QStringLiteral("Tgeneric_vekta_object"));
    set_object_type(QStringLiteral("Vekta object"));
    const QString vko = QStringLiteral("VEKTA object|*.vko|All files|*.*");
    OpenDialog.filter = vko;
    SaveDialog.filter = vko;
    picture_ = new stretched_picture;
    picture_->setObjectName(QStringLiteral("canvas"));
    set_client(picture_);
}

// Once this is set, a dopaint reached during destruction returns at once.
Tgeneric_vekta_object::~Tgeneric_vekta_object() { destroying_ = true; }

// Stores the type as cp1252 bytes, cut to object_type_size and padded with zeros. A type that
// fills all object_type_size bytes has no zero after it; object_type_text then stops at the array
// end.
void Tgeneric_vekta_object::set_object_type(const QString& type)
{
    object_type.fill(0);
    const QByteArray chars = basics::text_to_cp1252(type).left(objects::object_type_size);
    std::memcpy(object_type.data(), chars.constData(), std::size_t(chars.size()));
}

QString Tgeneric_vekta_object::object_type_text() const
{
    const auto end = std::find(object_type.begin(), object_type.end(), '\0');
    return basics::cp1252_to_text(QByteArray(object_type.data(), end - object_type.begin()));
}

// ---- configuration ----------------------------------------------------------------------

bool Tgeneric_vekta_object::load_configuration()
{
    // The first attempt tolerates a slightly younger file (with the long message); the
    // retry uses the strict test without one.
    return objects::load_through_local_copy(OpenDialog.file_name, [this](const QByteArray& bytes, int attempt) {
        return load_attempt(bytes, attempt == 0);
    });
}

// The first float of the stream is the file's generation, and a NaN there rejects the file. Any
// std::exception thrown while reading ends the attempt with false.
bool Tgeneric_vekta_object::load_attempt(const QByteArray& bytes, bool tolerant)
{
    try {
        basics::byte_reader stream(bytes);
        const float head = stream.f32();
        if (std::isnan(head))
            return false;
        // Set before the checks, so load_config and the readers it calls see the file's
        // generation. It stays set even when the file is rejected.
        basics::file_generation = head;
        if (tolerant) {
            // The difference is taken in long double. A file up to generation_tolerance above the
            // program's is read; anything more shows the long message and is rejected.
            if (static_cast<long double>(head) - basics::program_generation > generation_tolerance) {
                ::ui::show_message(younger_file_message(head));
                return false;
            }
        } else if (head > basics::program_generation) {
            return false;
        }
        load_config(stream);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Tgeneric_vekta_object::save_configuration()
{
    // Writes whatever store_config puts on the stream to the file named in SaveDialog.
    return objects::save_stream_atomically(SaveDialog.file_name, [this](basics::byte_writer& w) { store_config(w); });
}

void Tgeneric_vekta_object::load_config(basics::byte_reader& stream)
{
    using basics::file_generation;
    // The reads must follow store_config field for field. The stored type is skipped without being
    // checked, so the window keeps the type it was made with.
    stream.skip(objects::object_type_size);
    const QString name = basics::generation_below(file_generation, g3_19)
                             ? basics::read_short_text(stream, short_name_size)
                             : basics::read_stream_text(stream);
    // An empty name keeps the current title.
    if (!name.isEmpty())
        setWindowTitle(name);
    const int l = stream.i16();
    const int t = stream.i16();
    const int w = stream.i16();
    const int h = stream.i16();
    visible = stream.u8();
    // Position and size are applied only when geometry_flag is set, and sizes below 1 become 1.
    // The screen check that follows runs in either case.
    if (geometry_flag) {
        move(l, t);
        resize(std::max(w, 1), std::max(h, 1));
    }
    check_position_on_screen();
    redraw_off = stream.u8();
    if (basics::generation_at_least(file_generation, g2_23))
        background_colour = stream.u32();
    // The section-end byte is consumed and its value is not checked.
    stream.u8();  // section end
    update_my_tree_node();
}

void Tgeneric_vekta_object::store_config(basics::byte_writer& stream)
{
    using basics::current_generation;
    // Warns but still writes the file.
    if (current_generation < required_generation) {
        ::ui::show_message(QStringLiteral("Warning! Unsafe file created.\n\r") + object_name() +
                           QStringLiteral(" requires at least object generation ") +
                           basics::format_real(10, 5, required_generation) +
                           QStringLiteral(" for proper file saving."));
    }
    // The full object_type_size bytes are written, zero padding included.
    stream.bytes(QByteArray(object_type.data(), objects::object_type_size));
    if (basics::generation_below(current_generation, g3_19))
        basics::write_short_text(object_name(), stream, short_name_size);
    else
        basics::write_stream_text(object_name(), stream);
    // Position and size are stored as 16-bit values, matching the i16 reads in load_config.
    stream.i16(std::int16_t(pos().x()));
    stream.i16(std::int16_t(pos().y()));
    stream.i16(std::int16_t(width()));
    stream.i16(std::int16_t(height()));
    // The visibility flag written here is read back into visible.
    stream.u8(isVisible() ? 1 : 0);
    stream.u8(redraw_off ? 1 : 0);
    if (basics::generation_at_least(current_generation, g2_23))
        stream.u32(background_colour);
    stream.u8(1);  // section end
}

bool Tgeneric_vekta_object::savetofile(const QString& file_name)
{
    // The dialog keeps this name, so a later menu save goes to the same file.
    SaveDialog.file_name = file_name;
    return save_configuration();
}

bool Tgeneric_vekta_object::loadfromfile(const QString& file_name)
{
    // The dialog keeps this name, so a later menu open reads the same file.
    OpenDialog.file_name = file_name;
    return load_configuration();
}

// ---- the object interface ---------------------------------------------------------------

QString Tgeneric_vekta_object::name_of_fit_parameter(int) { return QStringLiteral("noname"); }
// A plain object has no fit parameters: the value is empty and setting one does nothing.
objects::fit_parameter Tgeneric_vekta_object::get_fit_parameter(int) { return {}; }
void Tgeneric_vekta_object::set_fit_parameter(int, std::uint32_t) {}

// Reports into report_window, or else into the program's workbook, on the "Object info" sheet,
// which is created when missing. With no workbook, or when selecting the sheet fails, it shows a
// message and returns false. Only level 1 writes lines; any other level returns true after
// selecting the sheet.
bool Tgeneric_vekta_object::write_report(objects::workbook_cells* report_window, std::uint8_t level)
{
    const QString sheet = QStringLiteral("Object info");
    objects::workbook_cells* cells = report_window ? report_window : objects::workbook();
    bool selected = false;
    if (cells) {
        selected = cells->select_sheet(sheet);
        if (!selected) {
            cells->create_sheet(sheet);
            selected = cells->select_sheet(sheet);
        }
    }
    if (!selected) {
        ::ui::show_message(QStringLiteral("Worksheet Object info not found"));
        return false;
    }
    if (level == 1) {
        Report_line(QStringLiteral("_____ VEKTA object report _____"));
        Report_line(QString());
        Report_line(QStringLiteral("Name: ") + object_name());
        Report_line(QStringLiteral("Type: ") + object_type_text());
    }
    return true;
}

void Tgeneric_vekta_object::Report_line(const QString& text)
{
    // Always writes to objects::workbook(), even when write_report was given another report
    // window. Nothing is written without a workbook.
    if (objects::workbook_cells* cells = objects::workbook())
        cells->line(text);
}

void Tgeneric_vekta_object::do_plot(graphics::drawing_device& canvas)
{
    // Plots the name, then the left, top, width and height, as lines of text.
    objects::draw_text_lines(canvas, {object_name(), QString::number(pos().x()), QString::number(pos().y()),
                                      QString::number(width()), QString::number(height())});
}

void Tgeneric_vekta_object::print()
{
    // Prints only when a printer is installed and its sheet matches the drawing target's paper in
    // both width and height, compared as floats. Otherwise it asks for printer setup.
    objects::object_printer* printer = objects::current_printer();
    if (!printer)
        return;
    const graphics::drawing_target_state& target = graphics::drawing_target();
    if (float(printer->paper_width_mm()) != target.paper_width_mm ||
        float(printer->paper_height_mm()) != target.paper_height_mm) {
        ::ui::show_message(QStringLiteral(
            "Printer paper dimensions different from paper dimensions in program! Do printer setup!"));
        return;
    }
    printer->print_page([this] {
        // The page is plotted on whatever device the target holds while print_page runs; with none
        // the page stays blank.
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            do_plot(*device);
    });
}

// Asks the owning object, else the owning full window; delete_ok decides only for a window without
// an owner.
bool Tgeneric_vekta_object::can_this_object_be_deleted(int x)
{
    if (objects::nv_generic_vekta_object* o = owner.object())
        return o->can_this_object_be_deleted(x);
    if (objects::full_object_window* w = owner.window())
        return w->can_this_object_be_deleted(x);
    return delete_ok(x);
}

bool Tgeneric_vekta_object::delete_ok(int) { return true; }

// Hides the window, then releases its native window with QWidget::destroy.
void Tgeneric_vekta_object::free_resources()
{
    hide();
    destroy();
}

void Tgeneric_vekta_object::restore_resources()
{
    // Shows the window only when it is hidden.
    if (!isVisible())
        QWidget::show();
}

void Tgeneric_vekta_object::rescale_graph(int, int, int, int) {}
objects::function_result Tgeneric_vekta_object::function_evaluation(int) { return {}; }
double Tgeneric_vekta_object::function_evaluation_by_number(int) { return 0.0; }
double Tgeneric_vekta_object::fit_parameter_value(int) { return 0.0; }
void Tgeneric_vekta_object::process_automation_step(int, int) {}
int Tgeneric_vekta_object::object_command(int) { return 0; }
// White for any index.
basics::colour_value Tgeneric_vekta_object::parameter_color(int) { return basics::rgb(255, 255, 255); }

// Adds a child node named after the object only when the tree feature is on and the parent belongs
// to a tree; otherwise tree_node_ is left as it was.
void Tgeneric_vekta_object::create_treeview_item(objects::object_tree_node* parent)
{
    // The node is owned by the host's tree, which must outlive the window's use of it.
    if (!objects::tree_feature_on() || !parent || !parent->tree())
        return;
    tree_node_ = parent->add_child(object_name());
}

// Passes the request to the owning object or full window; a window without an owner does nothing.
void Tgeneric_vekta_object::show_view()
{
    if (objects::nv_generic_vekta_object* o = owner.object())
        o->show_view();
    else if (objects::full_object_window* w = owner.window())
        w->show_view();
}

// Sets the title and the tree node's text to the given text. update_my_tree_node instead uses
// object_name().
void Tgeneric_vekta_object::change_name(const QString& text)
{
    setWindowTitle(text);
    if (tree_node_)
        tree_node_->text = text;
}

void Tgeneric_vekta_object::update_my_tree_node()
{
    if (tree_node_)
        tree_node_->text = object_name();
}

// The light window has no fields to fill, so this returns false.
bool Tgeneric_vekta_object::fill_field(const QString&, int, std::vector<float>&, std::uint8_t, float, float)
{
    return false;
}

objects::nv_generic_vekta_object* Tgeneric_vekta_object::object_from_name(const QString&) { return nullptr; }

QString Tgeneric_vekta_object::name_from_object(const objects::nv_generic_vekta_object*) { return QString(); }

// ---- the window ------------------------------------------------------------------------------

void Tgeneric_vekta_object::dopaint()
{
    // Builds an image of the picture's size, fills it with the background colour and runs
    // update_plot over the whole of it. The picture then repaints from that image, so exposing the
    // window never replots.
    if (destroying_)
        return;
    // A zero-sized picture would give a null QImage, so the size is kept at least 1×1.
    const QSize size = picture_->size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::uint8_t r = 0, g = 0, b = 0;
    basics::split_rgb(basics::resolve_colour(background_colour), r, g, b);
    image.fill(QColor(r, g, b));
    QPainter painter(&image);
    graphics::draw_on_painter(painter, QRect(QPoint(0, 0), size), [this] { update_plot(); });
    // The painter ends before the image is handed on, so all drawing is finished in it.
    painter.end();
    picture_->set_image(image);
}

// Pulls a stray window back onto the screen. A negative left or top becomes 1. A left edge within
// 20 pixels of the right screen edge moves to a tenth of the screen width, and the top is kept at
// least 80 pixels above the bottom. For example, on a 1920×1080 screen, (1910, 1050) moves to
// (192, 1000).
void Tgeneric_vekta_object::check_position_on_screen()
{
    const QSize screen = objects::screen_size();
    int l = pos().x();
    int t = pos().y();
    if (l < 0)
        l = 1;
    if (t < 0)
        t = 1;
    if (screen.width() < l + 20)
        l = screen.width() / 10;
    if (screen.height() - 80 < t)
        t = screen.height() - 80;
    move(l, t);
}

void Tgeneric_vekta_object::use_configuration_file(const QString&) {}  // the dialogs hold the name
// The frame's hooks route to this object's own load, save, update, paint and print.
bool Tgeneric_vekta_object::load_current_configuration() { return load_configuration(); }
bool Tgeneric_vekta_object::save_current_configuration() { return save_configuration(); }
void Tgeneric_vekta_object::update_object_data() { update_data(); }
void Tgeneric_vekta_object::redraw_object() { dopaint(); }
void Tgeneric_vekta_object::print_object() { print(); }

// Writes the level-1 report and then shows the workbook, when there is one.
void Tgeneric_vekta_object::report_object()
{
    write_report(nullptr, 1);
    if (objects::workbook_cells* w = objects::workbook())
        w->show();
}

void Tgeneric_vekta_object::view_object() { show_view(); }

// Sets the drawing target's background_flag each time the window is shown, before the repaint that
// follows.
void Tgeneric_vekta_object::shown() { graphics::drawing_target().background_flag = true; }

void Tgeneric_vekta_object::Exit1Click()
{
    // A window without an owner closes; an owned one only hides.
    if (owner.none())
        close();
    else
        hide();
}

// ---- drawing -----------------------------------------------------------------------------

bool Tgeneric_vekta_object::palette_colour(int index, basics::colour_value& colour) const
{
    // An index outside the palette returns false and leaves colour unchanged, so the V99 callers
    // draw nothing.
    if (index < 0 || index >= objects::object_palette_size)
        return false;
    colour = object_palette[std::size_t(index)];
    return true;
}

void Tgeneric_vekta_object::set_pen_colour(graphics::drawing_device& d, basics::colour_value colour)
{
    // pen_ keeps the last pen, so fill_shape can restore it after hatching.
    pen_.colour = colour;
    d.set_pen(pen_);
}

void Tgeneric_vekta_object::fill_shape(graphics::drawing_device& d, const std::vector<QPointF>& outline,
                                       bool ellipse, QPointF corner1, QPointF corner2, basics::colour_value brush,
                                       int brush_style)
{
    // Styles 2 to 7 hatch with one-pixel solid lines in the brush colour, then restore pen_ and
    // switch to a hollow brush, so the final shape draws only its border. Style 1 is hollow, and
    // any other style fills solid.
    if (brush_style >= 2 && brush_style <= 7) {
        // Hatching leaves the background between its lines, as hatch brushes do.
        d.set_pen({graphics::pen_style::solid, 1, brush});
        hatch(d, outline, brush_style);
        d.set_pen(pen_);
        d.set_hollow_brush();
    } else if (brush_style == 1) {
        d.set_hollow_brush();
    } else {
        d.set_brush(brush);
    }
    // An ellipse uses the two corners; a polygon uses the outline.
    if (ellipse)
        d.ellipse(corner1, corner2);
    else
        d.polygon(outline);
}

void Tgeneric_vekta_object::V99_set_pen_color(int index)
{
    // With no device, or an index outside the palette, the pen stays as it was.
    basics::colour_value c = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (d && palette_colour(index, c))
        set_pen_colour(*d, c);
}

void Tgeneric_vekta_object::V99_set_brush_color(int index)
{
    // Sets only the device brush; pen_ is untouched.
    basics::colour_value c = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (d && palette_colour(index, c))
        d->set_brush(c);
}

void Tgeneric_vekta_object::V99_line(int index, double x1, double y1, double x2, double y2)
{
    basics::colour_value c = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (!d || !palette_colour(index, c))
        return;
    // Both ends are in millimetres and are mapped to rounded device pixels.
    set_pen_colour(*d, c);
    d->move_to(mapped(x1, y1));
    d->line_to(mapped(x2, y2));
}

void Tgeneric_vekta_object::V99_frame_box(int index, double x1, double y1, double x2, double y2)
{
    // Four separate lines, each making its own device and palette check.
    V99_line(index, x1, y1, x2, y1);
    V99_line(index, x2, y1, x2, y2);
    V99_line(index, x2, y2, x1, y2);
    V99_line(index, x1, y2, x1, y1);
}

void Tgeneric_vekta_object::V99_filled_grey_box(int grey, double x1, double y1, double x2, double y2)
{
    graphics::drawing_device* d = graphics::drawing_target().device;
    // A grey level outside 0 to 255 draws nothing.
    if (!d || grey < 0 || grey > 255)
        return;
    const basics::colour_value c = basics::rgb(grey, grey, grey);
    // Pen and brush share the grey, so the border matches the fill.
    set_pen_colour(*d, c);
    d->set_brush(c);
    d->rectangle(mapped(x1, y1), mapped(x2, y2));
}

void Tgeneric_vekta_object::V99_point(int index, double x, double y)
{
    basics::colour_value c = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (!d || !palette_colour(index, c))
        return;
    // pen_ also takes the point's colour.
    set_pen_colour(*d, c);
    d->set_pixel(mapped(x, y), c);
}

void Tgeneric_vekta_object::V99_point_RGB(basics::colour_value colour, double x, double y)
{
    // Takes the colour directly, with no palette lookup and no change to the pen.
    if (graphics::drawing_device* d = graphics::drawing_target().device)
        d->set_pixel(mapped(x, y), colour);
}

void Tgeneric_vekta_object::V99_circle(int pen_index, int brush_index, double x, double y, int radius,
                                       int brush_style)
{
    basics::colour_value pen = 0, brush = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (!d || !palette_colour(pen_index, pen) || !palette_colour(brush_index, brush))
        return;
    set_pen_colour(*d, pen);
    const QPointF centre = mapped(x, y);
    // The centre is in millimetres, but the radius is used as given in device pixels. The corners
    // are centre ± radius.
    const QPointF r(radius, radius);
    fill_shape(*d, circle_outline(centre, std::abs(radius)), true, centre - r, centre + r, brush, brush_style);
}

void Tgeneric_vekta_object::V99_circle_2_points(int pen_index, int brush_index, double x, double y, double x2,
                                                double y2, int brush_style)
{
    if (!graphics::drawing_target().device)
        return;
    const QPointF centre = mapped(x, y);
    const QPointF second = mapped(x2, y2);
    const QPointF delta = second - centre;
    // The radius is the rounded pixel distance between the mapped points; for example, (100,100)
    // and (103,104) give 5. V99_circle then maps the centre again.
    const int radius = int(std::nearbyint(std::hypot(delta.x(), delta.y())));
    V99_circle(pen_index, brush_index, x, y, radius, brush_style);
}

void Tgeneric_vekta_object::V99_filled_poly4(int pen_index, int brush_index, double x1, double y1, double x2,
                                             double y2, double x3, double y3, double x4, double y4,
                                             int brush_style)
{
    // Packs the four corners into arrays for the general polygon call.
    const double xs[] = {x1, x2, x3, x4};
    const double ys[] = {y1, y2, y3, y4};
    V99_filled_poly_many(xs, ys, 4, pen_index, brush_index, brush_style);
}

void Tgeneric_vekta_object::V99_filled_poly_many(std::span<const double> x, std::span<const double> y, int count,
                                                 int pen_index, int brush_index, int brush_style)
{
    // Only 3, 4 or 16 points are drawn; the spans must hold at least that many, and any extra
    // points are ignored.
    if (count != 3 && count != 4 && count != 16)
        return;
    if (x.size() < std::size_t(count) || y.size() < std::size_t(count))
        return;
    basics::colour_value pen = 0, brush = 0;
    graphics::drawing_device* d = graphics::drawing_target().device;
    if (!d || !palette_colour(pen_index, pen) || !palette_colour(brush_index, brush))
        return;
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.push_back(mapped(x[std::size_t(i)], y[std::size_t(i)]));
    set_pen_colour(*d, pen);
    fill_shape(*d, points, false, {}, {}, brush, brush_style);
}

// background_colour is taken as the grey level. The pen changes only when that value, as a 32-bit
// integer, lies between 0 and 255.
void Tgeneric_vekta_object::V99_set_pen_grey() { V99_set_pen_grey(std::int32_t(background_colour)); }

// As with the pen, the brush changes only when background_colour as an integer lies between 0 and
// 255.
void Tgeneric_vekta_object::V99_set_brush_grey() { V99_set_brush_grey(std::int32_t(background_colour)); }

void Tgeneric_vekta_object::V99_set_pen_grey(int level)
{
    graphics::drawing_device* d = graphics::drawing_target().device;
    // Levels outside 0 to 255 leave the pen as it was.
    if (d && level >= 0 && level <= 255)
        set_pen_colour(*d, basics::rgb(level, level, level));
}

void Tgeneric_vekta_object::V99_set_brush_grey(int level)
{
    graphics::drawing_device* d = graphics::drawing_target().device;
    // Levels outside 0 to 255 leave the brush as it was.
    if (d && level >= 0 && level <= 255)
        d->set_brush(basics::rgb(level, level, level));
}

}  // namespace objects::ui
