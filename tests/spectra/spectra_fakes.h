/*
 * Test doubles for the drawing and window seams a field talks to, plus a workbook for reports. The
 * picture runs every paint callback straight onto a recording device and counts clears and paints.
 * The window hands out that picture and logs each request a field makes as one text line in calls.
 * The workbook keeps report lines per named sheet. A test drives a field, then reads the canvas,
 * the counters and the calls list.
 */
#pragma once
// Fakes for the seams a field uses: a picture that records what is drawn on it, a
// spectrum window that records what its object asks, a workbook for reports.

#include "fake_workbook.h"
#include "graphics/recording_device.h"
#include "objects/workbook_cells.h"
#include "spectra/field_window.h"

#include <QStringList>

#include <map>

namespace spectra_fakes {

class recording_picture : public spectra::window_picture {
public:
    explicit recording_picture(QSize size) : size(size) {}
    QSize control_size() const override { return size; }
    // Dropping the recorded calls means a later check sees only what was drawn since the last
    // clear; clears still counts every clear.
    void clear() override
    {
        canvas.calls.clear();
        ++clears;
    }
    void set_stretched(bool on) override { stretched = on; }
    // The callback runs at once on canvas, so calls from several paints pile up until the next
    // clear.
    void paint(const std::function<void(graphics::drawing_device&)>& draw) override
    {
        draw(canvas);
        ++paints;
    }

    QSize size;
    graphics::recording_device canvas;
    bool stretched = false;
    int clears = 0;
    int paints = 0;
};

// Base lets a test derive from a narrower spectrum window type while keeping the same recording.
template <class Base = spectra::spectrum_window>
class fake_spectrum_window_t : public Base {
public:
    explicit fake_spectrum_window_t(QSize picture_size) : picture_(picture_size) {}

    spectra::window_picture& picture() override { return picture_; }
    void preload_file_dialogs(const QString& import_file, int import_index, const QString& export_file,
                              int export_index) override
    {
        // All four arguments go into one line in order, so a test compares the whole preload
        // request as one string.
        calls << QStringLiteral("preload %1 %2 %3 %4").arg(import_file).arg(import_index).arg(export_file).arg(export_index);
    }
    void set_geometry(const objects::window_geometry&) override {}
    objects::window_geometry geometry() const override { return {}; }
    void set_border_style(int) override {}
    void set_caption(const QString& c) override { calls << QStringLiteral("caption ") + c; }
    void bind(objects::nv_generic_vekta_object*) override { calls << QStringLiteral("bind"); }
    void check_position_on_screen() override {}
    void show() override { calls << QStringLiteral("show"); }
    // Always reports 1 and logs nothing.
    int show_modal() override { return 1; }
    // Deletes the fake itself, so it must live on the heap and be left untouched after release;
    // calls and recorded() go with it.
    void release() override { delete this; }

    recording_picture& recorded() { return picture_; }
    QStringList calls;

private:
    recording_picture picture_;
};
using fake_spectrum_window = fake_spectrum_window_t<>;

class fake_workbook : public test_support::memory_workbook {
public:
    std::map<QString, QStringList> sheets;
    QString current;

    // A name never passed to create_sheet is refused and current stays as it was.
    bool select_sheet(const QString& name) override
    {
        if (!sheets.count(name))
            return false;
        current = name;
        return true;
    }
    // operator[] inserts an empty list for a new name; a sheet that already exists keeps its
    // lines.
    void create_sheet(const QString& name) override { sheets[name]; }
    // Writes under whatever current holds, creating that entry if it is missing, so lines written
    // before any successful select land under the initial current name.
    void line(const QString& text) override { sheets[current] << text; }
    void show() override {}
};

}  // namespace spectra_fakes
