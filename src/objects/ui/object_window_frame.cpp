/*
 * Builds a Qt main window with a File menu, Update and ? actions on the menu bar, a toolbar of
 * drawn speed buttons and a hidden status line, with menu actions and buttons calling their
 * handlers inside a handler_scope. A filter installed on the whole application turns key presses
 * inside this window into classic key codes and a shift byte for process_key_input, and mouse
 * presses on the client widget into mouse_zoom or mouse_dezoom. Painting is deferred: show and
 * resize events queue one run_paint on a zero-delay timer. The file menu flows keep the open and
 * save dialogs' file names in step.
 */
#include "objects/ui/object_window_frame.h"

#include "basics/file_names.h"
#include "basics/generation.h"
#include "basics/language.h"
#include "basics/number_text.h"
#include "graphics/drawing_target.h"
#include "objects/printing.h"
#include "objects/shift_state.h"
#include "objects/ui/qt_object_printer.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace objects::ui {

namespace {

// One designed control: name is the object name that ties a menu action or button to its entry,
// caption is used when the control is built, and key with fallback are used by translate_controls.
struct designed_control {
    const char* name;
    const char* caption;  // as designed, with its accelerator
    const char* key;      // language table key
    const char* fallback; // caption when the table has no entry
};

// File menu items, the two top-level items and the "Setup" button.
constexpr designed_control designed[] = {
    {"File1", "&File", "File", "File"},
    {"Exit1", "Exit", "Exit", "Exit"},
    {"New1", "&New", "New", "New"},
    {"Open1", "&Open...", "Open", "Open"},
    {"Save1", "&Save", "Save", "Save"},
    {"SaveAs1", "Save &As...", "Save as", "Save as ..."},
    {"Exportusingoldfileformat1", "Export using old file format", "Export using old file format",
     "Export using old file format"},
    {"Print1", "&Print...", "Print", "Print"},
    {"PrintSetup1", "P&rint Setup...", "Print setup", "Print setup"},
    {"Options1", "&Options", "Options", "Options"},
    {"Report1", "&Report", "Report", "Report"},
    {"Update1", "&Update", "Update", "Update"},
    {"Help1", "&?", "Help", "?"},
    {"SetupBtn", "Setup", "Setup", "Setup"},
};

// Linear search by object name, null for an unknown name. Both callers in this file dereference
// the result unchecked, so every name they pass must appear in the table.
const designed_control* find_designed(const QString& name)
{
    for (const designed_control& c : designed)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Toolbar glyphs, drawn rather than taken from an icon theme that may be missing.
enum class glyph_kind { open, save, print, exit };

// Paints a 16 by 16 icon on a transparent pixmap with a 1 pixel dark outline; the half-pixel
// coordinates put those outlines on pixel centres so antialiasing keeps them sharp.
QIcon glyph(glyph_kind kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (kind) {
    case glyph_kind::open: {
        p.setBrush(QColor(240, 200, 80));
        QPainterPath folder;
        folder.moveTo(1.5, 13.5);
        folder.lineTo(1.5, 3.5);
        folder.lineTo(6.5, 3.5);
        folder.lineTo(7.5, 5.5);
        folder.lineTo(13.5, 5.5);
        folder.lineTo(13.5, 13.5);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(250, 225, 130));
        // The lighter front flap is drawn over the folder body, which is why it comes second.
        p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(4.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5)}));
        break;
    }
    case glyph_kind::save:
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case glyph_kind::print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case glyph_kind::exit:
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(3.5, 1.5, 8, 13));
        // The red arrow uses a wider pen set after the door is drawn, so the door keeps the thin
        // outline.
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(8, 8), QPointF(15, 8));
        p.drawLine(QPointF(12, 5), QPointF(15, 8));
        p.drawLine(QPointF(12, 11), QPointF(15, 8));
        break;
    }
    // Painting ends before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

