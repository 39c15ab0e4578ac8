// The object windows driven like a user would: offscreen, scripted dialogs.
#include "fake_workbook.h"
#include "basics/generation.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "graphics/recording_device.h"
#include "objects/nv_generic_vekta_object.h"
#include "objects/printing.h"
#include "objects/screen.h"
#include "objects/shift_state.h"
#include "objects/workbook_cells.h"
#include "objects/ui/object_windows.h"
#include "objects/ui/qt_object_printer.h"
#include "objects/ui/stretched_picture.h"
#include "objects/ui/tgeneric_vekta_object.h"
#include "objects/ui/tv_generic_vekta_object.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <map>

using objects::nv_generic_vekta_object;
using objects::ui::Tgeneric_vekta_object;
using objects::ui::Tv_generic_vekta_object;
namespace shift = objects::shift_state;

namespace {

// An object that records which of its operations the window called.
class test_object : public nv_generic_vekta_object {
public:
    explicit test_object(const QString& name) : nv_generic_vekta_object(name) {}

    // Names of the overridden operations in call order; tests compare whole lists, so the order
    // matters.
    QStringList calls;
    int plots = 0;
    // Page size of the drawing target at do_plot time; the printing test compares it with the
    // printer's pixels.
    QSize printed_page;

    void update_plot() override
    {
        ++plots;
        calls << "update_plot";
    }
    void update_data() override { calls << "update_data"; }
    bool load_configuration() override
    {
        calls << "load_configuration";
        return nv_generic_vekta_object::load_configuration();
    }
    // Names the move from dx and dy in -1..1, indexing each table by the value plus 1. pan(1, 1)
    // gives "right" + "_" + "up" = "right_up", while pan(0, -1) gives "down" with no underscore,
    // since the across part is empty.
    void pan(int dx, int dy) override
    {
        const char* across[] = {"left", "", "right"};
        const char* upright[] = {"down", "", "up"};
        QString move = QString::fromLatin1(across[dx + 1]);
        if (dy != 0)
            move += QString::fromLatin1(move.isEmpty() ? "" : "_") + QString::fromLatin1(upright[dy + 1]);
        calls << move;
    }
    void auto_scale_graphics() override { calls << "auto_scale"; }
    void restore_graphics_parameters() override { calls << "restore"; }
    void key_zoom() override { calls << "key_zoom"; }
    void key_dezoom() override { calls << "key_dezoom"; }
    void mouse_zoom(int x, int y, std::uint8_t s) override { calls << QString("mouse_zoom %1 %2 %3").arg(x).arg(y).arg(s); }
    void mouse_dezoom(int x, int y, std::uint8_t s) override
    {
        calls << QString("mouse_dezoom %1 %2 %3").arg(x).arg(y).arg(s);
    }
    void show_view() override { calls << "show_view"; }
    // Captures the target's page size first, then plots as the core does.
    void do_plot(graphics::drawing_device& canvas) override
    {
        const graphics::drawing_target_state& t = graphics::drawing_target();
        printed_page = QSize(t.page_width, t.page_height);
        nv_generic_vekta_object::do_plot(canvas);
    }
};

// A data window's clipboard operations and key handler, recorded.
class test_window : public Tv_generic_vekta_object {
public:
    QStringList calls;
    int keys_seen = 0;
    void data_to_clipboard() override { calls << "data_to_clipboard"; }
    void data_from_clipboard() override { calls << "data_from_clipboard"; }
    // Counts each key that reaches the window's handler, then lets the base act so the object's
    // own calls still happen; the key tests expect exactly one count per key.
    void process_key_input(std::uint16_t& key, std::uint8_t shift) override
    {
        ++keys_seen;
        Tv_generic_vekta_object::process_key_input(key, shift);
    }
};

// Sheets live in a map: create_sheet always makes an empty one, select_sheet fails for unknown
// names, and line appends to the sheet named current.
class fake_workbook : public test_support::memory_workbook {
public:
    std::map<QString, QStringList> sheets;
    QString current;
    int shown = 0;
    bool select_sheet(const QString& name) override
    {
        if (!sheets.count(name))
            return false;
        current = name;
        return true;
    }
    void create_sheet(const QString& name) override { sheets[name]; }
    void line(const QString& text) override { sheets[current] << text; }
    void show() override { ++shown; }
};

// Records the help request and reports failure, so the window's help action ends with one message
// in the report test.
struct help_platform : platform::platform_services {
    QString help_file;
    int help_context = 0;
    bool open_help(const QString& file, int context) override
    {
        help_file = file;
        help_context = context;
        return false;
    }
};

// Reads the first 4 bytes as a float in host byte order, the generation stamp of a saved file.
// Returns -1 if the file cannot be opened or is shorter than 4 bytes.
float file_head(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(4);
    float g = -1;
    if (head.size() == 4)
        std::memcpy(&g, head.constData(), 4);
    return g;
}

// Overwrites only the first 4 bytes: ReadWrite does not truncate, so the rest of the file stays as
// saved.
void set_file_head(const QString& file, float g)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.write(reinterpret_cast<const char*>(&g), 4);
}

