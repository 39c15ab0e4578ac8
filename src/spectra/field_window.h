#pragma once
// How a field reaches its window: the picture it draws its plot into, and what a
// spectrum window takes from its object when it is shown. The ui layer implements
// these for Tv_generic_field and Tv_generic_y_field and registers factories under the
// kinds the fields answer in window_kind(); without them a field has no window.

#include "graphics/drawing_device.h"
#include "objects/object_window.h"
#include "objects/shift_state.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>

namespace spectra {

// The picture control of a field window (Image1): a bitmap of the control's size that
// the field draws on; the window shows it, stretched when asked to.
class window_picture {
public:
    virtual ~window_picture() = default;

    // Pixel size of the control that shows the picture.
    virtual QSize control_size() const = 0;
    // Starts again as a blank (white) picture of the control's size.
    virtual void clear() = 0;
    // Stretched display: the bitmap is scaled to the control when the sizes differ.
    virtual void set_stretched(bool on) = 0;
    // Runs draw with a drawing device on the picture (device pixels = picture pixels),
    // then shows the result.
    virtual void paint(const std::function<void(graphics::drawing_device&)>& draw) = 0;
};

// A window_picture on a QImage, the form windows and tests use. changed runs after
// each paint (a window repaints its control there).
class image_picture : public window_picture {
public:
    explicit image_picture(QSize control = QSize(540, 320)) : size_(control) {}

    QSize control_size() const override { return size_; }
    void clear() override;
    void set_stretched(bool on) override { stretched_ = on; }
    void paint(const std::function<void(graphics::drawing_device&)>& draw) override;

    // The control was resized; the next drawing makes a bitmap of the new size.
    void set_control_size(QSize s) { size_ = s; }
    const QImage& image() const { return image_; }
    bool stretched() const { return stretched_; }

    std::function<void()> changed;

private:
    QSize size_;
    QImage image_;
    bool stretched_ = false;
};

// Tv_generic_field as its field sees it.
class field_window : public virtual objects::object_window {
public:
    virtual window_picture& picture() = 0;
};

// Tv_generic_y_field: additionally the import and export dialogs that show_window
// preloads with what the spectrum remembers. The bases are virtual so that a window
// class can derive from the field window class and from this one.
class spectrum_window : public virtual field_window {
public:
    virtual void preload_file_dialogs(const QString& import_file, int import_filter_index,
                                      const QString& export_file, int export_filter_index) = 0;
};

// The shift state byte of mouse_zoom / mouse_dezoom.
namespace shift_state = objects::shift_state;

}  // namespace spectra
