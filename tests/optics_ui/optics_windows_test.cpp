// The windows of complex fields and dielectric functions, driven like a user would:
// offscreen, scripted dialogs, objects that record what their window asks of them.
// With TRACTO_SCREENSHOT_DIR set, the dielectric function window in its four views and
// a property dialog are kept there as pictures.
#include "fake_workbook.h"
#include "basics/language.h"
#include "basics/number_text.h"
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "objects/screen.h"
#include "objects/ui/object_windows.h"
#include "objects/workbook_cells.h"
#include "optics/nv_dielectric_function.h"
#include "optics/ui/optics_windows.h"
#include "optics/ui/tv_dielectric_function.h"
#include "optics/ui/tv_generic_complex_field.h"
#include "platform/platform.h"
#include "platform/ui/qt_ui_services.h"
#include "platform/ui_services.h"
#include "spectra/range_dialog_model.h"
#include "spectra/ui/spectrum_windows.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

using optics::nv_dielectric_function;
using optics::nv_generic_complex_field;
using optics::Tv_dielectric_function;
using optics::Tv_generic_complex_field;
using spectra::import_result;

namespace {

// A complex field or dielectric function whose file exchanges are recorded instead of
// touching files, so the window's flows show in `calls`.
template <class Base>
class recording : public Base {
public:
    // The name goes unchanged to the base constructor, which the tests later read back as the
    // object name and window title.
    explicit recording(const QString& name) : Base(name) {}

    // Each import or export appends one entry, "method path" plus the header-line count for data
    // tables, in the order the window makes the calls, so a test can compare the whole list at
    // once.
    QStringList calls;
    // Counts redraw requests, so a test can see that the window redrew after an import even when
    // the name question was cancelled.
    int plots = 0;

