#pragma once
// What the light and the full object window share: the File menu, "Update" and help,
// the toolbar, the configuration file dialogs, and the handling of keys and mouse
// presses. The menu flows act through a few hooks that each window class fills in: the
// light window passes them on to its object, the full window is the object itself.

#include "objects/view_moves.h"
#include "platform/ui_services.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace objects::ui {

// The key codes handed to process_key_input: the classic virtual-key codes, so that a
// letter is its upper-case ASCII code whatever the Shift key.
namespace key_code {
constexpr std::uint16_t back = 8, tab = 9, enter = 13, escape = 27, space = 32;
constexpr std::uint16_t page_up = 33, page_down = 34, end = 35, home = 36;
constexpr std::uint16_t left = 37, up = 38, right = 39, down = 40;
constexpr std::uint16_t insert = 45, del = 46;
constexpr std::uint16_t keypad_add = 107, keypad_subtract = 109;
constexpr std::uint16_t f1 = 112, f7 = 118;
}  // namespace key_code

// The classic code of a key event; 0 for a key without one (a lone modifier, ...).
std::uint16_t key_code_of(const QKeyEvent& event);
// The shift state byte (objects/shift_state.h) of modifiers and mouse buttons.
std::uint8_t shift_state_of(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

class object_window_frame : public QMainWindow, public objects::view_moves {
    Q_OBJECT
public:
    explicit object_window_frame(QWidget* parent = nullptr);
    ~object_window_frame() override;

    // Controls, by their designed names.
    QMenu* File1 = nullptr;
    QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
            *Exportusingoldfileformat1 = nullptr, *Print1 = nullptr, *PrintSetup1 = nullptr,
            *Options1 = nullptr, *Report1 = nullptr, *Exit1 = nullptr;
    QAction* Update1 = nullptr;
    QAction* Help1 = nullptr;  // "&?"
    QToolBar* SpeedPanel = nullptr;
    QToolButton *OpenBtn = nullptr, *SaveBtn = nullptr, *PrintBtn = nullptr, *SetupBtn = nullptr,
                *ExitBtn = nullptr;
    QStatusBar* StatusLine = nullptr;  // hidden
    // The configuration file dialogs; they keep the names and type chosen last.
    ::ui::file_dialog_spec OpenDialog;
    ::ui::file_dialog_spec SaveDialog;

    // The window's operations, in slot order. The frame's own versions do nothing;
    // the window classes fill them in.
    virtual void dopaint();
    virtual void showhint_in_panel(const QString& hint);
    virtual void SaveAs1Click();
    virtual void check_position_on_screen();
    // The window's key handler; sees every key pressed in the window before its
    // controls. A handler that acts on the key sets it to 0, and the controls do not get
    // it. Data windows handle their own keys first and then call this version.
    virtual void process_key_input(std::uint16_t& key, std::uint8_t shift);
    void pan(int dx, int dy) override;
    virtual void auto_scale_graphics();
    virtual void restore_graphics_parameters();
    virtual void key_zoom();
    virtual void key_dezoom();
    virtual void mouse_zoom(int x, int y, std::uint8_t shift);
    virtual void mouse_dezoom(int x, int y, std::uint8_t shift);
    virtual void edit_plotparameters();
    virtual QString cursor_position(double relative_x, double relative_y);
    virtual void data_to_clipboard();
    virtual void data_from_clipboard();
    // Captions through the language table; nothing when there is no table. Data windows
    // call this first and then translate their own controls.
    virtual void translate_controls();
    virtual void save_settings_before_close();

    // Menu and toolbar handlers.
    void Open1Click();
    void Save1Click();
    void Exportusingoldfileformat1Click();
    void Print1Click();
    void PrintSetup1Click();
    void Report1Click();
    virtual void Exit1Click();
    void Update1Click();
    void Help1Click();

    // The control filling the client area (mouse presses on it zoom). Data windows put
    // their picture here; the frame starts with an empty one.
    QWidget* client() const { return client_; }
    void set_client(QWidget* widget);

protected:
    // What the flows act on.
    virtual void use_configuration_file(const QString& file_name) = 0;
    virtual bool load_current_configuration() = 0;
    virtual bool save_current_configuration() = 0;
    virtual void update_object_data() = 0;
    virtual void redraw_object() = 0;
    virtual void print_object() = 0;
    virtual void report_object() = 0;
    virtual void view_object() = 0;  // F7
    virtual QString help_file() const;
    // The help file's topic of this window class (platform::help_page names its page).
    virtual int help_context() const { return 1; }
    // Called when the window has been shown (before the repaint it gets then).
    virtual void shown() {}

    // Calls a mouse press on the client on to mouse_zoom (left button) or mouse_dezoom
    // (right button) with the position on widget.
    void forward_mouse_press(QMouseEvent* event);

    // Handlers run inside one of these; a window given up meanwhile is freed only after
    // the outermost handler returned.
    class handler_scope {
    public:
        explicit handler_scope(object_window_frame* w) : w_(w) { ++w_->handler_depth_; }
        ~handler_scope() { --w_->handler_depth_; }
        handler_scope(const handler_scope&) = delete;
        handler_scope& operator=(const handler_scope&) = delete;

    private:
        object_window_frame* w_;
    };
    bool inside_handler() const { return handler_depth_ > 0; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Asks for a repaint of the object (dopaint) once the events at hand are through.
    void schedule_paint();

private:
    void build_controls();
    void connect_handler(QAction* action, void (object_window_frame::*handler)());
    void run_paint();
    // Runs the save dialog; on a choice both dialogs remember the file. False when cancelled.
    bool run_save_dialog();

    QWidget* client_ = nullptr;
    int handler_depth_ = 0;
    bool paint_scheduled_ = false;
    // The key press being passed up the widget chain, so that it is handled once.
    const QEvent* key_event_ = nullptr;
    QPointer<QObject> key_receiver_;
    int key_ = 0;
    Qt::KeyboardModifiers key_modifiers_;
};

}  // namespace objects::ui
