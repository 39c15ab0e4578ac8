/*
 * Keeps an object's name, type bytes, window geometry and palette, writes and reads its own
 * configuration section, and manages an optional window and tree node. Geometry lives in the
 * fields: prepare_window applies it to the window, and save_window_geometry copies it back before
 * close_window releases the window. Most hooks for fitting, zooming, evaluation and field filling
 * are empty defaults that give nothing or false. Deletion checks and view requests go up to the
 * owning object or window.
 */
#include "objects/nv_generic_vekta_object.h"

#include "basics/settings.h"
#include "graphics/drawing_target.h"

#include "basics/generation.h"
#include "basics/number_text.h"
#include "basics/stream_text.h"
#include "basics/text_file.h"
#include "objects/configuration.h"
#include "objects/object_tree.h"
#include "objects/printing.h"
#include "objects/screen.h"
#include "objects/workbook_cells.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>

namespace objects {

namespace {
// Generation thresholds compared against the file or current generation in load_config and
// store_config.
constexpr basics::decimal_constant g2_23{223, 2};
constexpr basics::decimal_constant g3_19{319, 2};
// Byte size of the name in the older fixed-size name form.
constexpr int short_name_size = 101;
const QString report_sheet = QStringLiteral("Object info");
}  // namespace

object_palette_t default_object_palette()
{
    object_palette_t p{};  // black everywhere else
    p[2] = basics::rgb(255, 0, 0);
    p[3] = basics::rgb(0, 255, 0);
    p[4] = basics::rgb(0, 0, 255);
    p[5] = basics::rgb(255, 255, 0);
    p[6] = basics::rgb(0, 255, 255);
    p[7] = basics::rgb(255, 0, 255);
    p[8] = basics::rgb(255, 255, 255);
    p[9] = basics::rgb(100, 100, 100);
    p[10] = basics::rgb(192, 192, 192);
    return p;
}

nv_generic_vekta_object::nv_generic_vekta_object(const QString& name)
    : object_palette(default_object_palette()), object_name(name)
{
    set_object_type(QStringLiteral("Vekta object"));
    // The window starts centred on the screen at half its width and height: on 1920x1080, at 480,
    // 270 with size 960x540.
    const QSize screen = screen_size();
    left = screen.width() / 4;
    top = screen.height() / 4;
    width = screen.width() / 2;
    height = screen.height() / 2;
}

nv_generic_vekta_object::~nv_generic_vekta_object()
{
    destroying_ = 1;
    // window_ is cleared before release, so a window_closed call during release finds nothing to
    // clear.
    if (object_window* w = window_) {
        window_ = nullptr;
        w->release();
    }
    if (tree_node_)
        tree_node_->attach(nullptr);
}

void nv_generic_vekta_object::set_object_type(const QString& type)
{
    // Zero-filled first, so a shorter type ends in zeros; a type of object_type_size bytes or more
    // keeps no terminator, and object_type_text then reads the whole array.
    object_type.fill(0);
    const QByteArray chars = basics::text_to_cp1252(type).left(object_type_size);
    std::memcpy(object_type.data(), chars.constData(), std::size_t(chars.size()));
}

QString nv_generic_vekta_object::object_type_text() const
{
    const auto end = std::find(object_type.begin(), object_type.end(), '\0');
    return basics::cp1252_to_text(QByteArray(object_type.data(), end - object_type.begin()));
}

bool nv_generic_vekta_object::load_configuration()
{
    return load_configuration_file(*this, config_file_name);
}

bool nv_generic_vekta_object::save_configuration()
{
    return save_configuration_file(*this, config_file_name);
}

void nv_generic_vekta_object::check_position_on_screen()
{
    const QSize screen = screen_size();
    if (left < 0)
        left = 1;
    if (top < 0)
        top = 1;
    // Example on 1920x1080: left 1910 leaves under 20 pixels, so left becomes 192; top 1050 is
    // above 1000, so top becomes 1000. Negative values become 1.
    if (screen.width() < left + 20)
        left = screen.width() / 10;
    if (screen.height() - 80 < top)
        top = screen.height() - 80;
}

void nv_generic_vekta_object::load_config(basics::byte_reader& stream)
{
    using basics::file_generation;
    stream.skip(object_type_size);  // the class decides its own type
    // Files below the g3_19 generation hold the name in the short fixed-size form.
    if (basics::generation_below(file_generation, g3_19))
        object_name = basics::read_short_text(stream, short_name_size);
    else
        object_name = basics::read_stream_text(stream);
    left = stream.i16();
    top = stream.i16();
    width = stream.i16();
    height = stream.i16();
    visible = stream.u8();
    // Clamped as soon as the geometry is read; the remaining fields do not affect it.
    check_position_on_screen();
    redraw_off = stream.u8();
    // Files below g2_23 have no background colour, which then keeps its previous value.
    if (basics::generation_at_least(file_generation, g2_23))
        background_colour = stream.u32();
    stream.u8();  // section end
}

void nv_generic_vekta_object::store_config(basics::byte_writer& stream)
{
    using basics::current_generation;
    // Only a warning: the save continues with the current generation.
    if (current_generation < required_generation) {
        ui::show_message(QStringLiteral("Warning! Unsafe file created.\n\r") + object_name +
                         QStringLiteral(" requires at least object generation ") +
                         basics::format_real(10, 5, required_generation) +
                         QStringLiteral(" for proper file saving."));
    }
    // The field order here must mirror load_config exactly, generation branches included, or saved
    // files stop reading back.
    stream.bytes(QByteArray(object_type.data(), object_type_size));
    if (basics::generation_below(current_generation, g3_19))
        basics::write_short_text(object_name, stream, short_name_size);
    else
        basics::write_stream_text(object_name, stream);
    stream.i16(std::int16_t(left));
    stream.i16(std::int16_t(top));
    stream.i16(std::int16_t(width));
    stream.i16(std::int16_t(height));
    stream.u8(visible);
    stream.u8(redraw_off ? 1 : 0);
    if (basics::generation_at_least(current_generation, g2_23))
        stream.u32(background_colour);
    stream.u8(1);  // section end
}

QString nv_generic_vekta_object::name_of_fit_parameter(int) { return QStringLiteral("noname"); }

fit_parameter nv_generic_vekta_object::get_fit_parameter(int) { return {}; }

void nv_generic_vekta_object::set_fit_parameter(int, std::uint32_t) {}

bool nv_generic_vekta_object::write_report(workbook_cells* report_window, std::uint8_t level)
{
    // An explicit report window wins, otherwise the object's workbook is used; the sheet is
    // created when selecting it fails.
    workbook_cells* cells = report_window ? report_window : workbook();
    bool selected = false;
    if (cells) {
        selected = cells->select_sheet(report_sheet);
        if (!selected) {
            cells->create_sheet(report_sheet);
            selected = cells->select_sheet(report_sheet);
        }
    }
    if (!selected) {
        ui::show_message(QStringLiteral("Worksheet Object info not found"));
        return false;
    }
    // Only level 1 writes the header lines; other levels just confirm the sheet.
    if (level == 1) {
        Report_line(QStringLiteral("_____ VEKTA object report _____"));
        Report_line(QString());
        Report_line(QStringLiteral("Name: ") + object_name);
        Report_line(QStringLiteral("Type: ") + object_type_text());
    }
    return true;
}

void nv_generic_vekta_object::Report_line(const QString& text)
{
    // Lines always go to the object's workbook, and nowhere when it has none.
    if (workbook_cells* cells = workbook())
        cells->line(text);
}

void draw_text_lines(graphics::drawing_device& canvas, const QStringList& lines)
{
    // One line under the other from the top left corner (the lines' tops at 1 + k * h).
    const basics::program_settings& s = basics::settings();
    graphics::device_font font;
    font.face = s.text_font_face;
    font.height = s.text_font_height;
    canvas.set_font(font);
    canvas.set_text_colour(0);
    // Line height comes from the extent of "X" and the baseline lies at 0.8 of it; with h = 20 the
    // first baseline is at y = 17, the second at 37.
    const double h = canvas.text_extent(QStringLiteral("X")).height();
    const double ascent = h * 0.8;
    for (qsizetype k = 0; k < lines.size(); ++k)
        canvas.text_out(QPointF(1, 1 + double(k) * h + ascent), lines[k]);
}

void nv_generic_vekta_object::do_plot(graphics::drawing_device& canvas)
{
    draw_text_lines(canvas, {object_name, QString::number(left), QString::number(top), QString::number(width),
                             QString::number(height)});
}

void nv_generic_vekta_object::print()
{
    object_printer* printer = current_printer();
    if (!printer)
        return;
    const graphics::drawing_target_state& target = graphics::drawing_target();
    // Printing goes ahead only when the printer's paper width and height match the program's
    // drawing target.
    if (float(printer->paper_width_mm()) != target.paper_width_mm ||
        float(printer->paper_height_mm()) != target.paper_height_mm) {
        ui::show_message(QStringLiteral(
            "Printer paper dimensions different from paper dimensions in program! Do printer setup!"));
        return;
    }
    // The page is drawn through whatever device the drawing target holds when the page callback
    // runs.
    printer->print_page([this] {
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            do_plot(*device);
    });
}

void nv_generic_vekta_object::mouse_zoom(int, int, std::uint8_t) {}

void nv_generic_vekta_object::mouse_dezoom(int, int, std::uint8_t) {}

bool nv_generic_vekta_object::can_this_object_be_deleted(int x)
{
    // An owning object decides first, then an owning window; only an unowned object asks its own
    // delete_ok.
    if (nv_generic_vekta_object* o = owner.object())
        return o->can_this_object_be_deleted(x);
    if (full_object_window* w = owner.window())
        return w->can_this_object_be_deleted(x);
    return delete_ok(x);
}

bool nv_generic_vekta_object::delete_ok(int) { return true; }

void nv_generic_vekta_object::rescale_graph(int, int, int, int) {}

function_result nv_generic_vekta_object::function_evaluation(int) { return {}; }

double nv_generic_vekta_object::function_evaluation_by_number(int) { return 0.0; }

void nv_generic_vekta_object::process_automation_step(int, int) {}

QString nv_generic_vekta_object::cursor_position(double, double) { return QString(); }

void nv_generic_vekta_object::set_name(const QString& text)
{
    object_name = text;
    // Unlike change_name, this updates the window caption but not the tree node.
    if (window_)
        window_->set_caption(text);
}

bool nv_generic_vekta_object::prepare_window()
{
    // The window is created once and reused; each call reapplies the stored geometry, border,
    // binding and caption.
    if (!window_)
        window_ = create_object_window(window_kind(), *this);
    if (!window_)
        return false;
    window_->set_geometry({left, top, width, height});
    window_->set_border_style(border_style);
    window_->bind(this);
    window_->set_caption(object_name);
    window_->check_position_on_screen();
    return true;
}

void nv_generic_vekta_object::show_window()
{
    if (prepare_window())
        window_->show();
}

int nv_generic_vekta_object::show_window_modal()
{
    // 0 when no window could be created.
    return prepare_window() ? window_->show_modal() : 0;
}

void nv_generic_vekta_object::close_window()
{
    if (!window_)
        return;
    // Geometry is copied back first, so the next prepare_window reopens the window where it was.
    save_window_geometry();
    object_window* w = window_;
    window_ = nullptr;
    w->release();
}

void nv_generic_vekta_object::create_treeview_item(object_tree_node* parent)
{
    // Nothing happens when the tree feature is off or the parent has no tree.
    if (!tree_feature_on() || !parent || !parent->tree())
        return;
    parent->add_child(object_name)->attach(this);
}

void nv_generic_vekta_object::show_view()
{
    // Without an owner the request is dropped.
    if (nv_generic_vekta_object* o = owner.object())
        o->show_view();
    else if (full_object_window* w = owner.window())
        w->show_view();
}

void nv_generic_vekta_object::change_name(const QString& text)
{
    // Updates the tree node's text but not the window caption.
    object_name = text;
    if (tree_node_)
        tree_node_->text = text;
}

void nv_generic_vekta_object::update_my_tree_node()
{
    if (tree_node_)
        tree_node_->text = object_name;
}

bool nv_generic_vekta_object::fill_field(const QString&, int, std::vector<float>&, std::uint8_t, float, float)
{
    return false;
}

nv_generic_vekta_object* nv_generic_vekta_object::object_from_name(const QString&) { return nullptr; }

QString nv_generic_vekta_object::name_from_object(const nv_generic_vekta_object*) { return QString(); }

QString nv_generic_vekta_object::window_kind() const { return QString::fromLatin1(core_window_kind); }

void nv_generic_vekta_object::save_window_geometry()
{
    if (!window_)
        return;
    const window_geometry g = window_->geometry();
    left = g.left;
    top = g.top;
    width = g.width;
    height = g.height;
}

void nv_generic_vekta_object::window_closed(object_window* w)
{
    // A window other than the current one leaves window_ unchanged.
    if (window_ == w)
        window_ = nullptr;
}

}  // namespace objects