    import_result import_standard_file(const QString& f) override { return took("import_standard_file " + f); }
    // The unnamed int is ignored. Only the header-line count is recorded, which lets the
    // filter-index rows expect 0.
    import_result import_data_table(const QString& f, int, int header_lines) override
    {
        return took(QStringLiteral("import_data_table %1 %2").arg(f).arg(header_lines));
    }
    import_result import_customer_format_1(const QString& f) override { return took("import_customer_format_1 " + f); }
    // The exports write nothing. They report success, so the window carries on as it would after a
    // real write.
    bool export_standard_file(const QString& f) override { return wrote("export_standard_file " + f); }
    bool export_table(const QString& f) override { return wrote("export_table " + f); }
    bool export_nanocalc_file(const QString& f) override { return wrote("export_nanocalc_file " + f); }
    bool export_ddscat_file(const QString& f) override { return wrote("export_ddscat_file " + f); }
    // Counting comes first, then the base still draws, so the window's picture stays real while
    // the calls are counted.
    void update_plot() override
    {
        ++plots;
        Base::update_plot();
    }

protected:
    // Every recorded import reports ok and leaves a changed grid and values behind. The window's
    // later steps, the unit question, the name question and the redraw, therefore run on data that
    // really differs from what was there before.
    import_result took(const QString& call)
    {
        calls << call;
        // What a reader does: a new grid and values.
        this->set_grid(3, 1, 400.0f, 800.0f);
        this->real_part = {1, 2, 3};
        this->imaginary_part = {0, 1, 0};
        return import_result::ok;
    }
    // Records the export and always returns true.
    bool wrote(const QString& call)
    {
        calls << call;
        return true;
    }
};

// Adds the importers that only a dielectric function offers, so that filter indices 3 to 8 of the
// dielectric window also land in `calls` instead of in real readers.
class recording_dielectric : public recording<nv_dielectric_function> {
public:
    using recording::recording;
    import_result import_sopra_file(const QString& f) override { return took("import_sopra_file " + f); }
    import_result import_nk_standard_file(const QString& f) override { return took("import_nk_standard_file " + f); }
    import_result import_nk_data_table(const QString& f, int h) override
    {
        return took(QStringLiteral("import_nk_data_table %1 %2").arg(f).arg(h));
    }
    import_result import_customer_format_2(const QString& f) override { return took("import_customer_format_2 " + f); }
    // The unnamed int is dropped, so the expected text for index 8 has no count.
    import_result import_nanocalc_file(const QString& f, int) override { return took("import_nanocalc_file " + f); }
};

// Takes the platform's place during a clipboard copy. It keeps only the MIME names whose bytes are
// non-empty, so a test sees which formats the window actually filled. The image is ignored.
struct clipboard_platform : platform::platform_services {
    QStringList formats;
    // A format offered with empty bytes is left out of `formats` on purpose.
    void set_clipboard_formats(const QList<QPair<QString, QByteArray>>& f, const QImage&) override
    {
        for (const auto& [mime, bytes] : f)
            if (!bytes.isEmpty())
                formats << mime;
    }
};

// Only visible actions are listed, so a hidden menu such as Range drops out of the list.
// Separators become "-" and texts keep their & marks, as the expected lists show.
QStringList menu_texts(const QList<QAction*>& actions)
{
    QStringList t;
    for (const QAction* a : actions)
        if (a->isVisible())
            t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

// eps over 1 .. 5 eV: a Lorentz-like resonance near 3 eV, so that the four views differ.
void fill_resonance(nv_dielectric_function& d)
{
    // With 200 points, the curves are smooth enough for the four views to look different in the
    // pictures.
    const int n = 200;
    d.set_grid(n, 2, 1.0f, 5.0f);
    for (int i = 0; i < n; ++i) {
        // Energies are spread evenly from 1 to 5: i = 0 gives 1.0 and i = 199 gives 1.0 +
        // 4*199/199 = 5.0.
        const double e = 1.0 + 4.0 * i / (n - 1);
        const double d2 = 9.0 - e * e;
        const double g = 0.6 * e;
        const double den = d2 * d2 + g * g;
        // Worked numbers: at e = 1, d2 = 8, g = 0.6 and den = 64.36, so eps1 ≈ 2 + 96/64.36 ≈ 3.49
        // and eps2 ≈ 7.2/64.36 ≈ 0.11. At e = 3, d2 = 0, so eps1 = 2 and eps2 = 12*1.8/3.24 ≈
        // 6.67, the peak.
        d.real_part[std::size_t(i)] = float(2.0 + 12.0 * d2 / den);
        d.imaginary_part[std::size_t(i)] = float(12.0 * g / den);
    }
    // Scaling runs after the values are in, so the axes fit the resonance instead of the empty
    // grid.
    d.auto_scale_graphics();
}

void keep_screenshot(QWidget* w, const QString& name)
{
    // When the variable is unset or empty, nothing is written. A failed save is not checked.
    const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Delivers only the pending deferred-delete events, so objects scheduled with deleteLater are
// destroyed before a test looks at a QPointer.
void flush_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One row per property menu entry: the entry's object name, the member it edits, the prompt, the
// decimals used to show the value, the refusal prefix, the text typed, and the value expected in
// the member. For example, "2.5" for specific heat is stored as 2500.
struct property_case {
    const char* item;
    float nv_dielectric_function::*member;
    const char* prompt;
    int decimals;
    const char* prefix;
    const char* typed;
    float stored;
};

}  // namespace

class optics_windows_test : public QObject {
    Q_OBJECT

private:
    // Installed for the whole run in initTestCase. It is deleted only after the previous services
    // are back, so no deleted object stays installed.
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;
    // Holds every file the tests write. The folder goes away with the test object.
    QTemporaryDir dir;

    // A test passes this check only if no dialog came that the script did not expect and every
    // queued answer was taken.
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // Queues one answer for the range dialog. The answer is `accept` only when the dialog's mode
    // equals `mode`, and false otherwise. A non-empty unit is written into the unit editor first,
    // as typed. The reference dynamic_cast throws if a different model arrives under this kind.
    void expect_range(int mode, bool accept, const QString& unit = {})
    {
        script->expect_dialog(
            [=](ui::modal_dialog_model& m) {
                auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
                if (r.mode != mode)
                    return false;
                if (!unit.isEmpty())
                    r.Unit_editor = unit;
                return accept;
            },
            QString::fromLatin1(spectra::range_dialog_model::dialog_kind));
    }
    QString temp(const QString& name) const { return dir.filePath(name); }
    // Null when the object's window is not a dielectric function window.
    static Tv_dielectric_function* window_of(nv_dielectric_function& d)
    {
        return dynamic_cast<Tv_dielectric_function*>(d.window());
    }
    // The order is view 0 to 3, so `expected[view]` in the view test marks the matching entry.
    static QList<bool> checks(Tv_dielectric_function* w)
    {
        return {w->Dielectricfunction1->isChecked(), w->Refractiveindex1->isChecked(),
                w->Absorptioncoefficient1->isChecked(), w->Energylossfunction1->isChecked()};
    }

private slots:
    // Folders are isolated and the script is installed before anything can open a dialog. The
    // window factories are registered before any show_window, which needs them to build the right
    // class.
    void initTestCase()
    {
        test_support::isolate_user_folders();
        QVERIFY(dir.isValid());
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        objects::set_screen_size(QSize(1280, 1024));
        objects::ui::register_object_windows();
        spectra::register_spectra_windows();
        optics::register_optics_windows();
    }
    void cleanupTestCase()
    {
        // The earlier services go back before the script is deleted.
        ui::install(previous);
        delete script;
    }
    // Answers, messages and logs left over from a failed test would otherwise be taken by the next
    // one, and check_script would report a fault there.
    void init()
    {
        script->messages.clear();
        script->file_dialogs.clear();
        script->log.clear();
        script->unexpected.clear();
        script->steps.clear();
        graphics::reset_drawing_target();
    }

    // The class names come from the meta-object. The extra casts check that the windows also serve
    // the shared dielectric and field interfaces. The title is the object name.
    void each_class_gets_its_window()
    {
        nv_generic_complex_field field("complex");
        nv_dielectric_function d("dielectric");
        field.show_window();
        d.show_window();
        QCOMPARE(dynamic_cast<QWidget*>(field.window())->metaObject()->className(),
                 "optics::Tv_generic_complex_field");
        QCOMPARE(dynamic_cast<QWidget*>(d.window())->metaObject()->className(), "optics::Tv_dielectric_function");
        QVERIFY(dynamic_cast<optics::dielectric_window*>(d.window()));
        QVERIFY(dynamic_cast<spectra::field_window*>(field.window()));
        QCOMPARE(dynamic_cast<QWidget*>(d.window())->windowTitle(), QString("dielectric"));
        check_script();
    }

    void menus_and_dialogs_as_designed()
    {
        nv_generic_complex_field field("complex");
        field.show_window();
        auto* c = dynamic_cast<Tv_generic_complex_field*>(field.window());
        QCOMPARE(menu_texts(c->menuBar()->actions()),
                 (QStringList{"&File", "Range", "Import", "Export", "Graphics", "Workbook", "&Update", "&?"}));
        QCOMPARE(menu_texts(c->Graphics1->actions()),
                 (QStringList{"to EMF metafile", "-", "to clipboard", "-", "Real part plot parameters",
                              "Imaginary part plot parameters", "-", "Automatic scaling"}));
        QCOMPARE(menu_texts(c->Workbook1->actions()),
                 (QStringList{"Import x, real part, imaginary part", "Export x, real part, imaginary part", "-",
                              "Open workbook"}));
        // Filters use "label|pattern" pairs. The filter's position in this list is the filter
        // index used by the import and export dispatch tests below.
        QCOMPARE(c->importdialog.filter, QString("Standard format|*.std|Data table (x, real, imag)|*.txt"));
        QCOMPARE(c->importdialog.file_name, QString("*.std"));
        QCOMPARE(c->exportdialog.filter, QString("Standard format|*.std|Table: x, real part, imaginary part|*.xy|"
                                                 "NanoCalc format|*.txt|DDSCAT format|*.tab"));
        // The second export entry, the table, is preset, and it matches the "xy" extension and
        // file name.
        QCOMPARE(c->exportdialog.filter_index, 2);
        QCOMPARE(c->exportdialog.default_extension, QString("xy"));
        QCOMPARE(c->exportdialog.file_name, QString("*.xy"));

        nv_dielectric_function d("dielectric");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // The Range menu is there but hidden.
        QVERIFY(w->Range1 && !w->Range1->isVisible());
        QCOMPARE(menu_texts(w->menuBar()->actions()),
                 (QStringList{"&File", "Import", "Export", "Graphics", "Property", "Workbook", "&Update", "&?"}));
        QCOMPARE(menu_texts(w->views1->actions()),
                 (QStringList{"Dielectric function", "Refractive index", "Absorption coefficient",
                              "Energy loss function", "-", "Thermal conductivity", "Density", "Dynamic viscosity",
                              "Specific heat", "Electrical conductivity", "-", "Deposition rate", "Etching rate"}));
        QCOMPARE(menu_texts(w->Workbook1->actions()),
                 (QStringList{"Export x, e1, e2, n, k, alpha, energy loss", "Import x, n, k", "Export x, n, k", "-",
                              "Import x, real part, imaginary part", "Export x, real part, imaginary part", "-",
                              "Open workbook"}));
        // Each entry must exist under its designed object name, because other tests look these up
        // by name.
        for (const char* name :
             {"Import1", "Export1", "Realpartplotparameters1", "Imaginarypartplotparameters1", "Automaticscaling1",
              "Importxrealpartimaginarypart1", "Exportxrealpartimaginarypart1", "Openworkbook1", "views1",
              "Dielectricfunction1", "Refractiveindex1", "Absorptioncoefficient1", "Energylossfunction1",
              "hermalconductivity1", "Density1", "Dynamicviscosity1", "Heatcapacity1", "Electricalconductivity1",
              "Depositionrate1", "Etchingrate1", "Exportxe1e2nkalphaenergyloss1", "Importxnk1", "Exportxnk1"})
            QVERIFY2(w->findChild<QObject*>(name), name);
        QCOMPARE(w->importdialog.filter,
                 QString("Standard format|*.std|Data table (x, real, imag)|*.txt|SOPRA format|*.nk|"
                         "n and k from standard file|*.std|n and k from data table (x, n, k)|*.txt|"
                         "Customer format 1|*.DATA|Customer format 2|*.nk|NanoCalc format|*.*|"
                         "SOPRA MAT format|*.mat|refractiveindex.info YAML|*.yml;*.yaml"));
        QCOMPARE(w->OpenDialog.filter,
                 QString("Imported dielectric function|*.df|Imp. diel. func. VEKTA_94|*.idf|All files|*.*"));
        QCOMPARE(w->OpenDialog.default_extension, QString("df"));
        QCOMPARE(w->OpenDialog.file_name, QString("*.df"));
        // A new dielectric function starts in view 0, the dielectric function.
        QCOMPARE(checks(w), (QList<bool>{true, false, false, false}));
        check_script();
    }

    void view_check_marks_move_and_the_view_is_drawn()
    {
        nv_dielectric_function d("views");
        fill_resonance(d);
        d.left = 30;
        d.top = 30;
        d.width = 720;
        d.height = 520;
        // The window takes position and size from these fields, so every screenshot has the same
        // size.
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // Until the window is exposed, the image widget has no final size to compare against.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const struct {
            QAction* item;
            int view;
            const char* name;
            const char* axis;
        } views[] = {
            {w->Energylossfunction1, 3, "df_view_energy_loss", "Energy loss function"},
            {w->Refractiveindex1, 1, "df_view_refractive_index", "Refractive index"},
            {w->Absorptioncoefficient1, 2, "df_view_absorption", "Absorption coefficient [1/cm]"},
            {w->Dielectricfunction1, 0, "df_view_dielectric_function", "Dielectric function"},
        };
        // The order starts away from view 0, the default, so every trigger really changes the view
        // and moves the check mark.
        for (const auto& v : views) {
            // Taken before the switch, so the absorption row can show that the y scale followed
            // the new view.
            const float y_max_before = d.real_plot.y_axis.maximum;
            v.item->trigger();
            QCOMPARE(d.view, v.view);
            QList<bool> expected{false, false, false, false};
            expected[v.view] = true;
            QCOMPARE(checks(w), expected);
            // The redraw may wait for a resize, so the image size is polled until it matches the
            // widget.
            QTRY_COMPARE(w->Image1->image().size(), w->Image1->size());
            QCoreApplication::processEvents();
            QCOMPARE(d.real_plot.y_axis.axis_text, QString(v.axis));
            if (v.view == 2)  // alpha is some 10^5 1/cm: the scale followed the view
                QVERIFY(d.real_plot.y_axis.maximum > 1000 && y_max_before < 1000);
            keep_screenshot(w, QLatin1String(v.name));
        }
        // One curve in the energy-loss view: the imaginary plot is not drawn there, so its
        // pen's colour never reaches the picture.
        w->Energylossfunction1->trigger();
        // The scale is rebuilt only when the image matches the widget again, before the explicit
        // redraw below.
        QTRY_COMPARE(w->Image1->image().size(), w->Image1->size());
        d.update_plot();
        QCOMPARE(d.imaginary_plot.pen_data, std::int16_t(2));
        const QImage loss = w->Image1->image();
        w->Dielectricfunction1->trigger();
        d.update_plot();
        const QImage both = w->Image1->image();
        // Alpha is masked off with 0xFFFFFF, so only RGB values are counted. The two-curve picture
        // must have more distinct colours than the one-curve picture.
        const auto colours = [](const QImage& img) {
            QSet<QRgb> c;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    c.insert(img.pixel(x, y) & 0xFFFFFF);
            return c;
        };
        QVERIFY(colours(both).size() > colours(loss).size());
        check_script();
    }

    void loading_a_file_marks_its_view()
    {
        const QString file = temp("views.df");
        {
            nv_dielectric_function saved("saved");
            fill_resonance(saved);
            // Stored as view 2, absorption, so that loading has to move the check mark away from
            // the default.
            saved.view = 2;
            saved.config_file_name = file;
            QVERIFY(saved.save_configuration());
        }
        nv_dielectric_function d("loaded");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // Answers the open dialog with the file and filter index 1.
        script->expect_open(file, 1);
        w->Open1->trigger();
        // The recorded dialog must have been shown with the window's own open filter.
        QCOMPARE(script->file_dialogs[0].filter, w->OpenDialog.filter);
        QCOMPARE(d.view, 2);
        QCOMPARE(d.number_of_points, 200);
        QCOMPARE(checks(w), (QList<bool>{false, false, true, false}));
        check_script();
    }

    void save_as_writes_a_df_file()
    {
        nv_dielectric_function d("saved");
        fill_resonance(d);
        d.density = 19300;
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // The answer has no extension. Loading "gold.df" below only succeeds if the window
        // appended it.
        script->expect_save(temp("gold"));
        w->SaveAs1->trigger();
        // The save dialog uses a shorter filter than the open dialog.
        QCOMPARE(script->file_dialogs[0].filter, QString("Imported dielectric function|*.df|All files|*.*"));
        nv_dielectric_function back("back");
        back.config_file_name = temp("gold.df");
        QVERIFY(back.load_configuration());
        QCOMPARE(back.density, 19300.0f);
        QCOMPARE(back.number_of_points, 200);
        QCOMPARE(back.real_part, d.real_part);
        check_script();
    }

    // One row per import filter index and the importer it must reach. "%1" stands for the chosen
    // path, and the data-table importers get 0 header lines.
    void import_by_filter_index_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("call");
        QTest::newRow("1") << 1 << "import_standard_file %1";
        QTest::newRow("2") << 2 << "import_data_table %1 0";
        QTest::newRow("3") << 3 << "import_sopra_file %1";
        QTest::newRow("4") << 4 << "import_nk_standard_file %1";
        QTest::newRow("5") << 5 << "import_nk_data_table %1 0";
        QTest::newRow("6") << 6 << "import_customer_format_1 %1";
        QTest::newRow("7") << 7 << "import_customer_format_2 %1";
        QTest::newRow("8") << 8 << "import_nanocalc_file %1";
    }
    void import_by_filter_index()
    {
        QFETCH(int, index);
        QFETCH(QString, call);
        recording_dielectric d("before");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        const QString file = temp("material.dat");
        // The answers are queued in the order the window asks: file, then range dialog with mode 1
        // and unit "nm", then the material name.
        script->expect_open(file, index);
        expect_range(1, true, "nm");
        script->expect_input(QString("Gold"));
        w->Import1->trigger();
        QCOMPARE(d.calls, QStringList{call.arg(file)});
        // Typing "nm" into the unit editor leaves spectral_unit at 1.
        QCOMPARE(d.spectral_unit, std::uint8_t(1));
        QCOMPARE(d.comment, "Data imported from " + file);
        // The name question offers the full path as its preset, shown in brackets in the log.
        QCOMPARE(script->log.filter("input:"),
                 QStringList{"input: New material: Type in the name of this material:  [" + file + "]"});
        QCOMPARE(d.object_name, QString("Gold"));
        QCOMPARE(d.real_plot.title, QString("Gold"));
        QCOMPARE(w->windowTitle(), QString("Gold"));
        // The chosen filter is kept for the next import.
        QCOMPARE(w->importdialog.filter_index, index);
        check_script();
    }

