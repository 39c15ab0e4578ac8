// The windows of fields and spectra, driven like a user would: offscreen, scripted
// dialogs, spectra that record what their window asks of them.
#include "fake_workbook.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_parameter_dialog_model.h"
#include "objects/screen.h"
#include "objects/workbook_cells.h"
#include "objects/ui/object_windows.h"
#include "objects/ui/tgeneric_vekta_object.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_y_field.h"
#include "spectra/range_dialog_model.h"
#include "spectra/ui/spectrum_windows.h"
#include "spectra/ui/tv_generic_field.h"
#include "spectra/ui/tv_generic_y_field.h"
#include "spectra/ui/tv_y_field.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <emf2svg.h>

#include <cstdlib>
#include <cstring>
#include <deque>

using spectra::import_result;
using spectra::Tv_generic_field;
using spectra::Tv_generic_y_field;
using spectra::Tv_y_field;

namespace {

// A spectrum whose file and clipboard exchanges are recorded and answered from a queue
// instead of touching files, so the window's flows show in `calls`.
template <class Base>
class recording : public Base {
public:
    // The name is passed straight to the spectrum base class.
    explicit recording(const QString& name) : Base(name) {}

    // Every overridden call appends one line here, in order, so tests can compare the exact
    // sequence a window action produced.
    QStringList calls;
    // Each import_file call takes the next queued result; once the queue is empty every import
    // succeeds.
    std::deque<import_result> import_results;  // empty: ok
    // Counts update_plot calls; tests note the count before an action and expect exactly one more
    // after it, i.e. a single redraw.
    int plots = 0;

    import_result import_file(const QString& file_name, int format_index, int column) override
    {
        calls << QStringLiteral("import %1 %2 %3").arg(file_name).arg(format_index).arg(column);
        import_result r = import_result::ok;
        if (!import_results.empty()) {
            r = import_results.front();
            import_results.pop_front();
        }
        // Only a successful import changes the data: three points from 400 to 800 with values 1,
        // 2, 3. Tests rely on these exact values to see that nothing was resampled afterwards.
        if (r == import_result::ok) {
            // What a reader does: a new grid and values.
            this->set_grid(3, 1, 400.0f, 800.0f);
            this->values = {1.0f, 2.0f, 3.0f};
        }
        return r;
    }
    // The export overrides write no file; they only log the call with its file name and report
    // success.
    bool export_standard_file(const QString& f) override { return record("export_standard_file " + f); }
    bool export_xy_file(const QString& f) override { return record("export_xy_file " + f); }
    bool export_spc(const QString& f) override { return record("export_spc " + f); }
    bool export_perkin_elmer(const QString& f) override { return record("export_perkin_elmer " + f); }
    // The clipboard and update calls are only logged, so their order after a key or menu action
    // can be checked.
    void data_to_clipboard() override { calls << "data_to_clipboard"; }
    void data_from_clipboard() override { calls << "data_from_clipboard"; }
    void update_data() override { calls << "update_data"; }
    // The redraw is counted and still passed on, so plot and image tests see real drawing.
    void update_plot() override
    {
        ++plots;
        Base::update_plot();
    }

private:
    bool record(const QString& call)
    {
        calls << call;
        return true;
    }
};
using measured_spectrum = recording<spectra::nv_generic_y_field>;
using formula_spectrum = recording<spectra::nv_y_field>;

// Stands in for the platform's clipboard: it keeps the MIME types of non-empty payloads only, plus
// the image, so a contains() check proves that data was actually supplied for that format.
struct clipboard_platform : platform::platform_services {
    QStringList formats;
    QImage image;
    void set_clipboard_formats(const QList<QPair<QString, QByteArray>>& f, const QImage& i) override
    {
        for (const auto& [mime, bytes] : f)
            if (!bytes.isEmpty())
                formats << mime;
        image = i;
    }
};

// A workbook that only counts show calls; the other overrides do nothing, so workbook actions can
// run without a spreadsheet.
struct fake_workbook : test_support::memory_workbook {
    int shown = 0;
    bool select_sheet(const QString&) override { return false; }
    void create_sheet(const QString&) override {}
    void line(const QString&) override {}
    void show() override { ++shown; }
};

// Reads four bytes at offset at in host byte order; memcpy avoids an unaligned read. The caller
// must ensure at + 4 <= b.size().
std::uint32_t u32_at(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// The same four bytes reinterpreted as a signed value, for fields that may be negative.
std::int32_t i32_at(const QByteArray& b, qsizetype at) { return std::int32_t(u32_at(b, at)); }

// Converts EMF bytes to SVG text with emf2svg, using a 1000 x 600 output size; a failed conversion
// gives an empty string.
QString emf_to_svg(const QByteArray& emf)
{
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.imgWidth = 1000;
    options.imgHeight = 600;
    char* out = nullptr;
    size_t out_length = 0;
    // emf2svg takes a non-const buffer, so it gets its own copy of the bytes.
    QByteArray copy = emf;
    const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &out_length, &options);
    QString svg = ok ? QString::fromUtf8(out, qsizetype(out_length)) : QString();
    // The library allocates the output; free also accepts the null pointer left when conversion
    // fails.
    std::free(out);
    return svg;
}

// Separators become "-" so a menu's layout compares as one plain string list.
QStringList menu_texts(const QList<QAction*>& actions)
{
    QStringList t;
    for (const QAction* a : actions)
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

// The mask drops the alpha byte, so only the colour decides; every pixel that is not pure white
// counts as drawn.
int non_white_pixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

// Runs pending deleteLater deletions now, so a closed window is really destroyed before the test
// checks pointers to it.
void flush_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A spectrum over 1000 .. 5000 with a peak, scaled to its data.
template <class S>
void fill_peak(S& s)
{
    // Five points at 1000, 2000, 3000, 4000, 5000 with the maximum 4 at 3000; auto scaling then
    // gives every zoom test a known starting width.
    s.set_grid(5, 0, 1000.0f, 5000.0f);
    s.values = {0.0f, 1.0f, 4.0f, 1.0f, 0.0f};
    s.auto_scale_graphics();
}

}  // namespace

// Each slot drives a real window offscreen; dialogs and messages go to the scripted services,
// which must consume exactly the answers each test queues.
class spectrum_windows_test : public QObject {
    Q_OBJECT

private:
    // Installed once for the whole run; previous is the services object it replaced and is put
    // back in cleanupTestCase.
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;
    QTemporaryDir dir;