// True when ancestor is child itself or any QObject parent of it, walking up until a null parent.
bool is_inside(const QObject* child, const QObject* ancestor)
{
    for (const QObject* o = child; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

}  // namespace

// Maps a key event to the classic key code that process_key_input switches on; 0 means no code,
// and eventFilter then leaves the key to Qt. Qt reports a letter by its upper-case code whatever
// Shift says, so a and Shift+a both give 'A'.
std::uint16_t key_code_of(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint16_t(key);  // 'A' .. 'Z'
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? std::uint16_t(96 + key - Qt::Key_0) : std::uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return std::uint16_t(key_code::f1 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return key_code::back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and still maps to tab; Shift stays visible in the shift byte.
    case Qt::Key_Backtab: return key_code::tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key_code::enter;
    case Qt::Key_Escape: return key_code::escape;
    case Qt::Key_Space: return key_code::space;
    case Qt::Key_PageUp: return key_code::page_up;
    case Qt::Key_PageDown: return key_code::page_down;
    case Qt::Key_End: return key_code::end;
    case Qt::Key_Home: return key_code::home;
    case Qt::Key_Left: return key_code::left;
    case Qt::Key_Up: return key_code::up;
    case Qt::Key_Right: return key_code::right;
    case Qt::Key_Down: return key_code::down;
    case Qt::Key_Insert: return key_code::insert;
    case Qt::Key_Delete: return key_code::del;
    // Only the keypad's + and - have codes of their own; the others are characters.
    case Qt::Key_Plus: return keypad ? key_code::keypad_add : 187;
    case Qt::Key_Minus: return keypad ? key_code::keypad_subtract : 189;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: return 0;
    }
}

// Packs modifiers and buttons into the one-byte shift state; Meta, the keypad flag and buttons
// other than left, right and middle are dropped, and the double-click bit is left to the mouse
// path. Ctrl+Shift, for example, gives 4 | 1 = 5.
std::uint8_t shift_state_of(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    std::uint8_t s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= shift_state::shift;
    if (modifiers & Qt::AltModifier)
        s |= shift_state::alt;
    if (modifiers & Qt::ControlModifier)
        s |= shift_state::ctrl;
    if (buttons & Qt::LeftButton)
        s |= shift_state::left;
    if (buttons & Qt::RightButton)
        s |= shift_state::right;
    if (buttons & Qt::MiddleButton)
        s |= shift_state::middle;
    return s;
}

// Both dialogs start on the *.v98 pattern and the same filter; the menu flows later keep their
// file names in step. build_controls runs before set_client and must precede translate_controls,
// which uses the pointers it fills.
object_window_frame::object_window_frame(QWidget* parent) : QMainWindow(parent)
{
    const QString v98 = QStringLiteral("v98");
    OpenDialog.title = QStringLiteral("Load configuration from");
    OpenDialog.default_extension = v98;
    OpenDialog.file_name = QStringLiteral("*.v98");
    SaveDialog.title = QStringLiteral("Save configuration to");
    SaveDialog.default_extension = v98;
    SaveDialog.file_name = QStringLiteral("*.v98");
    SaveDialog.overwrite_prompt = true;
    OpenDialog.filter = SaveDialog.filter = QStringLiteral("VEKTA 98 object|*.v98|All files|*.*");

    build_controls();
    // A plain placeholder client, so client_ and the central widget are set from construction on.
    set_client(new QWidget);
    // Keys reach the window before its controls.
    qApp->installEventFilter(this);
}

// The filter was installed on the application, so it must come off before this window goes away,
// or later events would reach a destroyed object.
object_window_frame::~object_window_frame() { qApp->removeEventFilter(this); }

// Creates the menus, toolbar and status line and connects them. Menu items take their designed
// captions from the table, accelerators included; translate_controls may replace them later.
// Hovering any menu action passes its status tip to showhint_in_panel, which is empty in this
// class.
void object_window_frame::build_controls()
{
    // Captions and names the action from the same table entry, so translate_controls later finds
    // it by that name.
    auto item = [this](QMenu* menu, const char* name, const char* hint) {
        const designed_control* d = find_designed(QLatin1String(name));
        QAction* a = menu->addAction(QString::fromLatin1(d->caption));
        a->setObjectName(QLatin1String(name));
        if (hint)
            a->setStatusTip(QString::fromLatin1(hint));
        return a;
    };
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = item(File1, "New1", "Clear the current configuration");
    Open1 = item(File1, "Open1", "Load a new configuration from a file");
    Save1 = item(File1, "Save1", "Save the current configuration");
    SaveAs1 = item(File1, "SaveAs1", "Save the current configuration to a new file");
    Exportusingoldfileformat1 = item(File1, "Exportusingoldfileformat1", nullptr);
    File1->addSeparator();
    Print1 = item(File1, "Print1", "Print the page to the printer");
    PrintSetup1 = item(File1, "PrintSetup1", "Modify the printer setup");
    File1->addSeparator();
    Options1 = item(File1, "Options1", "Change general program options");
    Report1 = item(File1, "Report1", nullptr);
    File1->addSeparator();
    Exit1 = item(File1, "Exit1", nullptr);

    // Update and ? are plain actions on the menu bar, so clicking them triggers a handler at once
    // instead of opening a menu.
    Update1 = bar->addAction(QStringLiteral("&Update"));
    Update1->setObjectName(QStringLiteral("Update1"));
    Update1->setStatusTip(QStringLiteral("Update the current page"));
    Help1 = bar->addAction(QStringLiteral("&?"));
    Help1->setObjectName(QStringLiteral("Help1"));

    for (QAction* a : {New1, Open1, Save1, SaveAs1, Exportusingoldfileformat1, Print1, PrintSetup1,
                       Options1, Report1, Exit1, Update1, Help1})
        connect(a, &QAction::hovered, this, [this, a] { showhint_in_panel(a->statusTip()); });

    connect_handler(Open1, &object_window_frame::Open1Click);
    connect_handler(Save1, &object_window_frame::Save1Click);
    connect_handler(SaveAs1, &object_window_frame::SaveAs1Click);
    connect_handler(Exportusingoldfileformat1, &object_window_frame::Exportusingoldfileformat1Click);
    connect_handler(Print1, &object_window_frame::Print1Click);
    connect_handler(PrintSetup1, &object_window_frame::PrintSetup1Click);
    connect_handler(Report1, &object_window_frame::Report1Click);
    connect_handler(Exit1, &object_window_frame::Exit1Click);
    connect_handler(Update1, &object_window_frame::Update1Click);
    connect_handler(Help1, &object_window_frame::Help1Click);

    SpeedPanel = new QToolBar(this);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setMovable(false);
    SpeedPanel->setFloatable(false);
    SpeedPanel->setIconSize(QSize(16, 16));
    SpeedPanel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, SpeedPanel);
    // Each speed button calls its handler inside a handler_scope, as the menu actions do; its
    // tooltip and status tip share the same hint.
    auto button = [this](const char* name, const char* hint, void (object_window_frame::*handler)()) {
        auto* b = new QToolButton(SpeedPanel);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
        b->setToolTip(QString::fromLatin1(hint));
        b->setStatusTip(QString::fromLatin1(hint));
        SpeedPanel->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] {
            handler_scope scope(this);
            (this->*handler)();
        });
        return b;
    };
    OpenBtn = button("OpenBtn", "Load new configuration from file", &object_window_frame::Open1Click);
    OpenBtn->setIcon(glyph(glyph_kind::open));
    // The save button runs SaveAs1Click, so it always asks for a file name, while the Save menu
    // item first tries the current file.
    SaveBtn = button("SaveBtn", "Save configuration", &object_window_frame::SaveAs1Click);
    SaveBtn->setIcon(glyph(glyph_kind::save));
    PrintBtn = button("PrintBtn", "Print the graphics", &object_window_frame::Print1Click);
    PrintBtn->setIcon(glyph(glyph_kind::print));
    SetupBtn = button("SetupBtn", "Printer setup", &object_window_frame::PrintSetup1Click);
    // The Setup button shows text instead of a glyph; translate_controls replaces that text too.
    SetupBtn->setText(QStringLiteral("Setup"));
    SetupBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ExitBtn = button("ExitBtn", "Exit the program", &object_window_frame::Exit1Click);
    ExitBtn->setIcon(glyph(glyph_kind::exit));

    StatusLine = statusBar();
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->hide();
}