    // The n/k files tracto-cli reads, after the designed entries: n 1.5 and k 0.5 at
    // 0.4 and 0.6 um give eps = n^2 - k^2 = 2 and 2nk = 1.5 on a micrometre grid.
    void sopra_mat_and_yaml_entries_import_n_and_k_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Each row gives the filter index, the file name written in the temp folder, and the bytes
        // written there before the import.
        QTest::newRow("SOPRA MAT") << 9 << "gold.MAT"
                                   << QByteArray("VERSION*1*\nFORMAT*1*\nPOINTS*2*\nDATA1*1*4.0e2*1.5*0.5*\n"
                                                 "DATA1*2*6.0e2*1.5*0.5*\nEOF*\n");
        QTest::newRow("refractiveindex.info") << 10 << "gold.yml"
                                              << QByteArray("DATA:\n  - type: tabulated nk\n    data: |\n"
                                                            "        0.4 1.5 0.5\n        0.6 1.5 0.5\n");
    }
    // No recording object here: the real readers parse the written files.
    void sopra_mat_and_yaml_entries_import_n_and_k()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        nv_dielectric_function d("before");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        const QString file = temp(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        script->expect_open(file, index);
        // No unit is typed, so the micrometre unit from the reader stays.
        expect_range(1, true);
        script->expect_input(QString("Gold"));
        w->Import1->trigger();
        QCOMPARE(int(d.spectral_unit), 3);  // micron
        QCOMPARE(d.x_min, 0.4f);
        QCOMPARE(d.x_max, 0.6f);
        QVERIFY(d.number_of_points >= 2);
        // n and k are the same at both ends, so every point, including any added between the ends,
        // must give the same eps.
        for (int i = 0; i < d.number_of_points; ++i) {
            QCOMPARE(d.real_part[std::size_t(i)], 2.0f);
            QCOMPARE(d.imaginary_part[std::size_t(i)], 1.5f);
        }
        QCOMPARE(d.comment, "Data imported from " + file);
        QCOMPARE(d.object_name, QString("Gold"));
        // A good file shows no messages.
        QVERIFY(script->messages.isEmpty());
        check_script();
    }

    void cancelled_name_question_keeps_the_full_path()
    {
        recording_dielectric d("before");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // The path includes a subfolder, so the check below sees the full path kept and not only
        // the file name.
        const QString file = temp("sub/silver.nk");
        script->expect_open(file, 3);
        expect_range(1, false);  // a cancelled unit keeps the unit; the name is asked all the same
        script->expect_input(std::nullopt);
        const int plots = d.plots;
        w->Import1->trigger();
        // Cancelling the name question leaves the preset, the full path, as the object name and
        // title.
        QCOMPARE(d.object_name, file);
        QCOMPARE(w->windowTitle(), file);
        // The import still redraws even though both questions were cancelled.
        QVERIFY(d.plots > plots);
        check_script();
    }

    void cancelled_file_dialogs_ask_nothing()
    {
        recording_dielectric d("cancel");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // A copy of the values before, to prove that nothing was read.
        const auto grid = d.real_part;
        script->expect_open(std::nullopt);
        w->Import1->trigger();
        script->expect_save(std::nullopt);
        w->Export1->trigger();
        QVERIFY(d.calls.isEmpty());
        QCOMPARE(d.object_name, QString("cancel"));
        QCOMPARE(d.real_part, grid);
        // Only the two file dialogs were shown, which proves that no reader, range dialog or name
        // question followed the cancel.
        QCOMPARE(script->file_dialogs.size(), 2);
        // The export dialog was still shown with its preset table entry.
        QCOMPARE(script->file_dialogs[1].filter_index, 2);
        check_script();  // no range dialog, no name question

        recording<nv_generic_complex_field> f("cancel too");
        f.show_window();
        auto* c = dynamic_cast<Tv_generic_complex_field*>(f.window());
        script->expect_open(std::nullopt);
        c->Import1->trigger();
        script->expect_save(std::nullopt);
        c->Export1->trigger();
        QVERIFY(f.calls.isEmpty());
        check_script();
    }

    void complex_field_imports_and_exports_by_index()
    {
        recording<nv_generic_complex_field> f("complex");
        f.show_window();
        auto* c = dynamic_cast<Tv_generic_complex_field*>(f.window());
        // The standard format has no unit: it is confirmed; the table is taken as read.
        script->expect_open(temp("a.std"), 1);
        expect_range(1, true, "eV");
        c->Import1->trigger();
        // Typing "eV" leaves spectral_unit at 2.
        QCOMPARE(f.spectral_unit, std::uint8_t(2));
        script->expect_open(temp("b.txt"), 2);
        c->Import1->trigger();
        const char* exports[] = {"export_standard_file", "export_table", "export_nanocalc_file", "export_ddscat_file"};
        const char* extensions[] = {"std", "xy", "txt", "tab"};
        // Four save answers are queued ahead with filter indices 1 to 4. Each Export1 trigger
        // below takes the next one, so each export function is reached once, in order.
        for (int i = 0; i < 4; ++i)
            script->expect_save(temp(QString("out.%1").arg(extensions[i])), i + 1);
        for (int i = 0; i < 4; ++i)
            c->Export1->trigger();
        QStringList expected{"import_standard_file " + temp("a.std"), "import_data_table " + temp("b.txt") + " 0"};
        for (int i = 0; i < 4; ++i)
            expected << QString("%1 %2").arg(exports[i], temp(QString("out.%1").arg(extensions[i])));
        QCOMPARE(f.calls, expected);
        check_script();
    }

    void property_dialogs_data()
    {
        QTest::addColumn<int>("row");
        // Seven rows, one per entry of `cases`, by position.
        for (int i = 0; i < 7; ++i)
            QTest::newRow(QByteArray::number(i).constData()) << i;
    }
    void property_dialogs()
    {
        // The row number selects the case, so the order here must stay in step with the seven rows
        // of the data function.
        static const property_case cases[] = {
            {"hermalconductivity1", &nv_dielectric_function::thermal_conductivity, "Thermal conductivity [W/(m*K)]",
             6, "Illegal thermal conductivity value: ", "150", 150.0f},
            {"Density1", &nv_dielectric_function::density, "Density [kg/m^3]", 3, "Illegal density value: ", "19300",
             19300.0f},
            {"Dynamicviscosity1", &nv_dielectric_function::dynamic_viscosity, "Dynamic viscosity [10^-5 kg/(m*s)]", 3,
             "Illegal dynamic viscosity value: ", "3", 3e-5f},
            {"Heatcapacity1", &nv_dielectric_function::specific_heat, "Specific heat [10^3 J/(kg*K)]", 3,
             "Illegal specific heat value: ", "2.5", 2500.0f},
            {"Electricalconductivity1", &nv_dielectric_function::electrical_conductivity,
             "Electrical conductivity [1/Ohm cm]", 6, "Invalid electrical conductivity value: ", "4.5e5", 4.5e5f},
            {"Depositionrate1", &nv_dielectric_function::deposition_rate, "Deposition rate [nm/s]", 5,
             "Illegal deposition rate value: ", "0.25", 0.25f},
            {"Etchingrate1", &nv_dielectric_function::etch_rate, "Etch rate [nm/s]", 5, "Illegal etch rate value: ",
             "1e-3", 1e-3f},
        };
        QFETCH(int, row);
        const property_case& p = cases[row];
        nv_dielectric_function d("Gold");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        auto* item = w->findChild<QAction*>(p.item);
        QVERIFY(item);
        // The zero as the dialog shows it: 12 characters wide. For example, with 3 decimals it is
        // "       0.000".
        const QString zero = basics::format_real(12, p.decimals, 0.0f);
        // Cancel at the default 0: the zero is refused like a typed one.
        script->expect_input(std::nullopt);
        item->trigger();
        // The first log entry is the question: object name as title, the property prompt, and the
        // preset in brackets.
        QCOMPARE(script->log.first(), QString("input: Gold: %1 [%2]").arg(p.prompt, zero));
        QCOMPARE(script->messages,
                 QStringList{QString(p.prefix) + zero + "   Current setting is not changed. Try again!"});
        // The cancelled zero is refused, so the member stays 0.
        QCOMPARE(d.*p.member, 0.0f);
        // A positive number is stored in the property's own unit.
        script->expect_input(QString(p.typed));
        item->trigger();
        QCOMPARE(d.*p.member, p.stored);
        // Negative, zero and text are refused; the value stays.
        for (const char* bad : {"-1", "0", "abc"}) {
            script->messages.clear();
            script->expect_input(QString(bad));
            item->trigger();
            QCOMPARE(script->messages,
                     QStringList{QString(p.prefix) + bad + "   Current setting is not changed. Try again!"});
            QCOMPARE(d.*p.member, p.stored);
        }
        // It shows in the unit it was typed in.
        script->log.clear();
        script->expect_input(std::nullopt);
        item->trigger();
        int status = 0;
        // Takes the text after the last '[' and drops the closing ']'. The last '[' is needed
        // because prompts hold brackets too. For example, "... [10^3 J/(kg*K)] [       2.500]"
        // gives "2.500".
        const QString preset = script->log.first().section(QLatin1Char('['), -1).chopped(1).trimmed();
        // Compared as numbers, so a different width or decimal count does not matter. The status
        // flag is not checked.
        QCOMPARE(float(basics::text_to_real(preset, status)), float(basics::text_to_real(p.typed, status)));
        check_script();
    }

    void specific_heat_shows_as_typed()
    {
        nv_dielectric_function d("Gold");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // 2.5 typed in units of 10^3 J/(kg*K).
        script->expect_input(QString("2.5"));
        w->Heatcapacity1->trigger();
        QCOMPARE(d.specific_heat, 2500.0f);
        script->expect_input(std::nullopt);
        w->Heatcapacity1->trigger();
        // Shown again as 2.5 with 3 decimals and 12 characters wide, not as 2500.
        QCOMPARE(script->log.last(), QString("input: Gold: Specific heat [10^3 J/(kg*K)] [       2.500]"));
        QVERIFY(script->messages.isEmpty());
        check_script();
    }

    // The real input box, typed into.
    void property_dialog_on_screen()
    {
        nv_dielectric_function d("Gold");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // The real Qt dialogs replace the script only while `scope` lives, so later tests get the
        // script back.
        ui::qt_ui_services real;
        ui::scoped_services scope(&real);
        bool seen = false;
        QString title, label, preset;
        // Fires after 200 ms, while the modal input box runs its own event loop. If no input
        // dialog is active by then, `seen` stays false and the test fails.
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            label = box->labelText();
            preset = box->textValue();
            keep_screenshot(box, "df_property_dynamic_viscosity");
            // "1.8" in units of 10^-5 kg/(m*s) is stored as 1.8e-5.
            box->setTextValue("1.8");
            box->accept();
        });
        w->Dynamicviscosity1->trigger();
        QVERIFY(seen);
        QCOMPARE(title, QString("Gold"));
        QCOMPARE(label, QString("Dynamic viscosity [10^-5 kg/(m*s)]"));
        QCOMPARE(preset, QString("       0.000"));
        QCOMPARE(d.dynamic_viscosity, 1.8e-5f);
    }

    void workbook_entries_act_only_with_a_workbook()
    {
        nv_dielectric_function d("book");
        // Three points from 1000 to 3000 with constant eps 4 + 0i, so n = 2 and k = 0.
        d.set_grid(3, 0, 1000, 3000);
        d.real_part = {4, 4, 4};
        d.imaginary_part = {0, 0, 0};
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        const QList<QAction*> entries{w->Importxrealpartimaginarypart1, w->Exportxrealpartimaginarypart1,
                                      w->Openworkbook1, w->Exportxe1e2nkalphaenergyloss1, w->Importxnk1,
                                      w->Exportxnk1};
        // Without an installed workbook, every workbook entry starts disabled.
        for (QAction* a : entries)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        test_support::memory_workbook book;
        objects::workbook_cells* before = objects::install_workbook(&book);
        // Enabling is decided when the menu is about to show, so the signal is emitted by hand
        // instead of opening the menu.
        emit w->Workbook1->aboutToShow();
        for (QAction* a : entries)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        w->Openworkbook1->trigger();
        QCOMPARE(book.shown, 1);
        w->Exportxnk1->trigger();
        // The export writes the unit in the first cell and n = 2 below it.
        QCOMPARE(book.cell(1, 1), QString("1/cm"));
        QCOMPARE(book.cell(2, 2), QString("2"));
        // x, n, k back in: n = 2, k = 0 is eps 4; the unit is confirmed.
        book.row = 2;
        // Three cells set to 3 replace n = 2, and k stays 0, so eps becomes 3^2 - 0^2 = 9 at each
        // point.
        book.set(2, 2, "3");
        book.set(3, 2, "3");
        book.set(4, 2, "3");
        // Importing x, n, k asks for the unit, so a range answer in mode 1 is queued.
        expect_range(1, true);
        w->Importxnk1->trigger();
        QCOMPARE(d.real_part, (std::vector<float>{9, 9, 9}));
        w->Exportxe1e2nkalphaenergyloss1->trigger();
        // The full export puts alpha with its unit in the header row.
        QCOMPARE(book.cell(2, 8), QString("alpha [1/cm]"));
        objects::install_workbook(before);
        // After the earlier workbook is restored, the next menu opening disables the entries
        // again.
        emit w->Workbook1->aboutToShow();
        QVERIFY(!w->Importxnk1->isEnabled());
        check_script();
    }

    void graph_to_metafile_and_clipboard()
    {
        nv_dielectric_function d("graph");
        fill_resonance(d);
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        // The answer has no extension. The window writes "df.emf", and its size shows that a
        // picture was drawn.
        script->expect_save(temp("df"));
        w->tosimplemetafile1->trigger();
        QFile f(temp("df.emf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 1000);
        clipboard_platform clipboard;
        // The clipboard platform is installed only around the copy, and the earlier one is
        // restored at once.
        platform::platform_services* before = platform::install(&clipboard);
        w->toclipboard1->trigger();
        platform::install(before);
        QVERIFY(clipboard.formats.contains("image/emf"));
        check_script();
    }

    void captions_are_translated_when_shown()
    {
        basics::create_language_table();
        // Each row is a key and one text per language column. Column 2 picks the third text.
        basics::sprachen()->add_row({"Property", "Property", "Eigenschaft"});
        basics::sprachen()->add_row({"Energy loss function", "Energy loss function", "Verlustfunktion"});
        basics::sprachen()->add_row({"Real part plot parameters", "Real part plot parameters", "Realteil"});
        basics::sprachen()->add_row({"Import x, n, k", "Import x, n, k", "x, n, k einlesen"});
        basics::settings().language_column = 2;
        nv_dielectric_function d("translated");
        d.show_window();
        Tv_dielectric_function* w = window_of(d);
        QCOMPARE(w->views1->title(), QString("Eigenschaft"));
        QCOMPARE(w->Energylossfunction1->text(), QString("Verlustfunktion"));
        QCOMPARE(w->Realpartplotparameters1->text(), QString("Realteil"));
        QCOMPARE(w->Importxnk1->text(), QString("x, n, k einlesen"));
        QCOMPARE(w->Etchingrate1->text(), QString("Etching rate"));  // no entry: the key
        // The column and the table are restored so the English captions hold for later tests.
        basics::settings().language_column = 1;
        basics::free_language_table();
        check_script();
    }

    void window_goes_with_its_object()
    {
        auto d = std::make_unique<nv_dielectric_function>("gone");
        d->show_window();
        QPointer<QWidget> w = dynamic_cast<QWidget*>(d->window());
        // Destroying the object removes its window only through a deferred delete, so the pending
        // deletes are flushed before the QPointer is checked.
        d.reset();
        flush_deferred_deletes();
        QVERIFY(w.isNull());
    }
};

// Creates the application and runs every private slot. The data functions feed their rows to the
// slots of the same name.
QTEST_MAIN(optics_windows_test)
#include "optics_windows_test.moc"
