// Files named on Tracto's command line, each ending in the window it belongs to
// (offscreen, scripted dialogs).
#include "capture/ui/command_line_files.h"

#include "capture/ui/picture_view.h"
#include "capture/ui/tform1.h"
#include "graphics/plot_parameters.h"
#include "objects/configuration.h"
#include "objects/object_window.h"
#include "objects/ui/object_windows.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/nv_y_field.h"
#include "spectra/ui/spectrum_windows.h"
#include "spectra/ui/tv_generic_y_field.h"
#include "spectra/ui/tv_y_field.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using capture::ui::command_line_files;
using capture::ui::opened_as;
using capture::ui::TForm1;

// opened_as must be a registered metatype so it can be used as a data column for QTest::addColumn
// and QFETCH.
Q_DECLARE_METATYPE(capture::ui::opened_as)

namespace {

// Returns the path only when every byte was written, otherwise an empty string. classify's
// non-empty check turns a failed setup into a test failure.
QString write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

class command_line_files_test : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase, once the services that were
    // installed before it are back in place.
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;
    // Every file the tests write lives here and is removed together with the test object.
    QTemporaryDir dir;

    // Saves a named generic spectrum as a configuration file in the temporary folder. Returns an
    // empty string if saving fails.
    QString spectrum_config(const QString& name)
    {
        spectra::nv_generic_y_field s(QStringLiteral("saved spectrum"));
        s.set_grid(11, 1, 400.0f, 500.0f);
        const QString path = dir.filePath(name);
        return objects::save_configuration_file(s, path) ? path : QString();
    }
    // Same as spectrum_config, but with a formula spectrum, so classification can tell the two
    // apart even under the same ".v98" name.
    QString formula_config(const QString& name)
    {
        spectra::nv_y_field s(QStringLiteral("saved formula"));
        s.set_grid(11, 1, 400.0f, 500.0f);
        s.formula = QStringLiteral("Y(X,Y)=X/100");
        const QString path = dir.filePath(name);
        return objects::save_configuration_file(s, path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Windows are registered only after the scripted services are installed. Dialogs and
        // messages from them go to the script.
        test_support::isolate_user_folders();
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        objects::ui::register_object_windows();
        spectra::register_spectra_windows();
    }
    void cleanupTestCase()
    {
        // The previous services are restored before script is deleted, so the installed pointer
        // never refers to a deleted object.
        ui::install(previous);
        delete script;
    }
    // Runs before each test function, so each message check sees only what that test produced.
    void init()
    {
        script->messages.clear();
        script->unexpected.clear();
        script->log.clear();
    }

    // Content decides before the extension; the extension where content says nothing.
    void classify_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<opened_as>("kind");
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString png = dir.filePath("graph.png");
        QVERIFY(img.save(png));
        // A PNG under a non-picture extension shows that content is checked first.
        const QString hidden_png = dir.filePath("graph.data");
        QVERIFY(img.save(hidden_png, "PNG"));
        QTest::newRow("picture") << png << opened_as::picture;
        QTest::newRow("picture by content") << hidden_png << opened_as::picture;
        QTest::newRow("xy table") << write_file(dir.filePath("a.xy"), "400 1\n450 2\n500 3\n") << opened_as::spectrum;
        QTest::newRow("jcamp by content")
            << write_file(dir.filePath("jcamp.txt"), "##TITLE=t\n##JCAMP-DX=4.24\n##END=\n") << opened_as::spectrum;
        QTest::newRow("opus by content")
            << write_file(dir.filePath("opus.bin"), QByteArray("\x0A\x0A\xFE\xFE", 4) + QByteArray(60, '\0'))
            << opened_as::spectrum;
        QTest::newRow("spectrum configuration") << spectrum_config("s.v98") << opened_as::spectrum_config;
        // The ".vko" extension does not matter: the saved content marks the file as a spectrum
        // configuration.
        QTest::newRow("spectrum configuration, any name") << spectrum_config("s.vko") << opened_as::spectrum_config;
        QTest::newRow("formula spectrum configuration") << formula_config("f.v98") << opened_as::formula_spectrum;
        // A zero-filled file of this length under ".2d": the content says nothing, so the
        // extension decides.
        QTest::newRow("plot parameters") << write_file(dir.filePath("p.2d"), QByteArray(2380, '\0'))
                                         << opened_as::plot_parameters;
        QTest::newRow("unknown") << write_file(dir.filePath("notes.odt"), "nothing") << opened_as::nothing;
        QTest::newRow("missing") << dir.filePath("missing.xy") << opened_as::nothing;
        // A missing file and a folder both classify as nothing rather than failing.
        QTest::newRow("a folder") << dir.path() << opened_as::nothing;
    }
    void classify()
    {
        QFETCH(QString, file);
        QFETCH(opened_as, kind);
        QVERIFY(!file.isEmpty());
        QCOMPARE(capture::ui::classify_file(file), kind);
    }