// Runs the handler inside a handler_scope for as long as it takes, the same wrapping the buttons,
// the mouse path, the key path and painting use.
void object_window_frame::connect_handler(QAction* action, void (object_window_frame::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] {
        handler_scope scope(this);
        (this->*handler)();
    });
}

// client_ must change together with the central widget, because eventFilter tells client presses
// apart by comparing with it; no pointer to the old client may outlive this call.
void object_window_frame::set_client(QWidget* widget)
{
    // Its mouse presses come through the window's event filter.
    client_ = widget;
    setCentralWidget(widget);  // deletes the previous one
}

// ---- operations ----------------------------------------------------------------------

void object_window_frame::dopaint() {}
// These operations have empty bodies here (cursor_position answers an empty text), yet the key,
// mouse, menu and paint paths call them, so in this class such events arrive and do nothing.
void object_window_frame::showhint_in_panel(const QString&) {}
void object_window_frame::check_position_on_screen() {}
void object_window_frame::pan(int, int) {}
void object_window_frame::auto_scale_graphics() {}
void object_window_frame::restore_graphics_parameters() {}
void object_window_frame::key_zoom() {}
void object_window_frame::key_dezoom() {}
void object_window_frame::mouse_zoom(int, int, std::uint8_t) {}
void object_window_frame::mouse_dezoom(int, int, std::uint8_t) {}
void object_window_frame::edit_plotparameters() {}
QString object_window_frame::cursor_position(double, double) { return QString(); }
void object_window_frame::data_to_clipboard() {}
void object_window_frame::data_from_clipboard() {}
void object_window_frame::save_settings_before_close() {}

