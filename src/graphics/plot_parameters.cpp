/*
 * Copies, translates and serialises the plot parameter record and its two axes in two byte forms.
 * The variable form uses stream texts and is chosen by store and load when the generation is not
 * below g3_2. Below it, both use the fixed old form built from short texts, which is also the
 * block of *.2d files. store_numbers and load_numbers carry the numeric part of an axis in both
 * forms, so their field orders must stay identical.
 */
#include "graphics/plot_parameters.h"

#include "basics/generation.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "basics/stream_text.h"

namespace graphics {

using basics::byte_reader;
using basics::byte_writer;

namespace {
// The generation that store and load compare against to pick between the variable and the old
// form.
constexpr basics::decimal_constant g3_2{32, 1};
// The width argument passed to every short-text read and write of the old form.
constexpr int short_text = 256;

// Without a language table the stored text is returned untranslated.
QString translated(const QString& text)
{
    const basics::language_table* t = basics::sprachen();
    return t ? t->translate(text, basics::settings().language_column) : text;
}

// The order here must match load_numbers exactly, since both forms read these fields back by
// position.
void store_numbers(const axis_object& a, byte_writer& w)
{
    w.i16(a.decimals);
    w.f32(a.minimum);
    w.f32(a.maximum);
    w.f32(a.tick_spacing);
    w.f32(a.offset);
    w.f32(a.length);
}

void load_numbers(axis_object& a, byte_reader& r)
{
    a.decimals = r.i16();
    a.minimum = r.f32();
    a.maximum = r.f32();
    a.tick_spacing = r.f32();
    a.offset = r.f32();
    a.length = r.f32();
}

// Same field order as axis_object::store (name, numbers, texts, factor, height) but with short
// texts.
void store_old_axis(const axis_object& a, byte_writer& w)
{
    basics::write_short_text(a.axis_name, w, short_text);
    store_numbers(a, w);
    basics::write_short_text(a.axis_text, w, short_text);
    basics::write_short_text(a.unit_text, w, short_text);
    w.f32(a.unit_factor);
    w.f32(a.text_height);
}

void load_old_axis(axis_object& a, byte_reader& r)
{
    a.axis_name = basics::read_short_text(r, short_text);
    load_numbers(a, r);
    a.axis_text = basics::read_short_text(r, short_text);
    a.unit_text = basics::read_short_text(r, short_text);
    a.unit_factor = r.f32();
    a.text_height = r.f32();
}
}  // namespace

// Display texts are not copied; they are rebuilt by translate or copy_display_texts before
// drawing.
void axis_object::copy(const axis_object& s)
{
    axis_name = s.axis_name;
    decimals = s.decimals;
    minimum = s.minimum;
    maximum = s.maximum;
    tick_spacing = s.tick_spacing;
    offset = s.offset;
    length = s.length;
    axis_text = s.axis_text;
    unit_text = s.unit_text;
    unit_factor = s.unit_factor;
    text_height = s.text_height;
}

// -1 - d is its own inverse and maps 0, 1, 2 to -1, -2, -3, so switching twice restores the
// decimals: 2 becomes -3 and back to 2.
void axis_object::set_logarithmic(bool on)
{
    if (on != logarithmic())
        decimals = std::int16_t(-1 - decimals);
}

void axis_object::store(byte_writer& w) const
{
    basics::write_stream_text(axis_name, w);
    store_numbers(*this, w);
    basics::write_stream_text(axis_text, w);
    basics::write_stream_text(unit_text, w);
    w.f32(unit_factor);
    w.f32(text_height);
}

void axis_object::load(byte_reader& r)
{
    axis_name = basics::read_stream_text(r);
    load_numbers(*this, r);
    axis_text = basics::read_stream_text(r);
    unit_text = basics::read_stream_text(r);
    unit_factor = r.f32();
    text_height = r.f32();
}

void xy_plotparameter_object::copy(const xy_plotparameter_object& s)
{
    plot_name = s.plot_name;
    title = s.title;
    title_height = s.title_height;
    frame_mode = s.frame_mode;
    line_mode = s.line_mode;
    grid_line_mode = s.grid_line_mode;
    pen_data = s.pen_data;
    pen_frame = s.pen_frame;
    pen_grid = s.pen_grid;
    x_axis.copy(s.x_axis);
    y_axis.copy(s.y_axis);
    extra_text = s.extra_text;
}

void xy_plotparameter_object::translate()
{
    display_name = translated(plot_name);
    display_title = translated(title);
    for (axis_object* a : {&x_axis, &y_axis}) {
        a->display_name = translated(a->axis_name);
        a->display_text = translated(a->axis_text);
        a->display_unit = translated(a->unit_text);
    }
}

// display_name is left as it is; only the texts that the drawing shows are refreshed.
void xy_plotparameter_object::copy_display_texts()
{
    display_title = title;
    for (axis_object* a : {&x_axis, &y_axis}) {
        a->display_text = a->axis_text;
        a->display_unit = a->unit_text;
    }
}

void xy_plotparameter_object::store(byte_writer& w) const
{
    // Writing for an older generation produces the fixed block instead of the variable form.
    if (basics::generation_below(basics::current_generation, g3_2)) {
        w.bytes(to_old_form());
        return;
    }
    basics::write_stream_text(plot_name, w);
    basics::write_stream_text(title, w);
    w.f32(title_height);
    w.i16(frame_mode);
    w.i16(line_mode);
    w.i16(grid_line_mode);
    w.i16(pen_data);
    w.i16(pen_frame);
    w.i16(pen_grid);
    x_axis.store(w);
    y_axis.store(w);
    basics::write_stream_text(extra_text, w);
}

void xy_plotparameter_object::load(byte_reader& r)
{
    if (basics::generation_below(basics::file_generation, g3_2)) {
        // The old form takes exactly plot_record_2d_size bytes of the stream.
        r.require(plot_record_2d_size);
        from_old_form(r.bytes(plot_record_2d_size));
        return;
    }
    plot_name = basics::read_stream_text(r);
    title = basics::read_stream_text(r);
    title_height = r.f32();
    frame_mode = r.i16();
    line_mode = r.i16();
    grid_line_mode = r.i16();
    pen_data = r.i16();
    pen_frame = r.i16();
    pen_grid = r.i16();
    x_axis.load(r);
    y_axis.load(r);
    extra_text = basics::read_stream_text(r);
}

// The field order here must mirror from_old_form.
QByteArray xy_plotparameter_object::to_old_form() const
{
    byte_writer w;
    basics::write_short_text(plot_name, w, short_text);
    basics::write_short_text(title, w, short_text);
    w.f32(title_height);
    w.i16(frame_mode);
    w.i16(line_mode);
    w.i16(grid_line_mode);
    w.i16(pen_data);
    w.i16(pen_frame);
    w.i16(pen_grid);
    store_old_axis(x_axis, w);
    store_old_axis(y_axis, w);
    basics::write_short_text(extra_text, w, short_text);
    return w.data();
}

bool xy_plotparameter_object::from_old_form(const QByteArray& block)
{
    if (block.size() < plot_record_2d_size)
        return false;
    // Bytes beyond the record size are ignored.
    byte_reader r(block.left(plot_record_2d_size));
    // Parsing into a temporary and copying only at the end leaves the record unchanged when the
    // block is rejected; copy also keeps the display texts.
    xy_plotparameter_object p;
    p.plot_name = basics::read_short_text(r, short_text);
    p.title = basics::read_short_text(r, short_text);
    p.title_height = r.f32();
    p.frame_mode = r.i16();
    p.line_mode = r.i16();
    p.grid_line_mode = r.i16();
    p.pen_data = r.i16();
    p.pen_frame = r.i16();
    p.pen_grid = r.i16();
    load_old_axis(p.x_axis, r);
    load_old_axis(p.y_axis, r);
    p.extra_text = basics::read_short_text(r, short_text);
    copy(p);
    return true;
}

}  // namespace graphics
