/*
 * Implements the light object window: bound to a data object, it forwards paint, pan, zoom and
 * menu actions to that object and keeps no data of its own. Closing or releasing the window
 * unbinds it. The object is told once through window_closed, unless the object released the window
 * itself. show_modal runs a nested event loop with a modal_state kept on its stack. Close, release
 * and destruction end that loop with mr_cancel unless a result was already set.
 */
#include "objects/ui/tv_generic_vekta_object.h"

#include "objects/nv_generic_vekta_object.h"
#include "objects/screen.h"
#include "objects/workbook_cells.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace objects::ui {

// Kept on show_modal's stack; modal_ points at it only while the nested loop runs, so other paths
// can quit the loop and set its result.
struct Tv_generic_vekta_object::modal_state {
    QEventLoop loop;
    int result = mr_none;
};

Tv_generic_vekta_object::Tv_generic_vekta_object(QWidget* parent) : object_window_frame(parent)
{
    setObjectName(QStringLiteral("Tv_generic_vekta_object"));
    setWindowTitle(QStringLiteral("v_generic_vekta_object"));
    // Qt deletes the widget after an accepted close, which is why closeEvent unbinds at once
    // rather than waiting for the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
}

Tv_generic_vekta_object::~Tv_generic_vekta_object()
{
    hide();
    unbind();
    // Destroyed during a modal showing, the loop is ended with mr_cancel; show_modal's QPointer
    // then sees the window gone and leaves modal_ alone.
    if (modal_) {
        if (modal_->result == mr_none)
            modal_->result = mr_cancel;
        modal_->loop.quit();
    }
}

void Tv_generic_vekta_object::unbind()
{
    objects::nv_generic_vekta_object* o = object_;
    // Cleared before the call, so a re-entrant unbind cannot notify twice; released_ means the
    // object gave the window up and needs no notice.
    object_ = nullptr;
    if (o && !released_)
        o->window_closed(this);
}

// ---- the object's view of the window ---------------------------------------------------

void Tv_generic_vekta_object::set_geometry(const objects::window_geometry& g)
{
    // Lifts the limits a fixed border style set, or resize would be clamped to the old fixed size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    move(g.left, g.top);
    // Sizes below 1 become 1, e.g. a stored 0 x 0 opens as 1 x 1.
    resize(std::max(g.width, 1), std::max(g.height, 1));
    apply_border_style();
}

objects::window_geometry Tv_generic_vekta_object::geometry() const
{
    // Left and top of the frame, the size of the window's area (menus, toolbar, client).
    return {pos().x(), pos().y(), width(), height()};
}

void Tv_generic_vekta_object::set_border_style(int style)
{
    border_style_ = style;
    apply_border_style();
}