    // Called at the end of each test: it fails on any UI request the script did not expect, and on
    // any queued answer left unused, so a dialog that never appeared is caught too.
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // Answers the next range dialog; checks its mode on the way.
    void expect_range(int mode, bool accept, const QString& minimum = {}, const QString& maximum = {},
                      const QString& points = {}, const QString& unit = {})
    {
        // Queues an answer for the next range dialog. With a different mode the handler returns
        // false, the same answer as a refusal; empty strings leave the dialog's own field values
        // untouched.
        script->expect_dialog(
            [=](ui::modal_dialog_model& m) {
                auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
                if (r.mode != mode)
                    return false;
                if (!minimum.isEmpty())
                    r.Minimum_editor = minimum;
                if (!maximum.isEmpty())
                    r.maximum_editor = maximum;
                if (!points.isEmpty())
                    r.no_points_editor = points;
                if (!unit.isEmpty())
                    r.Unit_editor = unit;
                return accept;
            },
            QString::fromLatin1(spectra::range_dialog_model::dialog_kind));
    }
    // Paths inside the per-run temporary folder, which QTemporaryDir removes when the test object
    // goes.
    QString temp(const QString& name) const { return dir.filePath(name); }

private slots:
    // The screen size is fixed so window geometries do not depend on the machine; both window
    // registrations happen once for all tests.
    void initTestCase()
    {
        test_support::isolate_user_folders();
        QVERIFY(dir.isValid());
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        objects::set_screen_size(QSize(1280, 1024));
        objects::ui::register_object_windows();
        spectra::register_spectra_windows();
    }
    void cleanupTestCase()
    {
        ui::install(previous);
        delete script;
    }
    // Clears everything the script recorded or still holds, so leftovers from one test cannot fail
    // the next.
    void init()
    {
        script->messages.clear();
        script->file_dialogs.clear();
        script->log.clear();
        script->unexpected.clear();
        script->steps.clear();
        graphics::reset_drawing_target();
    }

    // Each object class must get its own window class, reachable through the model-side interface
    // for that class.
    void each_field_class_gets_its_window()
    {
        spectra::nv_generic_field field("field");
        measured_spectrum measured("measured");
        formula_spectrum formula("formula");
        field.show_window();
        measured.show_window();
        formula.show_window();
        auto* w1 = dynamic_cast<QWidget*>(field.window());
        QCOMPARE(w1->metaObject()->className(), "spectra::Tv_generic_field");
        QCOMPARE(dynamic_cast<QWidget*>(measured.window())->metaObject()->className(),
                 "spectra::Tv_generic_y_field");
        QCOMPARE(dynamic_cast<QWidget*>(formula.window())->metaObject()->className(), "spectra::Tv_y_field");
        // The model reaches them through its seams.
        QVERIFY(dynamic_cast<spectra::field_window*>(field.window()));
        QVERIFY(dynamic_cast<spectra::spectrum_window*>(measured.window()));
        QVERIFY(dynamic_cast<spectra::formula_spectrum_window*>(formula.window()));
        // Shared checks for all three: shown, titled with the object's name, and opened at 640 x
        // 512.
        for (objects::nv_generic_vekta_object* o : {static_cast<objects::nv_generic_vekta_object*>(&field),
                                                    static_cast<objects::nv_generic_vekta_object*>(&measured),
                                                    static_cast<objects::nv_generic_vekta_object*>(&formula)}) {
            auto* w = dynamic_cast<QWidget*>(o->window());
            QVERIFY(w->isVisible());
            QCOMPARE(w->windowTitle(), o->object_name);
            QCOMPARE(w->geometry().size(), QSize(640, 512));
        }
        check_script();
    }