// Acts on navigation keys, keypad plus and minus, F7 and the letters A, R, C and V, and sets key
// to 0 for each key it acted on; eventFilter swallows exactly those presses and lets every other
// key go on to Qt.
void object_window_frame::process_key_input(std::uint16_t& key, std::uint8_t shift)
{
    // A and R act unless Alt alone or Ctrl alone is held; C and V only with Ctrl alone.
    const bool alt_or_ctrl_alone = keys_exactly(shift, shift_state::alt) || keys_exactly(shift, shift_state::ctrl);
    // Worked cases: Shift+A and Ctrl+Shift+A still autoscale, since keys_exactly compares all
    // three modifier bits and neither is Alt or Ctrl alone; Ctrl+A does not.
    const bool ctrl_alone = keys_exactly(shift, shift_state::ctrl);
    bool acted = true;
    switch (key) {
    case key_code::page_up: move_graphic_view_right_up(); break;
    case key_code::page_down: move_graphic_view_right_down(); break;
    case key_code::end: move_graphic_view_left_down(); break;
    case key_code::home: move_graphic_view_left_up(); break;
    case key_code::left: move_graphic_view_left(); break;
    case key_code::up: move_graphic_view_up(); break;
    case key_code::right: move_graphic_view_right(); break;
    case key_code::down: move_graphic_view_down(); break;
    case key_code::keypad_add: key_zoom(); break;
    case key_code::keypad_subtract: key_dezoom(); break;
    case key_code::f7: view_object(); break;
    case 'A':
        acted = !alt_or_ctrl_alone;
        if (acted)
            auto_scale_graphics();
        break;
    case 'R':
        acted = !alt_or_ctrl_alone;
        if (acted)
            restore_graphics_parameters();
        break;
    case 'C':
        acted = ctrl_alone;
        if (acted)
            data_to_clipboard();
        break;
    case 'V':
        // Ctrl+Shift+V is not Ctrl alone, so it is left unhandled and reaches Qt.
        acted = ctrl_alone;
        if (acted)
            data_from_clipboard();
        break;
    default: acted = false;
    }
    // Zeroing the code is how the caller learns that the key was used.
    if (acted)
        key = 0;
}

// Does nothing while basics::sprachen() is false. Otherwise each caption comes from
// basics::caption with the entry's key and fallback; the fallbacks carry no & marker, so a caption
// that falls back loses its keyboard accelerator.
void object_window_frame::translate_controls()
{
    if (!basics::sprachen())
        return;
    auto tr = [](const char* name) {
        const designed_control* d = find_designed(QLatin1String(name));
        return basics::caption(QString::fromLatin1(d->key), QString::fromLatin1(d->fallback));
    };
    File1->setTitle(tr("File1"));
    Exit1->setText(tr("Exit1"));
    New1->setText(tr("New1"));
    Open1->setText(tr("Open1"));
    Save1->setText(tr("Save1"));
    SaveAs1->setText(tr("SaveAs1"));
    Exportusingoldfileformat1->setText(tr("Exportusingoldfileformat1"));
    Print1->setText(tr("Print1"));
    PrintSetup1->setText(tr("PrintSetup1"));
    Options1->setText(tr("Options1"));
    Report1->setText(tr("Report1"));
    Update1->setText(tr("Update1"));
    Help1->setText(tr("Help1"));
    SetupBtn->setText(tr("SetupBtn"));
}

// ---- menu flows ------------------------------------------------------------------------