void Tv_generic_vekta_object::apply_border_style()
{
    // 0 none, 1 single (fixed size), 2 sizeable, 3 dialog, 4 tool window, 5 sizeable tool.
    Qt::WindowFlags flags = Qt::Window;
    switch (border_style_) {
    case 0: flags |= Qt::FramelessWindowHint; break;
    case 3: flags = Qt::Dialog; break;
    case 4:
    case 5: flags = Qt::Tool; break;
    default: break;
    }
    // setWindowFlags hides a visible widget, so it is shown again; flags are only set when they
    // differ.
    if (windowFlags() != flags) {
        const bool was_visible = isVisible();
        setWindowFlags(flags);
        if (was_visible)
            QWidget::show();
    }
    // Styles 1, 3 and 4 pin the current size; all others, unknown ones included, allow any size.
    const bool fixed = border_style_ == 1 || border_style_ == 3 || border_style_ == 4;
    if (fixed) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Tv_generic_vekta_object::set_caption(const QString& caption) { setWindowTitle(caption); }

void Tv_generic_vekta_object::bind(objects::nv_generic_vekta_object* object)
{
    object_ = object;
    released_ = false;
}

void Tv_generic_vekta_object::check_position_on_screen()
{
    if (!object_)
        return;
    const QSize screen = objects::screen_size();
    // Off-screen coordinates become a tenth of the screen, e.g. left 2500 on a 1920 wide screen
    // becomes 192, written back to the object.
    if (screen.width() < object_->left)
        object_->left = screen.width() / 10;
    if (screen.height() < object_->top)
        object_->top = screen.height() / 10;
    move(object_->left, object_->top);
}

void Tv_generic_vekta_object::show()
{
    QWidget::show();
    raise();
    activateWindow();
}

int Tv_generic_vekta_object::show_modal()
{
    if (modal_)
        return mr_none;  // already showing modally
    // Marks the window as inside a handler, so a release during the loop defers deletion.
    handler_scope scope(this);
    QPointer<Tv_generic_vekta_object> self(this);
    modal_state state;
    modal_ = &state;
    setWindowModality(Qt::ApplicationModal);
    show();
    state.loop.exec(QEventLoop::DialogExec);
    // The window may have been deleted while the loop ran; then only the stack state's result is
    // read.
    if (self) {
        modal_ = nullptr;
        setWindowModality(Qt::NonModal);
    }
    return state.result;
}

void Tv_generic_vekta_object::set_modal_result(int result)
{
    // The result is stored before close, so closeEvent keeps it instead of setting mr_cancel.
    if (!modal_ || result == mr_none)
        return;
    modal_->result = result;
    close();
}

void Tv_generic_vekta_object::release()
{
    if (released_)
        return;
    // Geometry is copied into the object only while the object is not being destroyed.
    if (object_ && !object_->destroying())
        save_settings_before_close();
    released_ = true;
    object_ = nullptr;
    hide();
    if (modal_) {
        if (modal_->result == mr_none)
            modal_->result = mr_cancel;
        modal_->loop.quit();
    }
    // Given up from inside one of its own handlers, the window goes once they returned.
    if (inside_handler() || modal_)
        deleteLater();
    else
        delete this;
}

void Tv_generic_vekta_object::closeEvent(QCloseEvent* event)
{
    object_window_frame::closeEvent(event);
    // A close the frame refused leaves the window bound and any modal loop running.
    if (!event->isAccepted())
        return;
    if (modal_) {
        if (modal_->result == mr_none)
            modal_->result = mr_cancel;
        modal_->loop.quit();
    }
    // The window frees itself (deferred); the object forgets it at once, so that a
    // show_window in the meantime makes a new one.
    unbind();
}

// ---- window operations ---------------------------------------------------------------------

void Tv_generic_vekta_object::dopaint()
{
    if (!object_ || object_->destroying())
        return;
    // Each paint first stores the current geometry in the object, then lets it draw.
    object_->save_window_geometry();
    object_->update_plot();
}

void Tv_generic_vekta_object::pan(int dx, int dy)
{
    if (object_)
        object_->pan(dx, dy);
}

void Tv_generic_vekta_object::auto_scale_graphics()
{
    if (object_)
        object_->auto_scale_graphics();
}

void Tv_generic_vekta_object::restore_graphics_parameters()
{
    if (object_)
        object_->restore_graphics_parameters();
}

void Tv_generic_vekta_object::key_zoom()
{
    if (object_)
        object_->key_zoom();
}

void Tv_generic_vekta_object::key_dezoom()
{
    if (object_)
        object_->key_dezoom();
}

void Tv_generic_vekta_object::mouse_zoom(int x, int y, std::uint8_t shift)
{
    if (object_)
        object_->mouse_zoom(x, y, shift);
}

void Tv_generic_vekta_object::mouse_dezoom(int x, int y, std::uint8_t shift)
{
    if (object_)
        object_->mouse_dezoom(x, y, shift);
}

void Tv_generic_vekta_object::save_settings_before_close()
{
    if (!object_)
        return;
    const objects::window_geometry g = geometry();
    object_->left = g.left;
    object_->top = g.top;
    object_->width = g.width;
    object_->height = g.height;
}

// ---- what the menu flows act on ----------------------------------------------------------

void Tv_generic_vekta_object::use_configuration_file(const QString& file_name)
{
    if (object_)
        object_->config_file_name = file_name;
}

bool Tv_generic_vekta_object::load_current_configuration()
{
    return object_ && object_->load_configuration();
}

bool Tv_generic_vekta_object::save_current_configuration()
{
    return object_ && object_->save_configuration();
}

void Tv_generic_vekta_object::update_object_data()
{
    if (object_)
        object_->update_data();
}

void Tv_generic_vekta_object::redraw_object()
{
    if (object_)
        object_->update_plot();
}

void Tv_generic_vekta_object::print_object()
{
    if (object_)
        object_->print();
}

void Tv_generic_vekta_object::report_object()
{
    if (!object_)
        return;
    object_->write_report(nullptr, 1);
    if (objects::workbook_cells* w = objects::workbook())
        w->show();
}

void Tv_generic_vekta_object::view_object()
{
    if (object_)
        object_->show_view();
}

void Tv_generic_vekta_object::shown() { translate_controls(); }

}  // namespace objects::ui
