#pragma once
// The window of every field: the light object window with the field's plot filling the
// client area (drawn by the field into the window's picture and shown stretched), the
// "Range" command, the graphic as metafile or on the clipboard, mouse zoom on the
// picture and the keys that choose the axis of keyboard zooming.

#include "objects/ui/stretched_picture.h"
#include "objects/ui/tv_generic_vekta_object.h"
#include "platform/ui_services.h"
#include "spectra/field_window.h"

class QMenu;
class QMouseEvent;

namespace spectra {
class nv_generic_field;
}

namespace spectra {

class Tv_generic_field : public objects::ui::Tv_generic_vekta_object, public virtual spectra::field_window {
    Q_OBJECT
public:
    explicit Tv_generic_field(QWidget* parent = nullptr);
    ~Tv_generic_field() override;

    // Controls, by their designed names.
    QWidget* Panel3 = nullptr;
    objects::ui::stretched_picture* Image1 = nullptr;
    QAction* Range1 = nullptr;
    QMenu* Graphics1 = nullptr;
    QAction *tosimplemetafile1 = nullptr, *N5 = nullptr, *toclipboard1 = nullptr;
    ::ui::file_dialog_spec metafile_dialog;

    // The bound object when it is a field.
    spectra::nv_generic_field* field() const;

    // spectra::field_window: the picture has the size of Image1 at each drawing.
    spectra::window_picture& picture() override;

    // H and Y let keyboard zoom act on the y axis, V and X on the x axis; the key then
    // goes on to the light window's handling.
    void process_key_input(std::uint16_t& key, std::uint8_t shift) override;
    void translate_controls() override;

    // Handlers.
    void Range1Click();
    void tosimplemetafile1Click();
    void toclipboard1Click();
    void Image1MouseDown(QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs handler on action's trigger, as a handler of this window.
    template <class W>
    void on_trigger(QAction* action, void (W::*handler)())
    {
        connect(action, &QAction::triggered, this, [this, handler] {
            handler_scope scope(this);
            (static_cast<W*>(this)->*handler)();
        });
    }
    // A menu item with its designed name.
    static QAction* add_item(QMenu* menu, const char* name, const QString& caption);
    static QAction* add_separator(QMenu* menu, const char* name);

private:
    spectra::image_picture picture_;
};

}  // namespace spectra