void object_window_frame::Open1Click()
{
    // An empty result or empty name changes neither dialog nor the configuration. A chosen file
    // becomes the name in both dialogs, so a later Save or Save As starts from it, and is made the
    // configuration file before loading.
    const auto choice = ::ui::services().open_file(OpenDialog);
    if (choice && !choice->file_name.isEmpty()) {
        OpenDialog.file_name = choice->file_name;
        OpenDialog.filter_index = choice->filter_index;
        SaveDialog.file_name = choice->file_name;
        use_configuration_file(choice->file_name);
        load_current_configuration();
    }
    // Redrawn also when nothing was loaded.
    redraw_object();
}

// Saves in place only when the last opened or saved name can be opened for reading, which needs
// the file to exist; otherwise it falls back to the Save As dialog. At start the name is still the
// *.v98 pattern, so the first Save normally goes through the dialog. The probe is closed at once
// and serves only as that check.
void object_window_frame::Save1Click()
{
    QFile file(OpenDialog.file_name);
    if (!OpenDialog.file_name.isEmpty() && file.open(QIODevice::ReadOnly)) {
        file.close();
        SaveDialog.file_name = OpenDialog.file_name;
        save_current_configuration();
    } else {
        SaveAs1Click();
    }
}

// Returns false on cancel or an empty name and then changes neither dialog. Otherwise the name and
// filter go into SaveDialog and the name into OpenDialog, so the next Open and Save both start
// from the new file.
bool object_window_frame::run_save_dialog()
{
    const auto choice = ::ui::choose_save_file(SaveDialog);
    if (!choice || choice->file_name.isEmpty())
        return false;
    SaveDialog.file_name = choice->file_name;
    SaveDialog.filter_index = choice->filter_index;
    OpenDialog.file_name = choice->file_name;
    return true;
}

void object_window_frame::SaveAs1Click()
{
    if (!run_save_dialog())
        return;
    use_configuration_file(SaveDialog.file_name);
    save_current_configuration();
}

// Saves under an object generation the user types, after a save dialog; cancelling that dialog
// stops everything. The prompt repeats until the text parses with status 0 to a positive value
// whose float conversion is finite: 0 or -1 bring the box back, 1.5 is taken. An answer without a
// value counts as the preset 2.0, so the loop ends once the box yields nothing.
void object_window_frame::Exportusingoldfileformat1Click()
{
    if (!run_save_dialog())
        return;

    const QString preset = QStringLiteral("2.0");
    float generation = 0;
    for (;;) {
        const std::optional<QString> answer =
            ::ui::services().input_box(QStringLiteral("VEKTA object version"),
                                       QStringLiteral("Enter VEKTA object version for saving the configuration: "),
                                       preset);
        int status = 0;
        const long double value = basics::text_to_real(answer.value_or(preset), status);
        generation = float(value);
        // A value beyond the float range would write a head no program can read.
        if (status == 0 && value > 0 && std::isfinite(generation))
            break;
    }
    // The override object lives until the function returns, so both calls below run while it
    // exists.
    basics::generation_override old_generation(generation);
    use_configuration_file(SaveDialog.file_name);
    save_current_configuration();
}

void object_window_frame::Print1Click()
{
    // Only a Qt printer shows a print dialog, and cancelling it prints nothing; with another
    // installed printer, or none, print_object runs straight away.
    auto* printer = dynamic_cast<qt_object_printer*>(current_printer());
    if (printer && !printer->print_dialog(this))
        return;
    print_object();
}

void object_window_frame::PrintSetup1Click()
{
    object_printer* printer = current_printer();
    // Cancel changes nothing: the printer's paper may differ from the program's, and
    // taking it over would move the plot although the user chose nothing.
    if (auto* qt = dynamic_cast<qt_object_printer*>(printer); qt && !qt->setup_dialog(this))
        return;
    // After setup the drawing target takes the printer's paper size, so the page is laid out on
    // the chosen paper; with no installed printer the paper stays as it was. Either way
    // background_flag is set and the page redrawn.
    graphics::drawing_target_state& target = graphics::drawing_target();
    if (printer) {
        target.paper_width_mm = float(printer->paper_width_mm());
        target.paper_height_mm = float(printer->paper_height_mm());
    }
    target.background_flag = true;
    redraw_object();
}

void object_window_frame::Report1Click() { report_object(); }