    void menus_toolbar_and_dialogs_as_designed()
    {
        formula_spectrum s("designed");
        s.show_window();
        auto* w = dynamic_cast<Tv_y_field*>(s.window());
        QVERIFY(w);
        QCOMPARE(menu_texts(w->menuBar()->actions()),
                 (QStringList{"&File", "Range", "Import", "Export", "Graphics", "Workbook", "&Update", "&?"}));
        QCOMPARE(w->Range1->objectName(), QString("Range1"));
        QCOMPARE(menu_texts(w->Import1->actions()), (QStringList{"from file", "from clipboard"}));
        QCOMPARE(menu_texts(w->Export1->actions()), (QStringList{"to file", "to clipboard"}));
        QCOMPARE(menu_texts(w->Graphics1->actions()),
                 (QStringList{"to EMF metafile", "-", "to clipboard", "-", "Edit graphics parameters", "-",
                              "Automatic scaling"}));
        QCOMPARE(menu_texts(w->Workbook1->actions()),
                 (QStringList{"Import xy", "Export xy", "-", "Import xy from left to right",
                              "Export xy from left to right", "-", "Open workbook"}));
        // Separators are named actions too (N5, N6, vgyf_N6, vgyf_N7), so they are looked up by
        // object name alongside the items.
        for (const char* name : {"tosimplemetafile1", "N5", "toclipboard1", "N6", "Editgraphicsparameters1",
                                 "as_division", "Automaticscaling1", "fromfile1", "fromclipboard1", "tofile2",
                                 "toclipboard2", "Import2", "Export2", "vgyf_N6", "Importxyfromlefttoright1",
                                 "Exportxyfromlefttoright1", "vgyf_N7", "Openworkbook1"})
            QVERIFY2(w->findChild<QAction*>(name), name);

        // Tool bar: the light window's buttons, then the plot-parameter button and the
        // formula line.
        QCOMPARE(w->graph_para_button->toolTip(), QString("Modify plot parameters to change the graphics style"));
        QCOMPARE(w->Label1->text(), QString("Y(X,Y)="));
        QCOMPARE(w->go_button->text(), QString("Go!"));
        QCOMPARE(w->formula_editor->toolTip(), QString("Edit the formula"));
        for (QWidget* c : {static_cast<QWidget*>(w->Label1), static_cast<QWidget*>(w->formula_editor)}) {
            QVERIFY(c->font().bold());
            QCOMPARE(c->font().pixelSize(), 12);
            QCOMPARE(c->font().family(), QString("Times New Roman"));
        }
        // ClickFocus makes the editor reachable by mouse but not by Tab.
        QCOMPARE(w->formula_editor->focusPolicy(), Qt::ClickFocus);  // skipped by Tab
        // widgetForAction is null for actions without their own widget, so only the tool bar's
        // widgets are collected, in display order.
        QList<QWidget*> order;
        for (QAction* a : w->SpeedPanel->actions())
            if (QWidget* c = w->SpeedPanel->widgetForAction(a))
                order << c;
        // The plot-parameter button must come after the exit button and be followed directly by
        // the label, editor and Go button.
        const int para = order.indexOf(w->graph_para_button);
        QVERIFY(para > order.indexOf(w->ExitBtn));
        QCOMPARE(order.mid(para + 1, 3),
                 (QList<QWidget*>{w->Label1, w->formula_editor, w->go_button}));

        // Dialogs.
        const QStringList import_parts = w->Importdialog.filter.split('|');
        // The specified entries, the appended formats, then "All spectrum files".
        QCOMPARE(import_parts.size(), 2 * spectra::all_files_dialog_index());
        // The filter alternates name and pattern, so entry k (from 1) sits at parts 2k-2 and 2k-1;
        // the size check puts "All spectrum files" at entry all_files_dialog_index, the last one.
        // Likewise mid(16, 2) is entry 9, mid(26, 2) entry 14 and mid(44, 2) entry 23.
        QCOMPARE(import_parts.at(import_parts.size() - 2), QString("All spectrum files"));
        QCOMPARE(import_parts.mid(0, 2), (QStringList{"VEKTA standard format", "*.std"}));
        QCOMPARE(import_parts.mid(16, 2), (QStringList{"Perkin-Elmer ASCII format", "*.asc;*.sp"}));
        QCOMPARE(import_parts.mid(26, 2), (QStringList{"HunterLab UltraScan", "*.csv"}));
        QCOMPARE(import_parts.mid(44, 2), (QStringList{"Window text file, reflectance back", "*.*"}));
        QCOMPARE(w->Importdialog.default_extension, QString("std"));
        QCOMPARE(w->Importdialog.file_name, QString("*.std"));
        // Opening a file never asks about overwriting; the export dialog below does.
        QVERIFY(!w->Importdialog.overwrite_prompt);
        QCOMPARE(w->Exportdialog.filter,
                 QString("VEKTA standard format|*.std|xy-format (spreadsheet)|*.xy|SpectraCalc format|*.spc|"
                         "Perkin-Elmer format|*.sp"));
        QCOMPARE(w->Exportdialog.default_extension, QString("std"));
        QCOMPARE(w->Exportdialog.file_name, QString("*.std"));
        QVERIFY(w->Exportdialog.overwrite_prompt);
        QCOMPARE(w->metafile_dialog.filter, QString("Metafile|*.emf"));
        QCOMPARE(w->metafile_dialog.file_name, QString("*.emf"));
        QCOMPARE(w->metafile_dialog.default_extension, QString("emf"));
        check_script();
    }

    void workbook_entries_act_only_with_a_workbook()
    {
        // The workbook entries start disabled while no workbook is installed.
        measured_spectrum s("book");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        for (QAction* a : {w->Import2, w->Export2, w->Importxyfromlefttoright1, w->Exportxyfromlefttoright1,
                           w->Openworkbook1})
            QVERIFY(!a->isEnabled());
        fake_workbook book;
        // install_workbook returns the workbook it replaces, which is put back further down.
        objects::workbook_cells* before = objects::install_workbook(&book);
        // Enabling is worked out when the menu is about to show, so the signal is emitted by hand
        // instead of opening the menu.
        emit w->Workbook1->aboutToShow();
        for (QAction* a : {w->Import2, w->Export2, w->Importxyfromlefttoright1, w->Exportxyfromlefttoright1,
                           w->Openworkbook1})
            QVERIFY(a->isEnabled());
        w->Openworkbook1->trigger();
        QCOMPARE(book.shown, 1);
        // An import from the sheet is followed by the unit confirmation.
        expect_range(1, false);
        w->Import2->trigger();
        objects::install_workbook(before);
        emit w->Workbook1->aboutToShow();
        QVERIFY(!w->Import2->isEnabled());
        check_script();
    }

