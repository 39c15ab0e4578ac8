/*
 * Converts between the text controls of the plot parameter dialog and an xy_plotparameter_object,
 * and drives loading, saving and the edit loop. copy_parameters formats each record field into a
 * control text and then runs check_status so the decimals texts agree with the logarithmic boxes.
 * set_new_parameters reads the texts back through a reader, which flags any text that fails to
 * convert and any axis whose minimum equals its maximum. The load and save handlers move the fixed
 * old record form through the file services. edit_plotparameters reruns the dialog until the
 * entries convert or the dialog is cancelled.
 */
#include "graphics/plot_parameter_dialog_model.h"

#include "basics/text_file.h"
#include "basics/number_text.h"

#include <QFile>

#include <cfloat>
#include <limits>

namespace graphics {

namespace {

const QString load_filter = QStringLiteral("VEKTA 2D plot parameters|*.2d|all files|*.*");
const QString save_filter = QStringLiteral("VEKTA 2d plot parameters|*.2d|all files|*.*");

// Rounds to a 4-byte float; values beyond its range become infinities.
float to_float(long double v)
{
    // Converting a long double outside float's range is undefined in C++, so both overflow
    // directions are mapped to infinities explicitly.
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// Reads the controls of the record in the designed order, each field written as soon as
// its text converts.
class reader {
public:
    bool valid = true;

    // On a failed conversion the field keeps its previous value and valid turns false, but later
    // fields are still read; factor scales the converted value, e.g. text "2" with factor 1000
    // stores 2000.
    void real(const QString& text, float& field, float factor = 1)
    {
        int status = 0;
        const long double v = basics::text_to_real(text, status);
        if (status != 0)
            valid = false;
        else
            field = to_float(v * factor);
    }

    void integer(const QString& text, std::int16_t& field)
    {
        int status = 0;
        const int v = basics::text_to_int(text, status);
        if (status != 0)
            valid = false;
        else
            field = std::int16_t(v);  // the low 16 bits
    }

    void axis(const axis_controls& c, axis_object& a)
    {
        a.axis_text = c.text;
        a.unit_text = c.unit;
        // The unit factor is read before minimum, maximum and ticks so that those, typed in
        // display units, are scaled by the new factor; if the factor text fails, the old stored
        // factor scales them instead.
        real(c.factor, a.unit_factor);
        real(c.height, a.text_height);
        integer(c.decimals, a.decimals);
        // Example: factor 0.001 and minimum text "5" store 0.005.
        real(c.minimum, a.minimum, a.unit_factor);
        real(c.maximum, a.maximum, a.unit_factor);
        real(c.ticks, a.tick_spacing, a.unit_factor);
        real(c.offset, a.offset);
        real(c.length, a.length);
        // This compares the stored values, so a minimum or maximum whose text failed takes part
        // with its old value.
        if (a.minimum == a.maximum)
            valid = false;
    }
};

void copy_axis(const axis_object& a, axis_controls& c)
{
    c.text = a.axis_text;
    c.height = basics::format_real(4, 1, a.text_height);
    c.unit = a.unit_text;
    c.factor = basics::format_real(10, -1, a.unit_factor);
    // Linear axes show decimals + 2 decimals, logarithmic ones the exponent form.
    const int decimals = a.decimals < 0 ? -1 : a.decimals + 2;
    // Dividing by unit_factor undoes the scaling that reader::axis applies on the way back.
    c.minimum = basics::format_real(10, decimals, a.minimum / a.unit_factor);
    c.maximum = basics::format_real(10, decimals, a.maximum / a.unit_factor);
    c.ticks = basics::format_real(10, decimals, a.tick_spacing / a.unit_factor);
    c.decimals = basics::format_int(a.decimals, 2);
    c.offset = basics::format_real(8, 2, a.offset);
    c.length = basics::format_real(8, 2, a.length);
    c.log = a.decimals < 0;
}

void check_axis(axis_controls& c)
{
    int status = 0;
    int v = basics::text_to_int(c.decimals, status);
    std::int16_t d = std::int16_t(v);
    // With the log box on, a non-negative text d becomes -1 - d (2 becomes -3); with it off, a
    // negative text is mapped back the same way (-3 becomes 2); unreadable text becomes -1 or 0.
    if (c.log) {
        if (status != 0)
            d = -1;
        else if (d >= 0)
            d = std::int16_t(-1 - d);
    } else {
        if (status != 0)
            d = 0;
        else if (d < 0)
            d = std::int16_t(-1 - d);
    }
    c.decimals = basics::format_int(d, 2);
    c.decimals_visible = !c.log;
    c.factor_visible = !c.log;
    c.ticks_visible = !c.log;
}

}  // namespace

void plot_parameter_dialog_model::copy_parameters(const xy_plotparameter_object& p)
{
    title = p.title;
    title_height = basics::format_real(4, 1, p.title_height);
    Frame_mode = basics::format_int(p.frame_mode, 2);
    Line_mode = basics::format_int(p.line_mode, 2);
    grid_line_mode = basics::format_int(p.grid_line_mode, 2);
    pen_data = basics::format_int(p.pen_data, 2);
    pen_frame = basics::format_int(p.pen_frame, 2);
    pen_grid = basics::format_int(p.pen_grid, 2);
    copy_axis(p.x_axis, x);
    copy_axis(p.y_axis, y);
    // The log boxes were just derived from the sign of each axis's decimals, so check_status here
    // only sets the visibility flags and reformats.
    check_status();
}

bool plot_parameter_dialog_model::set_new_parameters(xy_plotparameter_object& p) const
{
    // A single reader collects validity across all fields; the title is copied unconditionally
    // because it needs no conversion.
    reader r;
    p.title = title;
    r.real(title_height, p.title_height);
    r.integer(Frame_mode, p.frame_mode);
    r.integer(Line_mode, p.line_mode);
    r.integer(grid_line_mode, p.grid_line_mode);
    r.integer(pen_frame, p.pen_frame);
    r.integer(pen_data, p.pen_data);
    r.integer(pen_grid, p.pen_grid);
    r.axis(x, p.x_axis);
    r.axis(y, p.y_axis);
    return r.valid;
}

void plot_parameter_dialog_model::check_status()
{
    check_axis(x);
    check_axis(y);
}

void plot_parameter_dialog_model::load_buttonClick()
{
    ui::file_dialog_spec spec;
    spec.filter = load_filter;
    spec.default_extension = QStringLiteral("2d");
    const auto choice = ui::services().open_file(spec);
    // Cancelling the file dialog leaves the controls unchanged.
    if (!choice)
        return;
    QFile f(choice->file_name);
    QByteArray block;
    // Only the first plot_record_2d_size bytes are read; a file that cannot be opened or is
    // shorter leaves the block short, so from_old_form rejects it and the error is shown.
    if (f.open(QIODevice::ReadOnly))
        block = f.read(plot_record_2d_size);
    xy_plotparameter_object p;
    if (!p.from_old_form(block)) {
        ui::show_message(QStringLiteral("Error: no 2D graphics parameters in ") + choice->file_name);
        return;
    }
    copy_parameters(p);
}

void plot_parameter_dialog_model::Save_buttonClick()
{
    ui::file_dialog_spec spec;
    spec.filter = save_filter;
    spec.default_extension = QStringLiteral("2d");
    const auto choice = ui::choose_save_file(spec);
    if (!choice)
        return;
    xy_plotparameter_object p;
    if (!set_new_parameters(p))
        return;  // invalid entries save nothing and say nothing
    // The file content is the record's old form, the same block that loading expects.
    if (!basics::write_file_atomically(choice->file_name, p.to_old_form()))
        ui::show_message(QStringLiteral("Error - file not created!"));
}

void edit_plotparameters(xy_plotparameter_object& current, xy_plotparameter_object& saved)
{
    plot_parameter_dialog_model dialog;
    dialog.copy_parameters(current);
    // A service that cannot let anyone edit would show the same invalid entries forever.
    const bool can_correct = dynamic_cast<ui::noninteractive_ui_services*>(&ui::services()) == nullptr;
    for (;;) {
        // A false result means the dialog was cancelled; anything an earlier invalid OK wrote into
        // current is kept.
        const bool ok = ui::services().run_dialog(dialog);
        if (!ok || dialog.set_new_parameters(current))
            break;
        ui::show_message(plot_parameter_error_message);
        if (!can_correct)
            break;
    }
    // Reached on every exit from the loop, so saved always ends up equal to current.
    saved.copy(current);
}

}  // namespace graphics