// close() goes through Qt's close handling, the same path as closing the window by hand.
void object_window_frame::Exit1Click() { close(); }

void object_window_frame::Update1Click()
{
    // Data first, then the page, so the redraw sees the refreshed data.
    update_object_data();
    redraw_object();
}

QString object_window_frame::help_file() const
{
    return basics::program_folder_file(QStringLiteral("vekta3.chm"));
}

void object_window_frame::Help1Click()
{
    const QString file = help_file();
    // When the platform cannot open the file at the help_context topic, a message naming the file
    // is shown instead.
    if (!platform::current().open_help(file, help_context()))
        ::ui::show_message(QStringLiteral("The help file \"%1\" is not available.").arg(file));
}

// ---- events ------------------------------------------------------------------------------

void object_window_frame::forward_mouse_press(QMouseEvent* event)
{
    // The pressed button is added to the buttons held, so a Shift+left press gives 1 | 8 = 9 and a
    // right press with Ctrl gives 4 | 16 = 20.
    std::uint8_t shift = shift_state_of(event->modifiers(), event->buttons() | event->button());
    // A double click adds 64: a left double click alone gives 8 | 64 = 72.
    if (event->type() == QEvent::MouseButtonDblClick)
        shift |= shift_state::double_click;
    const QPoint at = event->position().toPoint();
    handler_scope scope(this);
    // Only left and right presses act; middle and other buttons are ignored here.
    if (event->button() == Qt::LeftButton)
        mouse_zoom(at.x(), at.y(), shift);
    else if (event->button() == Qt::RightButton)
        mouse_dezoom(at.x(), at.y(), shift);
}

// Installed on the application, this sees every event of every widget. Mouse presses and double
// clicks on the client are forwarded and still delivered. Key events count only when their widget
// lies in this window and the window is enabled; a key press is swallowed exactly when
// process_key_input zeroed its code.
bool object_window_frame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == client_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        forward_mouse_press(static_cast<QMouseEvent*>(event));
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isEnabled())
        return false;
    // A release ends the key: forgetting the event pointer makes the next press count as new even
    // if Qt reuses the same address for it.
    if (type == QEvent::KeyRelease) {
        key_event_ = nullptr;
        return false;
    }
    // A key the menu bar navigates with belongs to the menus.
    if (is_inside(widget, menuBar()))
        return false;
    // An unhandled key travels up to the parents; it was seen at its first receiver.
    auto* key_event = static_cast<QKeyEvent*>(event);
    // Matching the event address, key and modifiers, and requiring the new receiver to be an
    // ancestor of the first one, recognises such a hand-on; without this, each parent would rerun
    // process_key_input on the same press.
    if (event == key_event_ && key_receiver_ && key_receiver_ != widget && is_inside(key_receiver_, widget) &&
        key_event->key() == key_ && key_event->modifiers() == key_modifiers_)
        return false;
    // The press is recorded before any key-code test, so a key with no code is still recognised on
    // its way up.
    key_event_ = event;
    key_receiver_ = widget;
    key_ = key_event->key();
    key_modifiers_ = key_event->modifiers();
    std::uint16_t key = key_code_of(*key_event);
    if (key == 0)
        return false;
    handler_scope scope(this);
    // Only modifiers go into the shift byte here; mouse buttons held during a key press are not
    // passed.
    process_key_input(key, shift_state_of(key_event->modifiers()));
    // True swallows the press; a key left non-zero goes on to its widget.
    return key == 0;
}

void object_window_frame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // shown() runs after Qt's own show handling, and painting waits for the event loop instead of
    // running here.
    shown();
    schedule_paint();
}

void object_window_frame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    schedule_paint();
}

// Coalesces requests: however many show and resize events come before the event loop runs,
// paint_scheduled_ lets only one run_paint be queued. The timer is tied to this window, so Qt
// drops the call if the window is destroyed first.
void object_window_frame::schedule_paint()
{
    if (paint_scheduled_)
        return;
    paint_scheduled_ = true;
    QTimer::singleShot(0, this, &object_window_frame::run_paint);
}

void object_window_frame::run_paint()
{
    // The flag is cleared first, so a paint request made during dopaint queues a fresh run; a
    // window hidden in the meantime skips painting.
    paint_scheduled_ = false;
    if (!isVisible())
        return;
    handler_scope scope(this);
    dopaint();
}

}  // namespace objects::ui