    void zoom_axis_keys_data()
    {
        // Y and H make keypad zoom act on the y axis, X and V on the x axis.
        QTest::addColumn<int>("axis_key");
        QTest::addColumn<bool>("zooms_x");
        QTest::newRow("Y") << int(Qt::Key_Y) << false;
        QTest::newRow("H") << int(Qt::Key_H) << false;
        QTest::newRow("X") << int(Qt::Key_X) << true;
        QTest::newRow("V") << int(Qt::Key_V) << true;
    }
    void zoom_axis_keys()
    {
        QFETCH(int, axis_key);
        QFETCH(bool, zooms_x);
        formula_spectrum s("keys");
        fill_peak(s);
        // Starting from the opposite setting proves the key itself switches the axis.
        s.zoom_x_axis = zooms_x ? 0 : 1;  // the key must change it
        s.show_window();
        QWidget* w = dynamic_cast<QWidget*>(s.window());
        const auto x = s.plot_parameters.x_axis, y = s.plot_parameters.y_axis;
        QTest::keyClick(w, Qt::Key(axis_key));
        QCOMPARE(s.zoom_x_axis, zooms_x ? 1 : 0);
        // Plus from the number pad zooms in on the chosen axis only.
        QTest::keyClick(w, Qt::Key_Plus, Qt::KeypadModifier);
        const auto& zx = s.plot_parameters.x_axis;
        const auto& zy = s.plot_parameters.y_axis;
        const float x_width = zx.maximum - zx.minimum, y_width = zy.maximum - zy.minimum;
        // Zooming in halves the chosen axis' width and leaves the other axis unchanged.
        QCOMPARE(x_width, zooms_x ? (x.maximum - x.minimum) / 2 : x.maximum - x.minimum);
        QCOMPARE(y_width, zooms_x ? y.maximum - y.minimum : (y.maximum - y.minimum) / 2);
        check_script();
    }

    // The chosen axis stays chosen: Y then plus halves y; X then minus doubles x while y keeps its
    // halved width.
    void y_then_keypad_plus_zooms_y_and_x_returns()
    {
        formula_spectrum s("y then x");
        fill_peak(s);
        s.show_window();
        QWidget* w = dynamic_cast<QWidget*>(s.window());
        const float x_width = s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum;
        const float y_width = s.plot_parameters.y_axis.maximum - s.plot_parameters.y_axis.minimum;
        QTest::keyClick(w, Qt::Key_Y);
        QTest::keyClick(w, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum, x_width);
        QCOMPARE(s.plot_parameters.y_axis.maximum - s.plot_parameters.y_axis.minimum, y_width / 2);
        QTest::keyClick(w, Qt::Key_X);
        QTest::keyClick(w, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum, x_width * 2);
        QCOMPARE(s.plot_parameters.y_axis.maximum - s.plot_parameters.y_axis.minimum, y_width / 2);
        check_script();
    }