QRect rect_of(const objects::window_geometry& g) { return QRect(g.left, g.top, g.width, g.height); }

// Windows closed through the UI are freed by a deferred delete event; this delivers those events
// so a QPointer check sees them gone.
void flush_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class object_windows_test : public QObject {
    Q_OBJECT

private:
    // Answers every dialog from queued steps and records messages, file dialogs, a log and
    // unexpected questions; it is installed for the whole run.
    ui::scripted_ui_services* script = nullptr;
    // Services in place before the run, restored in cleanupTestCase.
    ui::ui_services* previous = nullptr;
    // Holds the files the tests save; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir dir;

    // Fails on any dialog nobody scripted and on any scripted answer left over, so a test that
    // calls this proves its dialogs matched its script exactly.
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // The object's window, made by the registered factory.
    static test_window* window_of(nv_generic_vekta_object& o) { return dynamic_cast<test_window*>(o.window()); }

private slots:
    // Order matters. The geometry expectations, such as 320, 256, 640, 512, are taken with the
    // fixed 1280 x 1024 screen. The test window factory is registered after
    // register_object_windows so it replaces the plain one and window_of's cast succeeds.
    void initTestCase()
    {
        test_support::isolate_user_folders();
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        objects::set_screen_size(QSize(1280, 1024));
        objects::ui::register_object_windows();
        // The test's own windows replace the plain ones.
        objects::register_window_factory(QString::fromLatin1(nv_generic_vekta_object::core_window_kind),
                                         [](nv_generic_vekta_object&) { return new test_window; });
    }
    // Puts the previous services back before deleting script, so nothing keeps a pointer to freed
    // services.
    void cleanupTestCase()
    {
        ui::install(previous);
        delete script;
    }
    // Clears what the last test left in the script and resets the drawing target, so paper size
    // and background flag set by the printing tests do not leak into the next test.
    void init()
    {
        script->messages.clear();
        script->file_dialogs.clear();
        script->log.clear();
        script->unexpected.clear();
        script->steps.clear();
        graphics::reset_drawing_target();
    }

    // Each row gives a key, its modifiers and the single call it must cause, empty for none. Ctrl
    // or Alt alone block A and R, yet Ctrl+Shift+A still auto-scales. C and V act only with Ctrl
    // alone, and + zooms only from the keypad.
    void keys_act_on_the_object_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int none = Qt::NoModifier, shift_key = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                  alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
        // Page and Home/End keys pan diagonally; PageUp, for example, is pan(1, 1), recorded as
        // right_up.
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << "right_up";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << "right_down";
        QTest::newRow("end") << int(Qt::Key_End) << none << "left_down";
        QTest::newRow("home") << int(Qt::Key_Home) << none << "left_up";
        QTest::newRow("left") << int(Qt::Key_Left) << none << "left";
        QTest::newRow("up") << int(Qt::Key_Up) << none << "up";
        QTest::newRow("right") << int(Qt::Key_Right) << none << "right";
        QTest::newRow("down") << int(Qt::Key_Down) << none << "down";
        QTest::newRow("A") << int(Qt::Key_A) << none << "auto_scale";
        QTest::newRow("Shift+A") << int(Qt::Key_A) << shift_key << "auto_scale";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << "";
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << (ctrl | shift_key) << "auto_scale";
        QTest::newRow("R") << int(Qt::Key_R) << none << "restore";
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << "";
        QTest::newRow("Alt+R") << int(Qt::Key_R) << alt << "";
        QTest::newRow("Shift+R") << int(Qt::Key_R) << shift_key << "restore";
        QTest::newRow("C") << int(Qt::Key_C) << none << "";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "data_to_clipboard";
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | shift_key) << "";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "data_from_clipboard";
        QTest::newRow("V") << int(Qt::Key_V) << none << "";
        QTest::newRow("Alt+V") << int(Qt::Key_V) << alt << "";
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << "key_zoom";
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << "key_dezoom";
        QTest::newRow("+ of the main keys") << int(Qt::Key_Plus) << none << "";
        QTest::newRow("F7") << int(Qt::Key_F7) << none << "show_view";
        QTest::newRow("X") << int(Qt::Key_X) << none << "";
    }
    void keys_act_on_the_object()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        test_object o("keys");
        o.show_window();
        test_window* w = window_of(o);
        QVERIFY(w);
        o.calls.clear();
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Calls from object and window are merged and repaint calls dropped, since any key may be
        // followed by a redraw.
        QStringList got = o.calls + w->calls;
        got.removeAll("update_plot");
        QCOMPARE(got, expected.isEmpty() ? QStringList() : QStringList{expected});
        // Exactly one key event reaches the handler, whatever the outcome.
        QCOMPARE(w->keys_seen, 1);
        check_script();
    }

    void keys_reach_the_window_before_its_controls()
    {
        test_object o("controls");
        o.show_window();
        test_window* w = window_of(o);
        // A client with a text field and a plain focusable control, placed inside the window.
        auto* client = new QWidget;
        auto* edit = new QLineEdit(client);
        edit->setText("abc");
        auto* plain = new QWidget(client);
        plain->setFocusPolicy(Qt::StrongFocus);
        w->set_client(client);
        // The cursor is set at 1 after set_client, so a moved cursor would show that the edit got
        // the key.
        edit->setCursorPosition(1);
        o.calls.clear();
        // The window acts; the edit does not move its cursor.
        QTest::keyClick(edit, Qt::Key_Left);
        QCOMPARE(o.calls, QStringList{"left"});
        QCOMPARE(edit->cursorPosition(), 1);
        // A key nobody handles travels up from a control to the window: seen once.
        w->keys_seen = 0;
        QTest::keyClick(plain, Qt::Key_X);
        QCOMPARE(w->keys_seen, 1);
        // Down from the control pans as well and is also seen once, bringing the count to 2.
        QTest::keyClick(plain, Qt::Key_Down);
        QCOMPARE(o.calls, (QStringList{"left", "down"}));
        QCOMPARE(w->keys_seen, 2);
    }

    void mouse_buttons_zoom()
    {
        test_object o("mouse");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        o.calls.clear();
        // Ctrl+left click zooms and Shift+right click dezooms; the last number is the shift state,
        // with keys and button or'd together.
        QTest::mousePress(w->client(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
        QTest::mouseRelease(w->client(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
        QTest::mousePress(w->client(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
        QTest::mouseRelease(w->client(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
        const int ctrl_left = shift::ctrl | shift::left;
        const int shift_right = shift::shift | shift::right;
        QCOMPARE(o.calls, (QStringList{QString("mouse_zoom 30 40 %1").arg(ctrl_left),
                                       QString("mouse_dezoom 5 6 %1").arg(shift_right)}));
        // The button bit in the state does not stop keys_exactly from matching Ctrl alone.
        QVERIFY(objects::held(std::uint8_t(ctrl_left), shift::ctrl));
        QVERIFY(objects::keys_exactly(std::uint8_t(ctrl_left), shift::ctrl));
    }

    void controls_and_dialogs_as_designed()
    {
        test_object o("designed");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        // The window title is the object's name.
        QCOMPARE(w->windowTitle(), QString("designed"));
        QCOMPARE(w->Open1->statusTip(), QString("Load a new configuration from a file"));
        QCOMPARE(w->Print1->statusTip(), QString("Print the page to the printer"));
        QCOMPARE(w->Update1->statusTip(), QString("Update the current page"));
        QCOMPARE(w->OpenBtn->toolTip(), QString("Load new configuration from file"));
        QCOMPARE(w->SaveBtn->toolTip(), QString("Save configuration"));
        QCOMPARE(w->PrintBtn->toolTip(), QString("Print the graphics"));
        QCOMPARE(w->SetupBtn->toolTip(), QString("Printer setup"));
        QCOMPARE(w->ExitBtn->toolTip(), QString("Exit the program"));
        QVERIFY(w->StatusLine->isHidden());
        QCOMPARE(w->OpenDialog.title, QString("Load configuration from"));
        QCOMPARE(w->SaveDialog.title, QString("Save configuration to"));
        QVERIFY(w->SaveDialog.overwrite_prompt);
        // The data window's open and save dialogs share filter, extension and starting pattern.
        for (const ui::file_dialog_spec* d : {&w->OpenDialog, &w->SaveDialog}) {
            QCOMPARE(d->filter, QString("VEKTA 98 object|*.v98|All files|*.*"));
            QCOMPARE(d->default_extension, QString("v98"));
            QCOMPARE(d->file_name, QString("*.v98"));
        }
        // The full window uses the .vko filter instead.
        Tgeneric_vekta_object full;
        QCOMPARE(full.OpenDialog.filter, QString("VEKTA object|*.vko|All files|*.*"));
        QCOMPARE(full.SaveDialog.filter, QString("VEKTA object|*.vko|All files|*.*"));
    }

    void open_loads_and_always_redraws()
    {
        const QString file = dir.filePath("open.v98");
        {
            // Saved from a separately named object, so loading shows up as a name change.
            test_object stored("Stored name");
            stored.config_file_name = file;
            QVERIFY(stored.save_configuration());
        }
        test_object o("open");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        o.calls.clear();
        // Cancelled: nothing is loaded, but the object is redrawn.
        script->expect_open(std::nullopt);
        w->Open1->trigger();
        QCOMPARE(o.calls, QStringList{"update_plot"});
        QCOMPARE(o.object_name, QString("open"));
        QCOMPARE(script->file_dialogs.last().title, QString("Load configuration from"));

        o.calls.clear();
        script->expect_open(file);
        w->Open1->trigger();
        // Loading runs before the redraw, and the chosen file becomes the name in both dialogs and
        // in config_file_name.
        QCOMPARE(o.calls, (QStringList{"load_configuration", "update_plot"}));
        QCOMPARE(o.object_name, QString("Stored name"));
        QCOMPARE(o.config_file_name, file);
        QCOMPARE(w->OpenDialog.file_name, file);
        QCOMPARE(w->SaveDialog.file_name, file);
        check_script();
    }

    void save_falls_back_to_save_as()
    {
        const QString file = dir.filePath("saved.v98");
        test_object o("first name");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        // The open dialog still names "*.v98", which does not exist: Save As, and the
        // name typed without an extension gets the object type's.
        script->expect_save(dir.filePath("saved"));
        w->Save1->trigger();
        QCOMPARE(script->file_dialogs.size(), 1);
        QCOMPARE(script->file_dialogs[0].title, QString("Save configuration to"));
        QCOMPARE(o.config_file_name, file);
        QVERIFY(QFile::exists(file));
        // Now the open dialog names an existing file: saved without a dialog.
        o.object_name = "second name";
        // Save without a dialog now writes the new name, which back proves by loading it.
        w->Save1->trigger();
        QCOMPARE(script->file_dialogs.size(), 1);
        test_object back("x");
        back.config_file_name = file;
        QVERIFY(back.load_configuration());
        QCOMPARE(back.object_name, QString("second name"));
        // The toolbar's save button always asks.
        script->expect_save(std::nullopt);
        w->SaveBtn->click();
        QCOMPARE(script->file_dialogs.size(), 2);
        check_script();
    }

    void old_format_export_asks_for_the_generation()
    {
        test_object o("old");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        const QString file = dir.filePath("old.v98");
        // One file dialog, then four answers: "abc", "-1" and "1e50" are each refused and asked
        // again, so the question is logged 4 times.
        script->expect_save(file);
        script->expect_input(QString("abc"));
        script->expect_input(QString("-1"));
        script->expect_input(QString("1e50"));  // beyond any float: asked again
        script->expect_input(QString("3.1"));
        w->Exportusingoldfileformat1->trigger();
        // The file starts with the typed generation 3.1 instead of the program's, and the
        // program's generation is back in place afterwards.
        QCOMPARE(file_head(file), 3.1f);
        QCOMPARE(basics::current_generation, basics::program_generation);
        QCOMPARE(o.config_file_name, file);
        QCOMPARE(w->OpenDialog.file_name, file);
        const QString asked = "input: VEKTA object version: Enter VEKTA object version for saving the configuration:  [2.0]";
        QCOMPARE(script->log.count(asked), 4);

        // A cancelled box means the preset 2.0.
        const QString file2 = dir.filePath("old2.v98");
        script->expect_save(file2);
        script->expect_input(std::nullopt);
        w->Exportusingoldfileformat1->trigger();
        QCOMPARE(file_head(file2), 2.0f);
        QCOMPARE(basics::current_generation, basics::program_generation);
        test_object back("x");
        back.config_file_name = file2;
        // An old-generation file written this way still loads, with the object's name.
        QVERIFY(back.load_configuration());
        QCOMPARE(back.object_name, QString("old"));

        // Cancelled file dialog: no question, nothing saved.
        script->expect_save(std::nullopt);
        // No input is scripted; had the question been asked, check_script would report it as
        // unexpected.
        w->Exportusingoldfileformat1->trigger();
        check_script();
    }

    void printing_needs_the_printer_setup_first()
    {
        // Prints into a PDF on portrait A4 without dialogs. install_printer returns the printer in
        // place before, which is restored at the end.
        objects::ui::qt_object_printer printer;
        printer.interactive = false;
        const QString pdf = dir.filePath("page.pdf");
        printer.printer().setOutputFormat(QPrinter::PdfFormat);
        printer.printer().setOutputFileName(pdf);
        printer.printer().setPageSize(QPageSize(QPageSize::A4));
        printer.printer().setPageOrientation(QPageLayout::Portrait);
        objects::object_printer* before = objects::install_printer(&printer);

        test_object o("printed");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        // Portrait A4 is not the program's 297 x 210 mm.
        w->Print1->trigger();
        QCOMPARE(script->messages,
                 QStringList{"Printer paper dimensions different from paper dimensions in program! Do printer setup!"});
        // Refused before anything reached the printer.
        QVERIFY(!QFile::exists(pdf));

        graphics::drawing_target().background_flag = false;
        o.calls.clear();
        // Setup without a dialog takes the printer's paper, 210 x 297, turns the background flag
        // on and redraws once.
        w->PrintSetup1->trigger();
        QCOMPARE(graphics::drawing_target().paper_width_mm, 210.0f);
        QCOMPARE(graphics::drawing_target().paper_height_mm, 297.0f);
        QVERIFY(graphics::drawing_target().background_flag);
        QCOMPARE(o.calls, QStringList{"update_plot"});

        // Now the paper matches: the page is written and no second message appears.
        w->PrintBtn->click();
        QCOMPARE(script->messages.size(), 1);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        // The page is the printable area in printer pixels.
        QCOMPARE(o.printed_page, QSize(printer.printer().width(), printer.printer().height()));
        // Over 3000 wide, so the page is in device pixels, not millimetres.
        QVERIFY(o.printed_page.width() > 3000);
        objects::install_printer(before);
        check_script();
    }

    // Cancel in the page setup leaves paper, background and plot alone; OK takes the
    // printer's paper.
    void print_setup_cancel_changes_nothing()
    {
        objects::ui::qt_object_printer printer;
        printer.printer().setOutputFormat(QPrinter::PdfFormat);
        printer.printer().setPageSize(QPageSize(QPageSize::A4));
        printer.printer().setPageOrientation(QPageLayout::Portrait);
        objects::object_printer* before = objects::install_printer(&printer);
        test_object o("setup");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        // The single-shot timer fires inside the dialog's own event loop, after trigger has opened
        // it, and answers whichever modal dialog is active.
        const auto answer_dialog = [](bool accept) {
            QTimer::singleShot(0, [accept] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                accept ? d->accept() : d->reject();
            });
        };
        // (Repaints while the dialog is open call update_plot; the paper tells what changed.)
        graphics::drawing_target().background_flag = false;
        answer_dialog(false);
        // Rejected: the paper stays at the program's 297 x 210 and the background flag stays off.
        w->PrintSetup1->trigger();
        QCOMPARE(graphics::drawing_target().paper_width_mm, 297.0f);
        QCOMPARE(graphics::drawing_target().paper_height_mm, 210.0f);
        QVERIFY(!graphics::drawing_target().background_flag);

        answer_dialog(true);
        // Accepted through the toolbar button: the printer's portrait A4 and the background flag
        // are taken.
        w->SetupBtn->click();
        QCOMPARE(graphics::drawing_target().paper_width_mm, 210.0f);
        QCOMPARE(graphics::drawing_target().paper_height_mm, 297.0f);
        QVERIFY(graphics::drawing_target().background_flag);
        objects::install_printer(before);
        check_script();
    }

    void closed_window_is_made_anew_at_the_last_geometry()
    {
        test_object o("again");
        o.show_window();
        QPointer<test_window> first = window_of(o);
        QVERIFY(first);
        // The first window's geometry, with the 1280 x 1024 screen set in initTestCase.
        QCOMPARE(rect_of(first->geometry()), QRect(320, 256, 640, 512));
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // A resize repaints, which stores the geometry in the object.
        first->resize(500, 300);
        // QTRY waits for the repaint that copies the new size into the object.
        QTRY_COMPARE(o.width, 500);
        QCOMPARE(o.height, 300);
        // Moved only: no repaint, the object keeps the geometry of the last one.
        first->move(100, 120);
        QCoreApplication::processEvents();
        QCOMPARE(o.left, 320);
        // Closing drops the object's link at once; the window itself is freed by a deferred
        // delete.
        first->close();
        QCOMPARE(o.window(), nullptr);
        flush_deferred_deletes();
        QVERIFY(first.isNull());
        o.show_window();
        test_window* second = window_of(o);
        QVERIFY(second);
        // The new window keeps the stored position 320, 256 and the 500 x 300 size from the
        // repaint, not the later move.
        QCOMPARE(rect_of(second->geometry()), QRect(320, 256, 500, 300));
        QVERIFY(second->isVisible());
        // Closed by the object: the geometry of that moment is kept.
        second->move(140, 150);
        QPointer<test_window> second_guard = second;
        o.close_window();
        // close_window frees the window at once, without a deferred delete.
        QVERIFY(second_guard.isNull());
        QCOMPARE(o.left, 140);
        QCOMPARE(o.top, 150);
    }

    void exit_closes_and_frees_the_window()
    {
        auto o = std::make_unique<test_object>("exit");
        o->show_window();
        QPointer<test_window> w = window_of(*o);
        // Exit acts like a close: the link goes at once, and the window goes after the deferred
        // deletes.
        w->Exit1->trigger();
        QCOMPARE(o->window(), nullptr);
        flush_deferred_deletes();
        QVERIFY(w.isNull());
        // An object freed with its window open frees the window.
        o->show_window();
        w = window_of(*o);
        // Destroying the object deletes its window synchronously.
        o.reset();
        QVERIFY(w.isNull());
    }

    void modal_showing_returns_the_result()
    {
        test_object o("modal");
        // The timer fires inside the modal loop and ends it with mr_ok.
        QTimer::singleShot(50, [&o] { window_of(o)->set_modal_result(Tv_generic_vekta_object::mr_ok); });
        QCOMPARE(o.show_window_modal(), Tv_generic_vekta_object::mr_ok);
        // Setting a result closes the window, which frees itself.
        QCOMPARE(o.window(), nullptr);
        // A plain close ends the modal loop with mr_cancel.
        QTimer::singleShot(50, [&o] { window_of(o)->close(); });
        QCOMPARE(o.show_window_modal(), Tv_generic_vekta_object::mr_cancel);
        QCOMPARE(o.window(), nullptr);
        // Delivers the close's deferred delete before the object goes out of scope.
        flush_deferred_deletes();
    }

    void position_check_pulls_the_window_onto_the_screen()
    {
        // A smaller 1000 x 800 screen for this test only; left 1200 and top 900 lie past its edges
        // and end up at 100, 80.
        objects::set_screen_size(QSize(1000, 800));
        test_object o("far away");
        o.left = 1200;
        o.top = 900;
        o.show_window();
        QCOMPARE(o.left, 100);
        QCOMPARE(o.top, 80);
        QCOMPARE(o.window()->geometry().left, 100);
        QCOMPARE(o.window()->geometry().top, 80);
        o.close_window();
        // Restores the size that the other tests' geometry expectations rely on.
        objects::set_screen_size(QSize(1280, 1024));
    }

    void captions_are_translated_when_shown()
    {
        // Starts without a language table, whatever earlier tests left.
        basics::free_language_table();
        {
            // Without a language table the designed captions stay.
            test_object o("untranslated");
            o.show_window();
            Tv_generic_vekta_object* w = window_of(o);
            // Designed captions keep their & accelerators.
            QCOMPARE(w->File1->title(), QString("&File"));
            QCOMPARE(w->Open1->text(), QString("&Open..."));
        }
        basics::create_language_table();
        test_object o("translated");
        auto* w = new test_window;  // not shown yet: as designed
        QCOMPARE(w->SaveAs1->text(), QString("Save &As..."));
        delete w;
        // Shown with a table, the window takes its captions from the table in the current language
        // column.
        o.show_window();
        w = window_of(o);
        const std::pair<QString, QString> expected[] = {
            {w->File1->title(), "File"},       {w->Exit1->text(), "Exit"},
            {w->New1->text(), "New"},          {w->Open1->text(), "Open"},
            {w->Save1->text(), "Save"},        {w->SaveAs1->text(), "Save as ..."},
            {w->Exportusingoldfileformat1->text(), "Export using old file format"},
            {w->Print1->text(), "Print"},      {w->PrintSetup1->text(), "Print setup"},
            {w->Options1->text(), "Options"},  {w->Report1->text(), "Report"},
            {w->Update1->text(), "Update"},    {w->Help1->text(), "?"},
            {w->SetupBtn->text(), "Setup"},
        };
        for (const auto& [got, want] : expected)
            QCOMPARE(got, want);
        // A row of the table and another language column.
        basics::sprachen()->add_row({"Open", "Open", "Öffnen"});
        basics::settings().language_column = 2;
        // Closing and showing again makes a new window that takes the added row and column 2: Open
        // becomes Öffnen while Save stays Save.
        o.close_window();
        o.show_window();
        QCOMPARE(window_of(o)->Open1->text(), QString("Öffnen"));
        QCOMPARE(window_of(o)->Save1->text(), QString("Save"));
        // Back to column 1 and no table, so later tests see the designed English captions.
        basics::settings().language_column = 1;
        basics::free_language_table();
    }

    void report_update_and_help()
    {
        fake_workbook book;
        // install_workbook and platform::install return what was in place; both are restored at
        // the end.
        objects::workbook_cells* before_book = objects::install_workbook(&book);
        help_platform help;
        platform::platform_services* before_platform = platform::install(&help);
        test_object o("reported");
        o.show_window();
        Tv_generic_vekta_object* w = window_of(o);
        w->Report1->trigger();
        // The report goes to the sheet "Object info": a heading, an empty line, the name and the
        // type.
        QCOMPARE(book.sheets["Object info"],
                 (QStringList{"_____ VEKTA object report _____", "", "Name: reported", "Type: Vekta object"}));
        QCOMPARE(book.shown, 1);
        o.calls.clear();
        w->Update1->trigger();
        // Update refreshes the data before the plot.
        QCOMPARE(o.calls, (QStringList{"update_data", "update_plot"}));
        w->Help1->trigger();
        QVERIFY(help.help_file.endsWith("/vekta3.chm"));
        // Help asks for vekta3.chm at context 1; the platform's failure yields one message.
        QCOMPARE(help.help_context, 1);
        QCOMPARE(script->messages.size(), 1);  // no help file here
        o.close_window();
        platform::install(before_platform);
        objects::install_workbook(before_book);
    }

    void v99_drawing()
    {
        // A full window that is never shown: the V99 operations draw on whatever drawing target is
        // in scope.
        Tgeneric_vekta_object w;
        graphics::recording_device canvas;
        using call = graphics::recorded_call;
        {
            // One pixel per millimetre; y grows upwards from the bottom edge.
            graphics::scoped_drawing_target target(canvas, QRect(0, 0, 297, 210));
            canvas.clear();
            // Index 2 draws red. With 1 pixel per mm and y measured from the bottom, (10, 20) maps
            // to (10, 190) and (30.4, 40.6) to (30, 169), since 210 - 40.6 = 169.4.
            w.V99_line(2, 10, 20, 30.4, 40.6);
            QCOMPARE(canvas.lines().size(), std::size_t(1));
            QCOMPARE(canvas.lines()[0].from, QPointF(10, 190));
            QCOMPARE(canvas.lines()[0].to, QPointF(30, 169));
            QCOMPARE(canvas.lines()[0].pen.colour, basics::rgb(255, 0, 0));

            canvas.clear();
            // A grey box sets brush and pen to the same grey, 128 giving rgb 128, 128, 128, and
            // draws one rectangle.
            w.V99_filled_grey_box(128, 10, 10, 20, 20);
            QCOMPARE(canvas.calls_of(call::brush).size(), std::size_t(1));
            QCOMPARE(canvas.calls_of(call::brush)[0].colour, basics::rgb(128, 128, 128));
            QCOMPARE(canvas.calls_of(call::pen).back().pen_value.colour, basics::rgb(128, 128, 128));
            QCOMPARE(canvas.calls_of(call::rectangle).size(), std::size_t(1));

            // Only 3, 4 or 16 corners, and only as many as are given.
            const double xs[] = {10, 20, 30, 40, 50}, ys[] = {10, 30, 10, 30, 10};
            canvas.clear();
            // Five corners, and three asked with only two given: both draw nothing at all.
            w.V99_filled_poly_many(xs, ys, 5, 1, 2, 0);
            w.V99_filled_poly_many(std::span(xs, 2), std::span(ys, 2), 3, 1, 2, 0);
            QVERIFY(canvas.calls.empty());
            w.V99_filled_poly_many(xs, ys, 3, 1, 2, 0);
            QCOMPARE(canvas.calls_of(call::polygon).size(), std::size_t(1));
            QCOMPARE(canvas.calls_of(call::polygon)[0].points.size(), std::size_t(3));
            QCOMPARE(canvas.calls_of(call::brush).back().colour, basics::rgb(255, 0, 0));

            // Palette indices outside 0..32 draw nothing.
            canvas.clear();
            // Each call here has a colour index or grey level out of range, so none of them
            // records anything.
            w.V99_line(33, 0, 0, 10, 10);
            w.V99_line(-1, 0, 0, 10, 10);
            w.V99_point(40, 1, 1);
            w.V99_circle(1, 33, 50, 50, 10, 0);
            w.V99_filled_grey_box(256, 10, 10, 20, 20);
            QVERIFY(canvas.calls.empty());
            // Index 4 draws blue.
            w.V99_point(4, 5, 5);
            QCOMPARE(canvas.calls_of(call::pixel).size(), std::size_t(1));
            QCOMPARE(canvas.calls_of(call::pixel)[0].colour, basics::rgb(0, 0, 255));

            // The radius is in pixels; from two points it is their pixel distance.
            canvas.clear();
            // The points lie (3, 4) apart, a distance of 5 pixels, so the ellipse's box is 10
            // wide; it is drawn with a hollow brush.
            w.V99_circle_2_points(1, 3, 100, 100, 103, 104, 1);
            const auto ellipses = canvas.calls_of(call::ellipse);
            QCOMPARE(ellipses.size(), std::size_t(1));
            QCOMPARE(ellipses[0].points[1].x() - ellipses[0].points[0].x(), 10.0);
            QCOMPARE(canvas.calls_of(call::hollow_brush).size(), std::size_t(1));

            // Hatching: lines in the brush colour inside the shape, the shape unfilled.
            canvas.clear();
            // A 40 x 40 square hatched in index 4: lines every 8 pixels give 40 / 8 = 5 horizontal
            // lines, plus the unfilled outline polygon.
            w.V99_filled_poly4(1, 4, 10, 10, 50, 10, 50, 50, 10, 50, 2);
            const auto hatch = canvas.lines();
            QCOMPARE(hatch.size(), std::size_t(5));  // every 8 pixels across 40
            for (const auto& l : hatch) {
                QCOMPARE(l.pen.colour, basics::rgb(0, 0, 255));
                QCOMPARE(l.from.y(), l.to.y());
                QVERIFY(l.from.x() >= 10 && l.to.x() <= 50);
            }
            QCOMPARE(canvas.calls_of(call::polygon).size(), std::size_t(1));
        }
        // Radius 10 gives a 20 pixel box on both a 297 and a 2970 pixel wide target, so the radius
        // is not scaled by the target size.
        for (const QRect area : {QRect(0, 0, 297, 210), QRect(0, 0, 2970, 2100)}) {
            graphics::scoped_drawing_target target(canvas, area);
            canvas.clear();
            w.V99_circle(1, 2, 100, 100, 10, 0);
            const auto e = canvas.calls_of(call::ellipse);
            QCOMPARE(e.size(), std::size_t(1));
            QCOMPARE(e[0].points[1].x() - e[0].points[0].x(), 20.0);
            QCOMPARE(e[0].points[1].y() - e[0].points[0].y(), 20.0);
        }
        // The grey operations follow the background colour only inside 0..255.
        {
            graphics::scoped_drawing_target target(canvas, QRect(0, 0, 297, 210));
            canvas.clear();
            // With the window's initial background_colour, both calls draw nothing.
            w.V99_set_pen_grey();
            w.V99_set_brush_grey();
            QVERIFY(canvas.calls.empty());
            // 100 lies in 0..255, so pen and brush both become rgb 100, 100, 100.
            w.background_colour = 100;
            w.V99_set_pen_grey();
            w.V99_set_brush_grey();
            QCOMPARE(canvas.calls_of(call::pen).back().pen_value.colour, basics::rgb(100, 100, 100));
            QCOMPARE(canvas.calls_of(call::brush).back().colour, basics::rgb(100, 100, 100));
        }
    }

    void full_window_stores_and_loads_its_section()
    {
        const QString file = dir.filePath("full.vko");
        Tgeneric_vekta_object w;
        w.setWindowTitle("Full window");
        w.move(50, 60);
        w.resize(400, 300);
        // redraw_off is stored; 0 here differs from the 1 a new window starts with.
        w.redraw_off = 0;
        QVERIFY(w.savetofile(file));
        // The saved file starts with the program's generation.
        QCOMPARE(file_head(file), basics::program_generation);

        Tgeneric_vekta_object back;
        QCOMPARE(back.redraw_off, std::uint8_t(1));
        // Loading restores title, position, size and redraw_off, and the file name becomes the
        // open dialog's.
        QVERIFY(back.loadfromfile(file));
        QCOMPARE(back.object_name(), QString("Full window"));
        QCOMPARE(back.pos(), QPoint(50, 60));
        QCOMPARE(back.size(), QSize(400, 300));
        QCOMPARE(back.redraw_off, std::uint8_t(0));
        QCOMPARE(back.OpenDialog.file_name, file);

        // Without the geometry flag the window stays where it is.
        Tgeneric_vekta_object kept;
        kept.geometry_flag = false;
        kept.move(70, 80);
        QVERIFY(kept.loadfromfile(file));
        QCOMPARE(kept.pos(), QPoint(70, 80));

        // An empty stored name keeps the caption.
        Tgeneric_vekta_object nameless;
        // Saved from a window whose title was never set.
        QVERIFY(nameless.savetofile(dir.filePath("nameless.vko")));
        back.setWindowTitle("Keep me");
        QVERIFY(back.loadfromfile(dir.filePath("nameless.vko")));
        QCOMPARE(back.object_name(), QString("Keep me"));
        // None of these saves or loads raised a message.
        QVERIFY(script->messages.isEmpty());
    }

    void full_window_tolerates_a_slightly_younger_file()
    {
        const QString file = dir.filePath("young.vko");
        Tgeneric_vekta_object w;
        w.setWindowTitle("Young");
        QVERIFY(w.savetofile(file));
        set_file_head(file, 3.7001f);  // 0.00009 above the program
        Tgeneric_vekta_object back;
        QVERIFY(back.loadfromfile(file));
        QCOMPARE(back.object_name(), QString("Young"));
        QVERIFY(script->messages.isEmpty());

        // A slightly higher stamp is refused: the load fails and the name stays empty.
        set_file_head(file, 3.7002f);
        Tgeneric_vekta_object refused;
        QVERIFY(!refused.loadfromfile(file));
        QCOMPARE(refused.object_name(), QString());
        // One message: the retry refuses silently.
        QCOMPARE(script->messages,
                 QStringList{"Error: Object version in file younger than program version!\n\r"
                             "You need object generation 3.70020 to read the file.\n\r"
                             "Unfortunately you have version 3.70001 only.\n\r\n\r"
                             "Possible solutions:\n\r"
                             " - update to the latest program version\n\r"
                             " - ask the author of the configuration to save it in your format"});
    }

    void full_window_menus_act_on_itself()
    {
        // Paints a grey-0 box over the whole 297 x 210 page, and counts plots and data updates.
        struct counting_full : Tgeneric_vekta_object {
            int plots = 0, data = 0;
            void update_plot() override
            {
                ++plots;
                V99_filled_grey_box(0, 0, 0, 297, 210);
            }
            void update_data() override { ++data; }
        } w;
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Waits for the first paint; its black box then fills the middle of the 300 x 200 window's
        // picture.
        QTRY_VERIFY(w.plots > 0);
        // The paint drew on the window's picture.
        QCOMPARE(w.picture()->image().pixelColor(150, 100), QColor(0, 0, 0));
        const int before = w.plots;
        // Update runs update_data once and one more plot.
        w.Update1->trigger();
        QCOMPARE(w.data, 1);
        QCOMPARE(w.plots, before + 1);
        // Exit hides an owned window and closes one without owner.
        test_object owner("owner");
        // With an owner, Exit only hides; the ExitBtn case below has none and closes.
        w.owner = &owner;
        w.Exit1->trigger();
        QVERIFY(!w.isVisible());
        w.show();
        w.owner = objects::object_owner();
        w.ExitBtn->click();
        QVERIFY(!w.isVisible());
        // Resources given up and restored.
        w.show();
        // free_resources hides the window and restore_resources shows it again.
        w.free_resources();
        QVERIFY(!w.isVisible());
        w.restore_resources();
        QVERIFY(w.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // F7 goes up the owner chain.
        w.owner = &owner;
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(owner.calls, QStringList{"show_view"});
    }
};

// Runs every private slot as a test, with init before each one.
QTEST_MAIN(object_windows_test)
#include "object_windows_test.moc"