    void dielectric_function_configuration()
    {
        optics::nv_dielectric_function d(QStringLiteral("saved"));
        const QString path = dir.filePath("d.df");
        QVERIFY(objects::save_configuration_file(d, path));
        // Renamed, it is still known by its content.
        const QString renamed = dir.filePath("d.v98");
        // The copy under ".v98" shows the content outranks the extension.
        QVERIFY(QFile::copy(path, renamed));
        QCOMPARE(capture::ui::classify_file(path), opened_as::dielectric_function);
        QCOMPARE(capture::ui::classify_file(renamed), opened_as::dielectric_function);
        // Without its window registered the program says so and goes on.
        TForm1 form;
        command_line_files opened(form);
        // initTestCase registers only the object and spectrum windows, so which branch runs
        // depends on whether a dielectric window factory is registered elsewhere.
        if (!objects::has_window_factory(QString::fromLatin1(optics::nv_dielectric_function::dielectric_window_kind))) {
            QCOMPARE(opened.open(path), opened_as::nothing);
            QCOMPARE(script->messages.size(), 1);
            QVERIFY(script->messages[0].contains(path));
        } else {
            QCOMPARE(opened.open(path), opened_as::dielectric_function);
            QVERIFY(opened.opened_objects().at(0)->window());
        }
    }

    // Every kind ends in its window; unreadable files get a message and the rest open.
    void each_kind_in_its_window()
    {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString png = dir.filePath("window.png");
        QVERIFY(img.save(png));
        const QString xy = write_file(dir.filePath("b.xy"), "400 1\n450 2\n500 3\n");
        const QString plain = spectrum_config("plain.v98");
        const QString with_formula = formula_config("formula.v98");

        TForm1 form;
        form.show();
        command_line_files opened(form);
        // The missing file comes first, to show that the failure does not stop the files after it.
        opened.open_all({dir.filePath("missing.std"), png, xy, plain, with_formula});
        QCOMPARE(script->messages, QStringList{QStringLiteral("The file \"%1\" cannot be read.").arg(dir.filePath("missing.std"))});
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));

        // The picture goes into the form itself, not into opened_objects, so the form's image size
        // and title reflect it.
        QCOMPARE(form.Image1->size(), QSize(60, 40));
        QVERIFY(form.windowTitle().endsWith(png));

        const auto& objects = opened.opened_objects();
        // Three objects, in the order the files were listed: the xy table, the plain configuration
        // and the formula configuration.
        QCOMPARE(objects.size(), size_t(3));
        auto* imported = dynamic_cast<spectra::nv_generic_y_field*>(objects[0].get());
        QVERIFY(imported);
        QCOMPARE(imported->number_of_points > 1, true);
        // An imported table is named after its file name.
        QCOMPARE(imported->object_name, QString("b.xy"));
        auto* w0 = dynamic_cast<spectra::Tv_generic_y_field*>(objects[0]->window());
        // The plain spectrum gets the generic window, not the formula window.
        QVERIFY(w0 && !dynamic_cast<spectra::Tv_y_field*>(w0));
        QVERIFY(w0->isVisible());

        QCOMPARE(objects[1]->object_name, QString("saved spectrum"));
        auto* w1 = dynamic_cast<spectra::Tv_generic_y_field*>(objects[1]->window());
        QVERIFY(w1 && !dynamic_cast<spectra::Tv_y_field*>(w1));

        auto* formula = dynamic_cast<spectra::nv_y_field*>(objects[2].get());
        QVERIFY(formula);
        QCOMPARE(formula->formula, QString("Y(X,Y)=X/100"));
        QVERIFY(dynamic_cast<spectra::Tv_y_field*>(objects[2]->window()));
        QVERIFY(dynamic_cast<QWidget*>(objects[2]->window())->isVisible());
    }

    void plot_parameters_on_the_output_spectrum()
    {
        TForm1 form;
        // Starts from the output field's current parameters, so only the title differs from what
        // is already shown.
        graphics::xy_plotparameter_object record = form.output_field->plot_parameters;
        record.title = QStringLiteral("From a file");
        const QString file = write_file(dir.filePath("title.2d"), record.to_old_form());
        const QString short_file = write_file(dir.filePath("short.2d"), QByteArray(100, '\0'));
        command_line_files opened(form);
        QCOMPARE(opened.open(file), opened_as::plot_parameters);
        QCOMPARE(form.output_field->plot_parameters.title, QString("From a file"));
        QVERIFY(form.output_field->window());
        // A 100-byte ".2d" file is refused with a message, and the title from the previous file
        // stays.
        QCOMPARE(opened.open(short_file), opened_as::nothing);
        QCOMPARE(script->messages,
                 QStringList{QStringLiteral("The file \"%1\" is not a 2D plot parameter file.").arg(short_file)});
        QCOMPARE(form.output_field->plot_parameters.title, QString("From a file"));
    }

    // Real instrument files, where the shared fixtures are present.
    void instrument_files_data()
    {
        QTest::addColumn<QString>("relative");
        for (const char* f : {"jcamp/methane.jdx", "spc/BENZENE.SPC", "opus/test_spectra.0", "pe_sp/spectra.sp"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void instrument_files()
    {
        QFETCH(QString, relative);
        const QString file = test_support::fixture(relative);
        // fixture returns an empty path when the shared files are absent.
        if (file.isEmpty())
            QSKIP("shared fixtures not present");
        QCOMPARE(capture::ui::classify_file(file), opened_as::spectrum);
        TForm1 form;
        command_line_files opened(form);
        // Formats that ask (several subfiles, a column) get their presets.
        for (int i = 0; i < 4; ++i)
            script->expect_choice(std::nullopt);
        const opened_as kind = opened.open(file);
        // Unused queued answers are cleared, so they cannot carry over to the next row.
        script->steps.clear();
        QCOMPARE(kind, opened_as::spectrum);
        QVERIFY(opened.opened_objects().at(0)->window());
    }
};

QTEST_MAIN(command_line_files_test)
#include "command_line_files_test.moc"