    // Ctrl+V pastes, then updates the data and redraws once, and it also switches zooming to the x
    // axis (0 becomes 1).
    void ctrl_v_pastes_and_chooses_the_x_axis()
    {
        measured_spectrum s("paste");
        s.zoom_x_axis = 0;
        s.show_window();
        QWidget* w = dynamic_cast<QWidget*>(s.window());
        s.calls.clear();
        const int plots = s.plots;
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.zoom_x_axis, 1);
        QCOMPARE(s.calls, (QStringList{"data_from_clipboard", "update_data"}));
        QCOMPARE(s.plots, plots + 1);
        // Ctrl+C copies; with Shift as well it does not.
        s.calls.clear();
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        // With Shift added, Ctrl+C copies nothing, so only the first press is logged.
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.calls, QStringList{"data_to_clipboard"});
        // The menu items do the same.
        auto* y = dynamic_cast<Tv_generic_y_field*>(w);
        s.calls.clear();
        // The menu items repeat the keys' calls, without the zoom switch being checked here.
        y->fromclipboard1->trigger();
        y->toclipboard2->trigger();
        QCOMPARE(s.calls, (QStringList{"data_from_clipboard", "update_data", "data_to_clipboard"}));
        check_script();
    }

    void import_cancelled_redraws_without_asking_the_unit()
    {
        measured_spectrum s("cancel");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        // nullopt answers the open dialog as cancelled.
        script->expect_open(std::nullopt);
        const int plots = s.plots;
        w->fromfile1->trigger();
        // A cancelled open still redraws once, imports nothing and asks no unit.
        QCOMPARE(s.plots, plots + 1);
        QVERIFY(s.calls.filter("import").isEmpty());
        QCOMPARE(script->file_dialogs.size(), 1);
        // The open dialog was offered with filter index 1, the first entry.
        QCOMPARE(script->file_dialogs[0].filter_index, 1);
        check_script();  // no range dialog asked
    }

    void import_gives_up_after_five_unreadable_attempts()
    {
        // Five unreadable results in a row make the import give up with one message.
        measured_spectrum s("locked");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Waiting for the first paint keeps its redraw out of the count taken below.
        QTRY_VERIFY(s.plots > 0);  // the first paint is through
        const QString file = temp("locked.std");
        for (int i = 0; i < 5; ++i)
            s.import_results.push_back(import_result::unreadable);
        script->expect_open(file, 1);
        // check_script at the end needs this answer used, so the unit dialog still comes after
        // giving up.
        expect_range(1, false);
        // The window keeps processing events while it waits.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        const int plots = s.plots;
        w->fromfile1->trigger();
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(s.calls.filter("import").size(), 5);
        QCOMPARE(s.calls.first(), QString("import %1 1 0").arg(file));
        QCOMPARE(script->messages, QStringList{"Importing data failed 5 times - I have given up!"});
        // Five attempts have four waits of about 500 ms between them, so at least 2000 ms minus 50
        // ms slack, i.e. 1950 ms.
        QVERIFY2(elapsed >= 4 * 500 - 50, qPrintable(QString::number(elapsed)));
        QVERIFY(ticks >= 10);
        // After giving up, no file is remembered and the filter index goes back to 0.
        QVERIFY(s.last_import_file.isEmpty());
        QCOMPARE(s.import_filter_index, 0);
        QCOMPARE(s.plots, plots + 1);
        check_script();
    }

    void import_retries_until_it_can_read()
    {
        // Two unreadable results and then success: three attempts, no message, and both file and
        // filter index 3 remembered.
        measured_spectrum s("retry");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        s.import_results = {import_result::unreadable, import_result::unreadable, import_result::ok};
        script->expect_open(temp("late.dx"), 3);
        expect_range(1, true);
        w->fromfile1->trigger();
        QCOMPARE(s.calls.filter("import").size(), 3);
        QVERIFY(script->messages.isEmpty());
        QCOMPARE(s.last_import_file, temp("late.dx"));
        QCOMPARE(s.import_filter_index, 3);
        check_script();
    }

    void import_remembers_the_file_and_confirms_the_unit()
    {
        // Held in a unique_ptr so the object can be destroyed mid-test, to check that its window
        // goes with it.
        auto s = std::make_unique<formula_spectrum>("imported");
        s->show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s->window());
        const QString file = temp("scan.csv");
        script->expect_open(file, 14);
        // Only the unit can change; the user corrects nm to 1/cm.
        script->expect_dialog(
            [](ui::modal_dialog_model& m) {
                auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
                // Mode 1 with edits disabled means the range is fixed and only the unit may
                // change.
                if (r.mode != 1 || r.edits_enabled)
                    return false;
                r.Unit_editor = "1/cm";
                return true;
            },
            QString::fromLatin1(spectra::range_dialog_model::dialog_kind));
        const int plots = s->plots;
        w->fromfile1->trigger();
        QCOMPARE(s->calls.filter("import"), QStringList{QString("import %1 14 0").arg(file)});
        QCOMPARE(s->last_import_file, file);
        QCOMPARE(s->import_filter_index, 14);
        // Setting the unit text to 1/cm gives spectral_unit 0 and becomes the x axis label.
        QCOMPARE(s->spectral_unit, std::uint8_t(0));
        QCOMPARE(s->plot_parameters.x_axis.unit_text, QString("1/cm"));
        QCOMPARE(s->values, (std::vector<float>{1.0f, 2.0f, 3.0f}));  // not resampled
        QCOMPARE(s->plots, plots + 1);
        // The window's open dialog now starts at the imported file and its filter index.
        QCOMPARE(w->Importdialog.file_name, file);
        QCOMPARE(w->Importdialog.filter_index, 14);
        check_script();

        // A new window starts at the last geometry, its dialogs where the spectrum left off.
        s->last_export_file = temp("out.xy");
        s->export_filter_index = 2;
        // The resize must reach the object; QTRY waits until the new width is stored.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(520, 380);
        QTRY_COMPARE(s->width, 520);
        w->close();
        // Closing only schedules deletion; after the flush the object no longer holds a window.
        flush_deferred_deletes();
        QCOMPARE(s->window(), nullptr);
        s->show_window();
        auto* again = dynamic_cast<Tv_generic_y_field*>(s->window());
        QVERIFY(again);
        QCOMPARE(dynamic_cast<QWidget*>(again)->size(), QSize(520, 380));
        QCOMPARE(again->Importdialog.file_name, file);
        QCOMPARE(again->Importdialog.filter_index, 14);
        QCOMPARE(again->Exportdialog.file_name, temp("out.xy"));
        QCOMPARE(again->Exportdialog.filter_index, 2);
        // The window goes with its object.
        QPointer<QWidget> guard = dynamic_cast<QWidget*>(again);
        // Destroying the object deletes its window; once deferred deletes have run the guard is
        // null.
        s.reset();
        flush_deferred_deletes();
        QVERIFY(guard.isNull());
    }

    void import_problems_count_as_read_and_unsupported_types_say_so()
    {
        // A problem result counts as read: one call, no retry, index 10 remembered and the unit
        // asked. An unsupported one adds one call and the single message, keeps odd.dat as the
        // last file and asks no unit.
        measured_spectrum s("problems");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        s.import_results = {import_result::problem, import_result::unsupported};
        script->expect_open(temp("odd.dat"), 10);
        expect_range(1, false);
        w->fromfile1->trigger();
        QCOMPARE(s.calls.filter("import").size(), 1);  // the import's own message; no retry
        QCOMPARE(s.import_filter_index, 10);
        script->expect_open(temp("other.dat"), 15);
        w->fromfile1->trigger();
        QCOMPARE(s.calls.filter("import").size(), 2);
        QCOMPARE(script->messages.size(), 1);
        QCOMPARE(s.last_import_file, temp("odd.dat"));
        check_script();  // no unit question after the unsupported one
    }

    void export_by_type_index_data()
    {
        // Columns: the name typed, the filter index chosen, the index then remembered, the file
        // actually written and the export call expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("call");
        QTest::newRow("standard") << "exported" << 1 << 1 << "exported.std" << "export_standard_file";
        QTest::newRow("xy") << "exported" << 2 << 2 << "exported.xy" << "export_xy_file";
        QTest::newRow("spc") << "exported" << 3 << 3 << "exported.spc" << "export_spc";
        QTest::newRow("perkin-elmer") << "exported" << 4 << 4 << "exported.sp" << "export_perkin_elmer";
        // The typed extension wins over the type left selected.
        QTest::newRow("xy typed, spc chosen") << "field1.xy" << 3 << 2 << "field1.xy" << "export_xy_file";
        QTest::newRow("unknown kept") << "field1.dat" << 2 << 2 << "field1.dat" << "export_xy_file";
    }
    void export_by_type_index()
    {
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        QFETCH(int, index);
        QFETCH(QString, written);
        QFETCH(QString, call);
        measured_spectrum s("Sample 7");
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        const QString file = temp(written);
        // The save dialog is answered with the typed path and the chosen filter index; without an
        // extension the chosen type's one is appended.
        script->expect_save(temp(typed), chosen);
        w->tofile2->trigger();
        QCOMPARE(s.calls, QStringList{call + " " + file});
        QCOMPARE(script->file_dialogs.size(), 1);
        // The title is the object's name followed by ": Save spectrum".
        QCOMPARE(script->file_dialogs[0].title, QString("Sample 7: Save spectrum"));
        QVERIFY(script->file_dialogs[0].overwrite_prompt);
        QCOMPARE(s.last_export_file, file);
        QCOMPARE(s.export_filter_index, index);
        // Cancelled: nothing.
        s.calls.clear();
        // A cancelled save calls no writer and keeps the last export file.
        script->expect_save(std::nullopt);
        w->tofile2->trigger();
        QVERIFY(s.calls.isEmpty());
        QCOMPARE(s.last_export_file, file);
        check_script();
    }

    void exported_file_comes_back_through_import()
    {
        // The real readers and writers: the format dialogs are accepted as they stand.
        struct accepting_services : ui::scripted_ui_services {
            // Range dialogs still go through the script; every other dialog kind, such as a format
            // dialog, is logged and accepted.
            bool run_dialog(ui::modal_dialog_model& m) override
            {
                if (QString::fromLatin1(m.kind()) == QLatin1String(spectra::range_dialog_model::dialog_kind))
                    return scripted_ui_services::run_dialog(m);
                log << QStringLiteral("accepted ") + QString::fromLatin1(m.kind());
                return true;
            }
        } services;
        ui::scoped_services scope(&services);
        spectra::nv_y_field source("source");
        // Five points from 1000 to 5000 with mixed signs and fractions, which the standard format
        // must carry over exactly.
        source.set_grid(5, 0, 1000.0f, 5000.0f);
        source.values = {0.5f, 1.25f, -2.0f, 3.0f, 0.0f};
        source.show_window();
        const QString file = temp("round trip.std");
        services.expect_save(file, 1);
        dynamic_cast<Tv_generic_y_field*>(source.window())->tofile2->trigger();
        // On failure the messages shown by the export are printed as the reason.
        QVERIFY2(QFile::exists(file), qPrintable(services.messages.join('\n')));
        spectra::nv_y_field target("target");
        target.show_window();
        services.expect_open(file, 1);
        services.expect_dialog(
            [](ui::modal_dialog_model& m) { return dynamic_cast<spectra::range_dialog_model&>(m).mode == 1; },
            QString::fromLatin1(spectra::range_dialog_model::dialog_kind));
        dynamic_cast<Tv_generic_y_field*>(target.window())->fromfile1->trigger();
        QVERIFY2(services.unexpected.isEmpty(), qPrintable(services.unexpected.join('\n')));
        QVERIFY(services.steps.empty());
        QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.join('\n')));
        // The read-back grid and values must equal the source's, and the file and filter index are
        // remembered.
        QCOMPARE(target.number_of_points, 5);
        QCOMPARE(target.x_min, 1000.0f);
        QCOMPARE(target.x_max, 5000.0f);
        QCOMPARE(target.values, source.values);
        QCOMPARE(target.last_import_file, file);
        QCOMPARE(target.import_filter_index, 1);
    }

    void range_relabels_a_measured_spectrum()
    {
        // On a measured spectrum the range dialog comes in mode 0 and only relabels the x axis:
        // 1000 to 2000 with unit 1/cm, while the five values stay as they were despite the points
        // field.
        measured_spectrum s("measured range");
        s.set_grid(5, 1, 400.0f, 800.0f);
        s.values = {5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_field*>(s.window());
        expect_range(0, true, "1000", "2000", "5", "1/cm");
        const int plots = s.plots;
        w->Range1->trigger();
        QCOMPARE(s.x_min, 1000.0f);
        QCOMPARE(s.x_max, 2000.0f);
        QCOMPARE(s.spectral_unit, std::uint8_t(0));
        QCOMPARE(s.values, (std::vector<float>{5.0f, 6.0f, 7.0f, 8.0f, 9.0f}));
        QCOMPARE(s.plots, plots + 1);
        check_script();
    }

    void range_recomputes_a_formula_spectrum()
    {
        // On a formula spectrum an accepted range recomputes the formula.
        formula_spectrum s("formula range");
        s.set_grid(5, 0, 1000.0f, 5000.0f);
        s.show_window();
        auto* w = dynamic_cast<Tv_y_field*>(s.window());
        w->formula_editor->setText("X");
        w->go_button->click();
        // "X" on five points from 1000 to 5000 gives the x values themselves.
        QCOMPARE(s.values, (std::vector<float>{1000, 2000, 3000, 4000, 5000}));
        expect_range(0, true, "0", "10", "6");
        w->Range1->trigger();
        // 0 to 10 with 6 points has a step of (10 - 0) / (6 - 1) = 2, giving 0, 2, 4, 6, 8, 10.
        QCOMPARE(s.values, (std::vector<float>{0, 2, 4, 6, 8, 10}));
        // A transforming formula is applied once per accepted range, never on Cancel.
        s.formula = "Y*2";
        s.show_formula_in_editor();
        expect_range(0, false);
        w->Range1->trigger();
        QCOMPARE(s.values, (std::vector<float>{0, 2, 4, 6, 8, 10}));
        expect_range(0, true);
        w->Range1->trigger();
        QCOMPARE(s.values, (std::vector<float>{0, 4, 8, 12, 16, 20}));
        check_script();
    }

    void go_computes_the_formula_and_leaves_no_focus()
    {
        formula_spectrum s("Field 1");
        s.set_grid(5, 0, 1000.0f, 5000.0f);
        s.show_window();
        auto* w = dynamic_cast<Tv_y_field*>(s.window());
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Nothing has focus when the window opens, so the window's letter keys work at once.
        QCOMPARE(w->focusWidget(), nullptr);
        // Typed input becomes upper case; letters the window acts on are typed too.
        QTest::mouseClick(w->formula_editor, Qt::LeftButton);
        QVERIFY(w->formula_editor->hasFocus());
        // R and A are window keys (restore and scale) but reach the editor as text here, and every
        // letter becomes upper case.
        QTest::keyClicks(w->formula_editor, "abs(x)/ra");
        QCOMPARE(w->formula_editor->text(), QString("ABS(X)/RA"));
        // setText is upper-cased too, not only typing.
        w->formula_editor->setText("x/1000");
        QCOMPARE(w->formula_editor->text(), QString("X/1000"));
        const int plots = s.plots;
        w->go_button->click();
        QCOMPARE(s.formula, QString("X/1000"));
        // X/1000 on 1000 to 5000 gives 1 to 5, with one redraw; focus then leaves the editor.
        QCOMPARE(s.values, (std::vector<float>{1, 2, 3, 4, 5}));
        QCOMPARE(s.plots, plots + 1);
        QVERIFY(!w->formula_editor->hasFocus());
        QCOMPARE(w->focusWidget(), nullptr);

        // "2*-X" does not parse: the message, and the values stay.
        w->formula_editor->setText("2*-X");
        w->go_button->click();
        // The error message is prefixed with the object's name.
        QCOMPARE(script->messages, QStringList{"Field 1: Error in formula"});
        QCOMPARE(s.values, (std::vector<float>{1, 2, 3, 4, 5}));
        // An empty formula changes nothing.
        w->formula_editor->clear();
        w->go_button->click();
        QCOMPARE(s.values, (std::vector<float>{1, 2, 3, 4, 5}));
        QCOMPARE(script->messages.size(), 1);

        // Enter in the formula runs it like "Go!".
        QTest::mouseClick(w->formula_editor, Qt::LeftButton);
        w->formula_editor->setText("x/500");
        // Return runs the formula like Go: X/500 gives 2, 4, 6, 8, 10, and focus leaves the
        // editor.
        QTest::keyClick(w->formula_editor, Qt::Key_Return);
        QCOMPARE(s.formula, QString("X/500"));
        QCOMPARE(s.values, (std::vector<float>{2, 4, 6, 8, 10}));
        QVERIFY(!w->formula_editor->hasFocus());
        check_script();
    }

    void formula_window_is_shown_by_its_object()
    {
        formula_spectrum s("shown");
        s.formula = "EXP(-X/1000)";
        bool visible_when_made = true;
        // A factory registered for the formula window kind replaces the real one, to see that
        // windows are made hidden and the object shows them.
        objects::register_window_factory(QString::fromLatin1(spectra::nv_y_field::formula_window_kind),
                                         [&](objects::nv_generic_vekta_object&) -> objects::object_window* {
                                             auto* w = new Tv_y_field;
                                             visible_when_made = w->isVisible();
                                             return w;
                                         });
        s.show_window();
        // Registering again brings back the real factories for the tests that follow.
        spectra::register_spectra_windows();
        QVERIFY(!visible_when_made);
        auto* w = dynamic_cast<Tv_y_field*>(s.window());
        QVERIFY(w->isVisible());
        // Showing the window puts the object's formula into the editor.
        QCOMPARE(w->formula_editor->text(), QString("EXP(-X/1000)"));
        check_script();
    }

    // The tool button edits the plot parameters in both spectrum windows.
    void plot_parameter_button_edits_the_plot_parameters()
    {
        formula_spectrum formula("formula");
        measured_spectrum measured("measured");
        for (spectra::nv_generic_y_field* s : {static_cast<spectra::nv_generic_y_field*>(&formula),
                                               static_cast<spectra::nv_generic_y_field*>(&measured)}) {
            s->show_window();
            bool asked = false;
            script->expect_dialog(
                [&](ui::modal_dialog_model&) {
                    asked = true;
                    return false;
                },
                QString::fromLatin1(graphics::plot_parameter_dialog_model::dialog_kind));
            dynamic_cast<Tv_generic_y_field*>(s->window())->graph_para_button->click();
            QVERIFY2(asked, qPrintable(s->object_name));
            check_script();
        }
    }

    // Once painted, the image matches the label's size; the label fills Panel3, the central
    // widget, and more than 500 non-white pixels show that a plot was drawn.
    void plot_fills_the_window_and_follows_its_size()
    {
        formula_spectrum s("plot");
        fill_peak(s);
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_field*>(s.window());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->Image1->image().size(), w->Image1->size());
        QCOMPARE(w->Image1->geometry(), w->Panel3->rect());
        QCOMPARE(w->centralWidget(), w->Panel3);
        QVERIFY(non_white_pixels(w->Image1->image()) > 500);
        // The image follows the new size, and the object stores the window's size as its own.
        w->resize(400, 300);
        QTRY_COMPARE(w->Image1->image().size(), w->Image1->size());
        QCOMPARE(w->Image1->width(), 400);
        QCOMPARE(s.width, 400);  // the object follows the window
        QCOMPARE(s.height, 300);
        check_script();
    }

    // A plain click changes nothing; Ctrl with the left button halves the x width around the
    // point, and Ctrl with the right button doubles it back.
    void ctrl_click_zooms_and_right_click_dezooms()
    {
        formula_spectrum s("mouse");
        fill_peak(s);
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_field*>(s.window());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->Image1->image().size(), w->Image1->size());
        const QPoint centre = w->Image1->rect().center();
        const float width = s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum;
        QTest::mouseClick(w->Image1, Qt::LeftButton, {}, centre);  // without Ctrl: nothing
        QCOMPARE(s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum, width);
        QTest::mouseClick(w->Image1, Qt::LeftButton, Qt::ControlModifier, centre);
        QCOMPARE(s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum, width / 2);
        QTest::mouseClick(w->Image1, Qt::RightButton, Qt::ControlModifier, centre);
        QCOMPARE(s.plot_parameters.x_axis.maximum - s.plot_parameters.x_axis.minimum, width);
        check_script();
    }

    void graph_to_metafile_and_clipboard()
    {
        formula_spectrum s("metafile");
        fill_peak(s);
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_field*>(s.window());
        const QString file = temp("plot.emf");
        // The answered name has no extension; the file is written as plot.emf.
        script->expect_save(temp("plot"));  // the extension is the file type's
        w->tosimplemetafile1->trigger();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray emf = f.readAll();
        QVERIFY(emf.size() > 108);
        QCOMPARE(u32_at(emf, 0), 1u);              // header record
        QCOMPARE(u32_at(emf, 40), 0x464D4520u);    // " EMF"
        QCOMPARE(i32_at(emf, 8), 0);               // bounds: the whole 10000 x 6000
        QCOMPARE(i32_at(emf, 12), 0);
        QCOMPARE(i32_at(emf, 16), 9999);
        QCOMPARE(i32_at(emf, 20), 5999);
        QCOMPARE(u32_at(emf, 72), 10000u);
        QCOMPARE(u32_at(emf, 76), 6000u);
        // The header's byte-count field must equal the file's size, so the header describes the
        // whole file.
        QCOMPARE(u32_at(emf, 48), std::uint32_t(emf.size()));
        const QString svg = emf_to_svg(emf);
        QVERIFY(!svg.isEmpty());
        // The converted picture has text elements, so the axis labels are written as text.
        QVERIFY(svg.contains("<text"));
        QCOMPARE(script->file_dialogs[0].filter, QString("Metafile|*.emf"));

        // A folder that cannot take the file: said, not silently dropped.
        script->expect_save(temp("missing/folder/plot.emf"));
        w->tosimplemetafile1->trigger();
        QCOMPARE(script->messages, QStringList{"Error - file not created!"});

        clipboard_platform clipboard;
        // install returns the services it replaces, which go back right after the copy.
        platform::platform_services* before = platform::install(&clipboard);
        w->toclipboard1->trigger();
        platform::install(before);
        // The graph goes to the clipboard as EMF, as SVG and as an image.
        QVERIFY(clipboard.formats.contains("image/emf"));
        QVERIFY(clipboard.formats.contains("image/svg+xml"));
        QVERIFY(!clipboard.image.isNull());
        check_script();
    }

    void graphics_menu_scales_and_edits()
    {
        measured_spectrum s("graphics");
        fill_peak(s);
        // Axes far from the data, so that automatic scaling visibly moves them to cover 1000 to
        // 5000.
        s.plot_parameters.x_axis.minimum = 0;
        s.plot_parameters.x_axis.maximum = 1;
        s.show_window();
        auto* w = dynamic_cast<Tv_generic_y_field*>(s.window());
        w->Automaticscaling1->trigger();
        QVERIFY(s.plot_parameters.x_axis.minimum < 1000 && s.plot_parameters.x_axis.maximum > 5000);
        bool asked = false;
        // Without a kind, any dialog kind takes this answer.
        script->expect_dialog([&](ui::modal_dialog_model&) {
            asked = true;
            return false;
        });
        w->Editgraphicsparameters1->trigger();
        QVERIFY(asked);
        // A restores (R) and scales (A) through the window's keys too.
        s.plot_parameters.x_axis.maximum = 99;
        // R restores the saved plot parameters, undoing the changed maximum.
        QTest::keyClick(w, Qt::Key_R);
        QCOMPARE(s.plot_parameters.x_axis.maximum, s.saved_plot_parameters.x_axis.maximum);
        check_script();
    }

    void owned_by_the_owners_window()
    {
        objects::ui::Tgeneric_vekta_object owner_window;
        measured_spectrum s("owned");
        // The measured spectrum's window gets the owner window as parent but stays a top-level
        // window.
        s.owner = objects::object_owner(static_cast<objects::full_object_window*>(&owner_window));
        s.show_window();
        auto* w = dynamic_cast<QWidget*>(s.window());
        QCOMPARE(w->parentWidget(), static_cast<QWidget*>(&owner_window));
        QVERIFY(w->isWindow());
        formula_spectrum f("formula, no owner");
        f.owner = s.owner;
        f.show_window();
        // The formula window, with the same owner, gets no parent.
        QCOMPARE(dynamic_cast<QWidget*>(f.window())->parentWidget(), nullptr);
        // The owned window is closed while its owner still exists.
        s.close_window();
        check_script();
    }

    void captions_are_translated_when_shown()
    {
        // Each row holds a key and its texts per language column; column 2 picks the third entry.
        basics::create_language_table();
        basics::sprachen()->add_row({"Range", "Range", "Bereich"});
        basics::sprachen()->add_row({"to simple metafile", "to simple metafile", "als Metadatei"});
        basics::settings().language_column = 2;
        formula_spectrum s("translated");
        s.show_window();
        auto* w = dynamic_cast<Tv_y_field*>(s.window());
        QCOMPARE(w->Range1->text(), QString("Bereich"));
        QCOMPARE(w->tosimplemetafile1->text(), QString("als Metadatei"));
        // Without an entry the key itself is the caption.
        QCOMPARE(w->Editgraphicsparameters1->text(), QString("Edit plot parameters"));
        QCOMPARE(w->Automaticscaling1->text(), QString("Automatic scaling"));
        QCOMPARE(w->toclipboard2->text(), QString("to clipboard"));
        QCOMPARE(w->File1->title(), QString("File"));  // the light window's first
        // Column 1 and a freed table restore untranslated captions for later tests.
        basics::settings().language_column = 1;
        basics::free_language_table();
        check_script();
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(spectrum_windows_test)
#include "spectrum_windows_test.moc"
