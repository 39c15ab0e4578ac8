// Tracto's optical constants: "Optical constants", "Import as n and k" and "Import as
// dielectric func." turn Field 1 and Field 2 into the dielectric function on the grid the
// user picks; offscreen, with the range dialog scripted.
#include "capture/ui/tform1.h"
#include "objects/screen.h"
#include "objects/ui/object_windows.h"
#include "optics/nv_dielectric_function.h"
#include "optics/ui/optics_windows.h"
#include "optics/ui/tv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/range_dialog_model.h"
#include "test_support.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

using capture::ui::TForm1;

namespace {

// Gives a field 5 equal values on a 5-point grid. Unit 1 is nm, as the tests below read it.
void constant(spectra::nv_y_field& f, float value, std::uint8_t unit = 1, float from = 400, float to = 800)
{
    f.set_grid(5, unit, from, to);
    f.values.assign(5, value);
}

}  // namespace

class optical_constants_test : public QObject {
    Q_OBJECT

private:
    // The scripted services replace the installed ones for the whole run. previous is restored in
    // cleanupTestCase.
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;

    // Fails on any dialog the script did not expect, and on scripted answers left unused.
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // The range dialog in mode 0; accept: OK with the given entries, else Cancel.
    void expect_range(bool accept, const QString& unit = {}, const QString& minimum = {}, const QString& maximum = {},
                      const QString& points = {})
    {
        // An empty argument leaves that entry as the dialog already holds it.
        script->expect_dialog(
            [=](ui::modal_dialog_model& m) {
                auto& r = dynamic_cast<spectra::range_dialog_model&>(m);
                if (r.mode != 0)
                    return false;
                if (!unit.isEmpty())
                    r.Unit_editor = unit;
                if (!minimum.isEmpty())
                    r.Minimum_editor = minimum;
                if (!maximum.isEmpty())
                    r.maximum_editor = maximum;
                if (!points.isEmpty())
                    r.no_points_editor = points;
                return accept;
            },
            QString::fromLatin1(spectra::range_dialog_model::dialog_kind));
    }
    static void all_equal(const std::vector<float>& v, float expected)
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            QVERIFY2(std::abs(v[i] - expected) < 1e-6f, qPrintable(QString("%1 at %2").arg(v[i]).arg(i)));
    }

