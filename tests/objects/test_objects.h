#pragma once
// Fakes for the seams of the object core, and a small data class with a section of its
// own behind the core's (a count, values, a plot record, a text, the end mark).

#include "fake_workbook.h"
#include "basics/stream_text.h"
#include "graphics/plot_parameters.h"
#include "graphics/drawing_target.h"
#include "graphics/recording_device.h"
#include "objects/nv_generic_vekta_object.h"
#include "objects/object_window.h"
#include "objects/printing.h"
#include "objects/workbook_cells.h"

#include <QStringList>

#include <map>
#include <vector>

namespace test_objects {

class sample_object : public objects::nv_generic_vekta_object {
public:
    explicit sample_object(const QString& name) : nv_generic_vekta_object(name)
    {
        // Sets the type and several plot fields, which a store and load round trip must carry over
        // unchanged.
        set_object_type(QStringLiteral("Sample field"));
        plot.title = QStringLiteral("Sample plot");
        plot.x_axis.axis_text = QStringLiteral("x");
        plot.x_axis.unit_factor = 1;
        plot.y_axis.decimals = -2;
    }

    std::vector<float> values;
    graphics::xy_plotparameter_object plot;
    QString comment;

    // load_config must read in exactly this order: for example, two values give i32 2, two f32,
    // the plot, the text, then the byte 1.
    void store_config(basics::byte_writer& stream) override
    {
        nv_generic_vekta_object::store_config(stream);
        stream.i32(std::int32_t(values.size()));
        for (float v : values)
            stream.f32(v);
        plot.store(stream);
        basics::write_stream_text(comment, stream);
        stream.u8(1);
    }

    void load_config(basics::byte_reader& stream) override
    {
        nv_generic_vekta_object::load_config(stream);
        const std::int32_t n = stream.i32();
        if (n < 0)
            throw basics::read_error("negative count");
        // Asks the stream for 4 bytes per value before the vector is sized; a count of 3, for
        // example, needs 12 bytes.
        stream.require(qsizetype(n) * 4);
        values.assign(std::size_t(n), 0.0f);
        for (float& v : values)
            v = stream.f32();
        plot.load(stream);
        comment = basics::read_stream_text(stream);
        // Consumes the end mark so the stream stands just past this section.
        stream.u8();
    }
};

// A window that records what the object asks of it.
class fake_window : public objects::object_window {
public:
    // Each fake_window is in this list from construction until its destructor runs, so a test can
    // reach windows it did not create itself.
    static inline std::vector<fake_window*> alive;
    static inline int released = 0;

    fake_window() { alive.push_back(this); }
    ~fake_window() override { std::erase(alive, this); }

    objects::window_geometry g;
    int border = -1;
    QString caption;
    objects::nv_generic_vekta_object* object = nullptr;
    QStringList calls;
    int modal_result = 1;

    void set_geometry(const objects::window_geometry& geometry) override { g = geometry; }
    objects::window_geometry geometry() const override { return g; }
    void set_border_style(int style) override { border = style; }
    void set_caption(const QString& c) override { caption = c; }
    void bind(objects::nv_generic_vekta_object* o) override { object = o; }
    void check_position_on_screen() override { calls << QStringLiteral("check"); }
    void show() override { calls << QStringLiteral("show"); }
    int show_modal() override
    {
        calls << QStringLiteral("modal");
        return modal_result;
    }
    // Frees the window itself, so the caller's pointer dangles afterwards; the destructor takes
    // the window out of alive.
    void release() override
    {
        ++released;
        delete this;
    }
    // What a window does when the user closes it.
    void user_closes()
    {
        if (object)
            object->window_closed(this);
        delete this;
    }
};

class fake_workbook : public test_support::memory_workbook {
public:
    std::map<QString, QStringList> sheets;
    QString current;
    bool can_create = true;
    int shown = 0;

    bool select_sheet(const QString& name) override
    {
        if (!sheets.count(name))
            return false;
        current = name;
        return true;
    }
    void create_sheet(const QString& name) override
    {
        // With can_create false no sheet appears, so a following select_sheet of that name returns
        // false.
        if (can_create)
            sheets[name];
    }
    void line(const QString& text) override { sheets[current] << text; }
    void show() override { ++shown; }
};

class fake_printer : public objects::object_printer {
public:
    double width = 297, height = 210;
    graphics::recording_device canvas;
    int documents = 0;
    double paper_width_mm() const override { return width; }
    double paper_height_mm() const override { return height; }
    // Each call counts as one document. The draw runs while a 2970 x 2100 pixel target on canvas
    // is in force, and the page always reports success.
    bool print_page(const std::function<void()>& draw) override
    {
        ++documents;
        graphics::scoped_drawing_target target(canvas, QRect(0, 0, 2970, 2100));
        draw();
        return true;
    }
};

}  // namespace test_objects