private slots:
    // Offscreen setup: user folders kept out of the real ones, a fixed screen size, and the object
    // and optics window kinds registered before any TForm1 is made.
    void initTestCase()
    {
        test_support::isolate_user_folders();
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        objects::set_screen_size(QSize(1280, 1024));
        objects::ui::register_object_windows();
        optics::register_optics_windows();
    }
    void cleanupTestCase()
    {
        ui::install(previous);
        delete script;
    }
    // Clears what the previous test left, so check_script judges only this test.
    void init()
    {
        script->messages.clear();
        script->log.clear();
        script->unexpected.clear();
        script->steps.clear();
    }

    void optical_constants_object_lives_with_the_window()
    {
        QPointer<QWidget> window;
        {
            TForm1 f;
            QVERIFY(f.optical_constants);
            QCOMPARE(f.optical_constants->object_name, QString("Optical constants"));
            QCOMPARE(f.optical_constants->object_type_text(), QString("Imported dielectric function"));
            QTest::mouseClick(f.Button8, Qt::LeftButton);
            window = dynamic_cast<QWidget*>(f.optical_constants->window());
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->metaObject()->className(), "optics::Tv_dielectric_function");
        }
        // The window is deleted later through a deferred delete once its object goes. Flushing
        // DeferredDelete events makes the QPointer go null now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        check_script();
    }

    void n_and_k_become_the_dielectric_function_data()
    {
        QTest::addColumn<float>("n");
        QTest::addColumn<float>("k");
        QTest::addColumn<float>("eps1");
        QTest::addColumn<float>("eps2");
        QTest::newRow("n 2, k 0") << 2.0f << 0.0f << 4.0f << 0.0f;
        QTest::newRow("n 1, k 1") << 1.0f << 1.0f << 0.0f << 2.0f;
        // eps1 = n² − k² and eps2 = 2nk: 9 − 0.25 = 8.75 and 2·3·0.5 = 3.
        QTest::newRow("n 3, k 0.5") << 3.0f << 0.5f << 8.75f << 3.0f;
    }
    void n_and_k_become_the_dielectric_function()
    {
        QFETCH(float, n);
        QFETCH(float, k);
        QFETCH(float, eps1);
        QFETCH(float, eps2);
        TForm1 f;
        // The fields in nm, the constants in eV over the same light (1.55 .. 3.1 eV).
        constant(*f.field_1, n);
        constant(*f.field_2, k);
        expect_range(true, "eV", "1.6", "3", "8");
        QTest::mouseClick(f.Button9, Qt::LeftButton);
        optics::nv_dielectric_function& d = *f.optical_constants;
        QCOMPARE(d.number_of_points, 8);
        // Spectral unit 2 is eV.
        QCOMPARE(int(d.spectral_unit), 2);
        QCOMPARE(d.x_min, 1.6f);
        QCOMPARE(d.x_max, 3.0f);
        QCOMPARE(d.real_part.size(), std::size_t(8));
        all_equal(d.real_part, eps1);
        all_equal(d.imaginary_part, eps2);
        // Scaled to the values and shown.
        QVERIFY(d.real_plot.x_axis.minimum < 1.6f && d.real_plot.x_axis.maximum > 3.0f);
        QVERIFY(d.window());
        QVERIFY(script->messages.isEmpty());

        // Direct mode takes the two fields as they are.
        expect_range(true);
        QTest::mouseClick(f.Button10, Qt::LeftButton);
        all_equal(d.real_part, n);
        all_equal(d.imaginary_part, k);
        check_script();
    }

    void points_outside_a_field_take_its_end_values()
    {
        TForm1 f;
        // Field 1 rises 1 .. 5 over 400 .. 800 nm; Field 2 over 1/cm 14000 .. 22000.
        f.field_1->set_grid(5, 1, 400, 800);
        f.field_1->values = {1, 2, 3, 4, 5};
        f.field_2->set_grid(5, 0, 14000, 22000);
        f.field_2->values = {10, 20, 30, 40, 50};
        // 250, 600 and 950 nm: below, inside and above Field 1; 40000, 16667 and 10526
        // 1/cm: above, inside and (more than a step) below Field 2.
        expect_range(true, "nm", "250", "950", "3");
        QTest::mouseClick(f.Button10, Qt::LeftButton);
        optics::nv_dielectric_function& d = *f.optical_constants;
        QCOMPARE(d.real_part, (std::vector<float>{1, 3, 5}));
        QCOMPARE(d.imaginary_part[0], 50.0f);
        QVERIFY(std::abs(d.imaginary_part[1] - 23.3333f) < 1e-3f);
        QCOMPARE(d.imaginary_part[2], 10.0f);
        check_script();
    }

    void a_cancelled_or_refused_range_still_recomputes()
    {
        TForm1 f;
        constant(*f.field_1, 2);
        constant(*f.field_2, 0);
        optics::nv_dielectric_function& d = *f.optical_constants;
        const int points = d.number_of_points;
        const float from = d.x_min, to = d.x_max;
        // Cancel leaves the previous grid, but n 2 and k 0 are still converted on it, giving eps1
        // = 4.
        expect_range(false, "nm", "1", "2", "7");
        QTest::mouseClick(f.Button9, Qt::LeftButton);
        QCOMPARE(d.number_of_points, points);
        QCOMPARE(d.x_min, from);
        QCOMPARE(d.x_max, to);
        QCOMPARE(int(d.spectral_unit), 2);
        all_equal(d.real_part, 4);
        all_equal(d.imaginary_part, 0);
        QVERIFY(script->messages.isEmpty());

        // Minimum above maximum: said, the grid kept, the values computed all the same.
        constant(*f.field_1, 1);
        constant(*f.field_2, 1);
        // Minimum 3 above maximum 2 raises the message and keeps the grid. n 1 and k 1 still give
        // eps1 0 and eps2 2.
        expect_range(true, "eV", "3", "2", "4");
        QTest::mouseClick(f.Button9, Qt::LeftButton);
        QCOMPARE(script->messages, QStringList{"Error in dialog parameters"});
        QCOMPARE(d.number_of_points, points);
        all_equal(d.real_part, 0);
        all_equal(d.imaginary_part, 2);
        check_script();
    }
};

QTEST_MAIN(optical_constants_test)
#include "optical_constants_test.moc"
