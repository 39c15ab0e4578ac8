// The capture window driven like a user would: offscreen, scripted dialogs.
#include "capture/ui/tform1.h"

#include "capture/picture_files.h"
#include "capture/ui/picture_view.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/ui/spectrum_windows.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoStack>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

using capture::ui::TForm1;

namespace {

// Clipboard and help without a desktop.
struct fake_platform : platform::platform_services {
    QImage clipboard;
    QString help_file;
    int help_context = 0;
    bool clipboard_has_image() const override { return !clipboard.isNull(); }
    QImage clipboard_image() const override { return clipboard; }
    bool open_help(const QString& file, int context) override
    {
        help_file = file;
        help_context = context;
        return false;
    }
};

}  // namespace

class tform1_test : public QObject {
    Q_OBJECT

private:
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;
    QTemporaryDir dir;
    QString picture_file;

    // A move without a pressed button, as the picture gets it under the cursor.
    static void hover(QWidget* w, QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QStringList memo(TForm1& f)
    {
        const QString t = f.thedata->toPlainText();
        return t.isEmpty() ? QStringList() : t.split('\n');
    }
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // Loads the test picture through "Load from file".
    void load(TForm1& f)
    {
        script->expect_open(picture_file);
        f.Pastebitmap1->trigger();
        QCOMPARE(f.Image1->size(), QSize(60, 40));
    }
    // P1 (0,39) -> (0,0), P2 (59,39) -> (59,0), P3 (0,1) -> (0,38): real y points up.
    void calibrate(TForm1& f)
    {
        const std::pair<QPushButton*, QPoint> selects[] = {
            {f.select1, QPoint(0, 39)}, {f.Select2, QPoint(59, 39)}, {f.Select3, QPoint(0, 1)}};  // (0, 0) would mean the centre to QTest
        for (const auto& [button, at] : selects) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::mouseClick(f.Image1, Qt::LeftButton, {}, at);
        }
        f.p_xr1->setText("0");
        f.p_yr1->setText("0");
        f.p_xr2->setText("59");
        f.p_yr2->setText("0");
        f.p_xr3->setText("0");
        f.p_yr3->setText("38");
        f.Calibrate->trigger();
    }

private slots:
    void initTestCase()
    {
        test_support::isolate_user_folders();
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        // White, with a black line from (10, 20) to (49, 20) and a second row below it.
        QImage img(60, 40, QImage::Format_ARGB32);
        img.fill(Qt::white);
        for (int x = 10; x < 50; ++x) {
            img.setPixel(x, 20, qRgb(0, 0, 0));
            img.setPixel(x, 21, qRgb(0, 0, 0));
        }
        picture_file = dir.filePath("graph.png");
        QVERIFY(img.save(picture_file));
    }
    void cleanupTestCase()
    {
        ui::install(previous);
        delete script;
    }
    void init()
    {
        script->messages.clear();
        script->file_dialogs.clear();
        script->log.clear();
    }

    void designed_controls()
    {
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QString("Veltrik Hard and Software - Tracto"));
        QCOMPARE(f.centralWidget()->size(), QSize(929, 643));
        QCOMPARE(f.left_panel->width(), 105);
        QCOMPARE(f.right_panel->width(), 189);
        QCOMPARE(f.bottom_panel->height(), 50);
        QCOMPARE(f.width->text(), QString("2"));
        QCOMPARE(f.output_points->text(), QString("100"));
        QCOMPARE(f.scan_count->text(), QString("0"));
        QVERIFY(!f.scan->isChecked());
        QCOMPARE(f.thedata->font().family(), QString("Times New Roman"));
        QCOMPARE(f.thedata->font().pixelSize(), 13);
        const char* hand_off[] = {"Show", "Data to field 1", "Field 1", "Data to field 2", "Field 2",
                                  "Optical constants", "Import as n and k", "Import as dielectric func."};
        const QPushButton* buttons[] = {f.Button3, f.Button4, f.Button5, f.Button6,
                                        f.Button7, f.Button8, f.Button9, f.Button10};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(buttons[i]->text(), QString(hand_off[i]));
            QVERIFY(buttons[i]->isEnabled());
        }
        QCOMPARE(f.File1->title(), QString("Bitmap"));
        QCOMPARE(f.Calibrate->text(), QString("&Calibrate"));
        QVERIFY(!f.est1->isVisible());
        QVERIFY(f.findChild<QLineEdit*>("p_yr3"));
        QVERIFY(f.findChild<QAction*>("Exportdata2"));
    }

    void open_calibrate_click_scan_process_export()
    {
        TForm1 f;
        load(f);
        QVERIFY(script->file_dialogs[0].filter.startsWith("Windows bitmap file|*.bmp|"));
        QVERIFY(script->file_dialogs[0].filter.contains("*.png"));
        // "All pictures" comes after the designed entry and is the one preselected.
        const QStringList entries = script->file_dialogs[0].filter.split('|');
        const int all = script->file_dialogs[0].filter_index;
        QVERIFY(all > 1 && 2 * all <= entries.size());
        QCOMPARE(entries[2 * all - 2], QString("All pictures"));
        for (const char* p : {"*.bmp", "*.png", "*.jpg", "*.pdf"})
            QVERIFY2(entries[2 * all - 1].split(';').contains(p), p);
        QCOMPARE(f.windowTitle(), "Veltrik Hard and Software - Tracto: " + picture_file);

        // Uncalibrated, the live position reads zero.
        hover(f.Image1, QPoint(10, 20));
        QCOMPARE(f.x_reality->text(), QString("  0.0000"));

        calibrate(f);
        QCOMPARE(f.p_xb2->text(), QString("   59"));
        QCOMPARE(f.p_yb2->text(), QString("   39"));
        hover(f.Image1, QPoint(12, 20));
        QCOMPARE(f.x_bitmap->text(), QString("   12"));
        QCOMPARE(f.x_reality->text(), QString(" 12.0000"));
        QCOMPARE(f.y_reality->text(), QString(" 19.0000"));

        // A click lists one point; nothing is collected.
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, QPoint(30, 9));
        QCOMPARE(memo(f), QStringList{" 30.0000  30.0000"});
        QCOMPARE(f.scan_count->text(), QString("0"));

        // Scan: drag with the left button along the line, width 1.
        f.scan->setChecked(true);
        f.width->setText("1");
        QTest::mousePress(f.Image1, Qt::LeftButton, {}, QPoint(10, 20));
        QCOMPARE(f.model().point_count, 0);
        for (int x = 10; x <= 20; ++x)
            QTest::mouseMove(f.Image1, QPoint(x, 20));
        QTest::mouseRelease(f.Image1, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(f.model().capture_mode, int(capture::mode_idle));
        // Columns 9..21 of rows 20 and 21, but only x 10..21 are black.
        QCOMPARE(f.model().point_count, 24);
        QCOMPARE(f.scan_count->text(), QString("24"));
        // Moving without the button collects nothing more.
        hover(f.Image1, QPoint(40, 20));
        QCOMPARE(f.model().point_count, 24);

        f.digits_y->setText("1");
        f.output_points->setText("3");
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(memo(f), QStringList({" 30.0000  30.0000", " 10.0000  18.5", " 15.5000  18.5", " 21.0000  18.5"}));

        const QString out = dir.filePath("data.xy");
        script->expect_save(out);
        f.Exportdata2->trigger();
        QCOMPARE(script->file_dialogs.last().filter, QString("xy-format (spreadsheet)|*.xy"));
        QVERIFY(script->file_dialogs.last().overwrite_prompt);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray(" 30.0000  30.0000\r\n 10.0000  18.5\r\n 15.5000  18.5\r\n 21.0000  18.5\r\n"));

        // "Clear" forgets the points and keeps the memo; "&Clear data" the other way round.
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(f.scan_count->text(), QString("0"));
        QCOMPARE(memo(f).size(), 4);
        f.Cleardata1->trigger();
        QVERIFY(memo(f).isEmpty());
        QVERIFY(script->messages.isEmpty());
        check_script();
    }

    void messages_of_bad_entries()
    {
        TForm1 f;
        load(f);
        f.scan->setChecked(true);
        f.width->setText("wide");
        QTest::mousePress(f.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(f.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(script->messages, QStringList{"Scan width error!"});
        f.output_points->setText("lots");
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(script->messages, QStringList({"Scan width error!", "Number of points for averaging undefined!"}));
        // An unreadable file: a message, the caption stays.
        const QString title = f.windowTitle();
        script->expect_open(dir.filePath("nothing.bmp"));
        f.Pastebitmap1->trigger();
        QCOMPARE(script->messages.size(), 3);
        QCOMPARE(f.windowTitle(), title);
        // A bitmap cut to its first 100 bytes: refused by name, the old picture stays.
        const QString cut = dir.filePath("cut.bmp");
        QVERIFY(QImage(picture_file).save(cut, "BMP"));
        QVERIFY(QFile::resize(cut, 100));
        script->expect_open(cut);
        f.Pastebitmap1->trigger();
        QCOMPARE(script->messages.size(), 4);
        QVERIFY2(script->messages[3].contains("\"" + cut + "\""), qPrintable(script->messages[3]));
        QCOMPARE(f.windowTitle(), title);
        QCOMPARE(f.Image1->size(), QSize(60, 40));
        check_script();
    }

    void clipboard_and_help()
    {
        fake_platform fake;
        platform::platform_services* before = platform::install(&fake);
        {
            TForm1 f;
            f.Pastefromclipboard1->trigger();  // no picture there: nothing happens
            QCOMPARE(f.Image1->size(), QSize(0, 0));
            QImage img(7, 5, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            fake.clipboard = img;
            f.Pastefromclipboard1->trigger();
            QCOMPARE(f.Image1->size(), QSize(7, 5));
            QCOMPARE(f.model().picture().pixel(3, 3), qRgb(255, 255, 255));  // transparent shows white
            QCOMPARE(f.windowTitle(), QString("Veltrik Hard and Software - Tracto"));
            f.N1->trigger();
            QVERIFY(fake.help_file.endsWith("/Tracto.hlp"));
            QCOMPARE(fake.help_context, 1);
            QCOMPARE(script->messages.size(), 1);  // the help file is missing
        }
        platform::install(before);
        check_script();
    }

    void dropped_picture_opens()
    {
        TForm1 f;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(picture_file)});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &drop);
        QCOMPARE(f.Image1->size(), QSize(60, 40));
        QCOMPARE(f.windowTitle(), "Veltrik Hard and Software - Tracto: " + picture_file);
        delete data;
        check_script();
    }

    // Show -> Data to field 1 -> Field 1: the curve reaches the working spectrum exactly.
    void hand_off_to_the_spectra()
    {
        TForm1 f;
        // Fewer than three lines: the xy import refuses; the output keeps its data.
        f.thedata->setPlainText("1 2\n3 4");
        const std::vector<float> before = f.output_field->values;
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QCOMPARE(script->messages.size(), 1);
        QVERIFY(script->messages[0].startsWith("Warning: not enough data points!\n\r"));
        QVERIFY(f.output_field->values == before);
        script->messages.clear();

        // 250 lines, x from 400 to 898 nm in steps of 2.
        QStringList lines;
        for (int i = 0; i < 250; ++i)
            lines << QString("%1 %2").arg(400 + 2 * i).arg(0.001 * i * i, 0, 'f', 3);
        f.thedata->setPlainText(lines.join('\n'));
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QVERIFY2(script->messages.isEmpty(), qPrintable(script->messages.join('\n')));
        spectra::nv_y_field& out = *f.output_field;
        QCOMPARE(out.number_of_points, 250);
        QCOMPARE(out.x_min, 400.0f);
        QCOMPARE(out.x_max, 898.0f);
        QCOMPARE(out.values[249], 62.001f);
        QVERIFY(out.plot_parameters.y_axis.maximum > 62.0f);  // scaled to the data

        QTest::mouseClick(f.Button4, Qt::LeftButton);
        spectra::nv_y_field& one = *f.field_1;
        QCOMPARE(one.number_of_points, 250);
        QCOMPARE(int(one.spectral_unit), 1);  // nm
        QCOMPARE(one.x_min, out.x_min);
        QCOMPARE(one.x_max, out.x_max);
        QVERIFY(one.values == out.values);
        QCOMPARE(one.plot_parameters.x_axis.axis_text, QString("Wavelength"));
        QVERIFY(f.field_2->values != out.values);  // the other field is untouched

        QTest::mouseClick(f.Button5, Qt::LeftButton);  // no window classes here: nothing happens
        QTest::mouseClick(f.Button6, Qt::LeftButton);
        QVERIFY(f.field_2->values == out.values);
        check_script();
    }

    void figure_controls_curve_colour_log_axes_undo()
    {
        TForm1 f;
        f.show();
        // Shortcuts reach only the active window (under a real X server too).
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.centralWidget()->size(), QSize(929, 643));
        QVERIFY(!f.curve_colour_scan->isChecked());
        QCOMPARE(f.curve_distance->value(), 100);
        QVERIFY(!f.log_x->isChecked() && !f.log_y->isChecked() && !f.magnifier->isChecked());
        QCOMPARE(f.Edit1->title(), QString("Edit"));
        QCOMPARE(f.menuBar()->actions().at(1), f.Edit1->menuAction());  // after "Bitmap"
        QVERIFY(!f.Undo1->isEnabled());
        QCOMPARE(f.Undo1->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(f.Redo1->shortcut(), QKeySequence("Ctrl+Shift+Z"));
        // The new controls lie inside their panels.
        for (QWidget* w : std::initializer_list<QWidget*>{f.curve_colour_scan, f.set_curve_colour, f.curve_color,
                                                          f.curve_distance, f.log_x, f.log_y, f.magnifier})
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(w->objectName()));

        load(f);
        QTest::mouseClick(f.select1, Qt::LeftButton);
        QCOMPARE(f.statusBar()->currentMessage(), QString("Click the picture to place P1"));

        // Log x with a real x of 0: the message, the status, nothing calibrated.
        f.log_x->setChecked(true);
        calibrate(f);
        QCOMPARE(script->messages.size(), 1);
        QVERIFY(script->messages[0].startsWith("Logarithmic x axis"));
        QVERIFY(f.statusBar()->currentMessage().startsWith("Not calibrated"));
        QCOMPARE(f.model().reference_marks().size(), std::size_t(3));
        script->messages.clear();
        f.log_x->setChecked(false);
        f.Calibrate->trigger();
        QVERIFY(f.statusBar()->currentMessage().startsWith("Calibrated"));
        const capture::calibration linear = f.model().coefficients();

        // The curve colour picked from the line, then a scan that takes only the line.
        QTest::mouseClick(f.set_curve_colour, Qt::LeftButton);
        hover(f.Image1, QPoint(20, 20));
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(f.curve_color->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(f.model().capture_mode, int(capture::mode_idle));
        f.curve_colour_scan->setChecked(true);
        f.curve_distance->setValue(10);
        QVERIFY(f.model().curve_colour_mode);
        QCOMPARE(f.model().curve_distance, 10.0);
        f.scan->setChecked(true);
        f.width->setText("3");
        QTest::mousePress(f.Image1, Qt::LeftButton, {}, QPoint(30, 20));
        QTest::mouseMove(f.Image1, QPoint(31, 20));
        QCOMPARE(f.model().point_count, 2 * 7);  // the press takes nothing: columns 28-34
        // Undo with the button still down takes back the scan so far.
        f.Undo1->trigger();
        QCOMPARE(f.model().point_count, 0);
        QTest::mouseRelease(f.Image1, Qt::LeftButton, {}, QPoint(31, 20));
        f.Redo1->trigger();
        QCOMPARE(f.model().point_count, 2 * 7);
        QCOMPARE(f.Undo1->text(), QString("Undo Scan"));

        // Undo by the key and the menu: the scan goes, then the calibration (its points stay).
        QVERIFY(f.Undo1->isEnabled());
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.model().point_count, 0);
        QCOMPARE(f.scan_count->text(), QString("0"));
        QCOMPARE(f.model().picture().pixel(30, 20), qRgb(0, 0, 0));  // the pixels are back
        f.Undo1->trigger();
        QVERIFY(!(f.model().coefficients() == linear));
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.model().coefficients() == linear);
        f.Redo1->trigger();
        QCOMPARE(f.scan_count->text(), QString("14"));

        // The loupe shows while placing points, never over the cursor's pixel, not while scanning.
        f.magnifier->setChecked(true);
        QVERIFY(!f.Image1->loupe_visible());  // "Scan" is checked
        f.scan->setChecked(false);
        QVERIFY(f.Image1->loupe_visible());
        hover(f.Image1, QPoint(30, 10));
        QVERIFY(!f.Image1->loupe_rect().isEmpty());
        QVERIFY(!f.Image1->loupe_rect().adjusted(-2, -2, 2, 2).contains(QPoint(30, 10)));

        // A new picture: the marks go, the history starts anew.
        load(f);
        QVERIFY(f.model().reference_marks().empty());
        QVERIFY(!f.Undo1->isEnabled());
        check_script();
    }

    // A PDF through "Load from file": the page and the resolution are asked for.
    void pdf_page_becomes_the_picture()
    {
        const QString pdf = dir.filePath("pages.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QSizeF(1.0, 0.5), QPageSize::Inch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(72);
            QPainter p(&writer);
            writer.newPage();
            p.fillRect(QRectF(0, 0, 36, 36), Qt::black);
        }
        QString error;
        capture::pdf_page_count(pdf, error);
        if (error.contains("reads no PDF files"))
            QSKIP("built without Qt PDF");
        TForm1 f;
        script->expect_open(pdf);
        script->expect_input(QString("2"));
        script->expect_input(QString("144"));
        f.Pastebitmap1->trigger();
        QCOMPARE(f.Image1->size(), QSize(144, 72));
        QCOMPARE(f.model().picture().pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(f.windowTitle(), "Veltrik Hard and Software - Tracto: " + pdf);
        // Cancelled at the resolution: nothing changes, nothing said.
        script->expect_open(pdf);
        script->expect_input(QString("1"));
        script->expect_input(std::nullopt);
        f.Pastebitmap1->trigger();
        QCOMPARE(f.model().picture().pixel(10, 10), qRgb(0, 0, 0));
        // A page that is not there: the message, the picture stays.
        script->expect_open(pdf);
        script->expect_input(QString("5"));
        script->expect_input(QString("300"));
        f.Pastebitmap1->trigger();
        QCOMPARE(script->messages.size(), 1);
        QVERIFY(script->messages[0].contains("has no page 5"));
        QCOMPARE(f.Image1->size(), QSize(144, 72));
        check_script();
    }

    // The window over a figure with grid, labels and two curves: the loupe, the marks and
    // the curve colour preview, kept as pictures when TRACTO_SCREENSHOT_DIR names a folder.
    void screenshots_of_a_figure()
    {
        QImage figure(560, 420, QImage::Format_RGB32);
        figure.fill(Qt::white);
        {
            QPainter p(&figure);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(220, 220, 220));
            for (int i = 0; i <= 10; ++i) {
                p.drawLine(60 + 48 * i, 20, 60 + 48 * i, 380);
                p.drawLine(60, 20 + 36 * i, 540, 20 + 36 * i);
            }
            p.setPen(QPen(Qt::black, 1.5));
            p.drawRect(60, 20, 480, 360);
            for (int i = 0; i <= 5; ++i) {
                p.drawText(50 + 96 * i, 398, QString::number(i * 2));
                p.drawText(30, 384 - 72 * i, QStringLiteral("1e%1").arg(i - 2));
            }
            QPainterPath blue, red;
            for (int x = 0; x <= 480; ++x) {
                const double t = x / 480.0;
                const QPointF b(60 + x, 380 - 360 * (0.15 + 0.7 * t * t));
                const QPointF r(60 + x, 380 - 360 * (0.5 + 0.3 * std::sin(6.0 * t)));
                x == 0 ? blue.moveTo(b) : blue.lineTo(b);
                x == 0 ? red.moveTo(r) : red.lineTo(r);
            }
            p.setPen(QPen(QColor(31, 119, 180), 2));
            p.drawPath(blue);
            p.setPen(QPen(QColor(214, 39, 40), 2));
            p.drawPath(red);
        }
        const QString file = dir.filePath("figure.png");
        QVERIFY(figure.save(file));

        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        script->expect_open(file);
        f.Pastebitmap1->trigger();
        const std::pair<QPushButton*, QPoint> selects[] = {
            {f.select1, QPoint(60, 380)}, {f.Select2, QPoint(540, 380)}, {f.Select3, QPoint(60, 20)}};
        for (const auto& [button, at] : selects) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::mouseClick(f.Image1, Qt::LeftButton, {}, at);
        }
        const QString reals[] = {"0", "0.01", "10", "0.01", "0", "1000"};
        QLineEdit* edits[] = {f.p_xr1, f.p_yr1, f.p_xr2, f.p_yr2, f.p_xr3, f.p_yr3};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(reals[i]);
        f.log_y->setChecked(true);
        f.Calibrate->trigger();
        QCOMPARE(f.statusBar()->currentMessage(),
                 QString("Calibrated, y logarithmic: positions now read in real coordinates"));
        hover(f.Image1, QPoint(300, 236));
        QCOMPARE(f.y_reality->text(), QString("  1.0000"));  // two decades up from 0.01

        f.magnifier->setChecked(true);
        QTest::mouseClick(f.set_curve_colour, Qt::LeftButton);
        hover(f.Image1, QPoint(250, 286));
        const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(f.grab().save(QDir(folder).filePath("capture_loupe.png")));
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, QPoint(250, 286));
        f.curve_colour_scan->setChecked(true);
        const QImage before = f.model().picture();
        f.Preview1->trigger();  // the hidden "Test"'s picture, from the Edit menu
        // Without the hidden item's size messages, and undone under its own name.
        QVERIFY(script->messages.isEmpty());
        QCOMPARE(f.Undo1->text(), QString("Undo Scan preview"));
        QVERIFY(f.model().picture() != before);  // the preview marks what a scan takes
        if (!folder.isEmpty())
            QVERIFY(f.grab().save(QDir(folder).filePath("capture_curve_preview.png")));
        f.Undo1->trigger();  // the preview is taken back, every pixel of it
        QCOMPARE(f.model().picture(), before);
        check_script();
    }

    // At every zoom a position on the picture names the picture pixel drawn under it, and
    // a click places a reference point on that pixel.
    void zoom_keeps_positions_on_the_pixel_shown()
    {
        TForm1 f;
        // Each pixel's colour tells its position: red 6x, green 10y.
        QImage picture(37, 23, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(6 * x, 10 * y, 128));
        f.model().set_picture(picture);
        QPoint reported(-1, -1);
        connect(f.Image1, &capture::ui::picture_view::moved, this, [&](int x, int y) { reported = QPoint(x, y); });
        for (const double zoom : {0.25, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 4.7, 8.0}) {
            f.set_zoom(zoom);
            QCOMPARE(f.Image1->zoom(), zoom);
            QCOMPARE(f.Image1->size(), QSize(int(std::ceil(37 * zoom)), int(std::ceil(23 * zoom))));
            const QImage shown = f.Image1->grab().toImage();
            QCOMPARE(shown.size(), f.Image1->size());
            // Every position along a few rows and columns, so every pixel border is crossed.
            QList<QPoint> positions;
            const int w = shown.width(), h = shown.height();
            for (const int y : {0, 1, h / 3, h / 2, h - 2, h - 1})
                for (int x = 0; x < w; ++x)
                    positions << QPoint(x, y);
            for (const int x : {0, 1, w / 3, w / 2, w - 2, w - 1})
                for (int y = 0; y < h; ++y)
                    positions << QPoint(x, y);
            for (const QPoint p : positions) {
                const int x = p.x(), y = p.y();
                // Whole and fractional positions inside the same screen pixel.
                for (const QPointF at : {QPointF(x, y), QPointF(x + 0.75, y + 0.25)}) {
                    QMouseEvent e(QEvent::MouseMove, at, f.Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                  Qt::NoModifier);
                    QApplication::sendEvent(f.Image1, &e);
                    const QRgb c = shown.pixel(x, y);
                    const QPoint drawn(qRed(c) / 6, qGreen(c) / 10);
                    const QPoint expected(std::min(int(std::floor((x + 0.5) / zoom)), 36),
                                          std::min(int(std::floor((y + 0.5) / zoom)), 22));
                    if (reported != drawn || reported != expected)
                        QFAIL(qPrintable(QString("zoom %1 at (%2, %3): reported (%4, %5), drawn (%6, %7)")
                                             .arg(zoom).arg(at.x()).arg(at.y()).arg(reported.x())
                                             .arg(reported.y()).arg(drawn.x()).arg(drawn.y())));
                }
            }
        }
        // A reference point lands on the pixel under the click (its mark, drawn over the
        // picture, comes after the colour checks above).
        for (const double zoom : {0.25, 0.7, 1.0, 1.5, 4.7}) {
            f.set_zoom(zoom);
            QTest::mouseClick(f.select1, Qt::LeftButton);
            const QPoint click(int(std::floor(20.5 * zoom)), int(std::floor(11.5 * zoom)));
            QTest::mouseClick(f.Image1, Qt::LeftButton, {}, click);
            const QPoint pixel = f.Image1->picture_pixel_at(click);
            QCOMPARE(f.p_xb1->text().trimmed().toInt(), pixel.x());
            QCOMPARE(f.p_yb1->text().trimmed().toInt(), pixel.y());
            QCOMPARE(f.model().reference_marks().front().second, pixel);
        }
        QVERIFY(memo(f).isEmpty());
        check_script();
    }

    // Ctrl++, Ctrl+-, Ctrl+0 and the tool bar; Ctrl+wheel keeps the pixel under the cursor.
    void zoom_keys_tool_bar_and_wheel()
    {
        TForm1 f;
        // Larger than the view, so that it scrolls both ways at every zoom from 100 %.
        QImage picture(1500, 1200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        f.model().set_picture(picture);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.Image1->zoom(), 1.0);
        QCOMPARE(f.zoom_label->text(), QString("100 %"));
        QTest::keyClick(&f, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.Image1->zoom(), std::exp2(0.25));
        QCOMPARE(f.zoom_label->text(), QString("118.9 %"));
        QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.Image1->zoom(), 1.0);
        QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(f.Image1->zoom(), 0.5);
        // Fit: the whole picture in view, touching the view's width or height.
        QTest::keyClick(&f, Qt::Key_0, Qt::ControlModifier);
        const QSize room = f.ScrollBox1->maximumViewportSize();
        QVERIFY(f.Image1->width() <= room.width() && f.Image1->height() <= room.height());
        QVERIFY(f.Image1->width() >= room.width() - 1 || f.Image1->height() >= room.height() - 1);
        // From a fitted zoom the next step in and out.
        const double fitted = f.Image1->zoom();
        f.ZoomIn1->trigger();
        QVERIFY(f.Image1->zoom() > fitted && f.Image1->zoom() <= fitted * std::exp2(0.25) + 1e-9);
        f.ActualSize1->trigger();
        QCOMPARE(f.Image1->zoom(), 1.0);
        // The tool bar carries the zoom actions.
        for (QAction* a : {f.ZoomIn1, f.ZoomOut1, f.FitToWindow1, f.ActualSize1})
            QVERIFY(f.zoom_bar->actions().contains(a));

        // Two notches of Ctrl+wheel over a point: that picture pixel stays under it.
        f.ScrollBox1->horizontalScrollBar()->setValue(300);
        f.ScrollBox1->verticalScrollBar()->setValue(200);
        QWidget* viewport = f.ScrollBox1->viewport();
        const QPoint anchor(viewport->width() * 2 / 3, viewport->height() / 2);
        const QPoint before = f.Image1->picture_pixel_at(f.Image1->mapFrom(viewport, anchor));
        QWheelEvent wheel(QPointF(anchor), viewport->mapToGlobal(QPointF(anchor)), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(f.Image1->zoom(), std::sqrt(2.0));
        const QPoint after = f.Image1->picture_pixel_at(f.Image1->mapFrom(viewport, anchor));
        QVERIFY2((after - before).manhattanLength() <= 1,
                 qPrintable(QString("(%1, %2) -> (%3, %4)").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        // Without Ctrl the wheel scrolls and leaves the zoom alone.
        QWheelEvent plain(QPointF(anchor), viewport->mapToGlobal(QPointF(anchor)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &plain);
        QCOMPARE(f.Image1->zoom(), std::sqrt(2.0));
        check_script();
    }

    void automatic_calibrates_lists_curves_and_takes_one_undoably()
    {
        TForm1 f;
        // A figure without a picture: nothing happens.
        f.automatic->click();
        QVERIFY(!f.found_curves->isEnabled());
        QVERIFY(f.load_picture_file(test_support::data_file("capture/auto_curves/three_lines.png")));
        const auto before = f.model().coefficients();
        f.automatic->click();
        QVERIFY2(script->messages.isEmpty(), qPrintable(script->messages.join('\n')));
        QCOMPARE(f.model().reference_marks().size(), std::size_t(3));
        QVERIFY(!f.p_xr1->text().isEmpty() && !f.p_yr3->text().isEmpty());
        QVERIFY(!f.log_x->isChecked() && !f.log_y->isChecked());
        // The figure's data point (0, 0) lies at pixel (102.05, 241.9); matplotlib draws the
        // ticks at whole pixels, up to a pixel off (0.022 in x).
        QVERIFY(std::fabs(f.model().real_x(102, 242)) < 0.03f);
        QVERIFY(std::fabs(f.model().real_y(102, 242)) < 0.01f);
        QCOMPARE(f.found_curves->count(), 3);
        QCOMPARE(f.found_curves->itemText(0), QString("sine (line)"));
        QCOMPARE(f.found_curves->itemText(2), QString("ramp (line)"));

        f.found_curves->activated(2);
        const int taken = f.model().point_count;
        QVERIFY(taken > 400);
        // The ramp 0.1 x - 0.5: its points lie on it.
        for (std::size_t i = 0; i < f.model().x_values.size(); i += 50)
            QVERIFY(std::fabs(f.model().y_values[i] - (0.1f * f.model().x_values[i] - 0.5f)) < 0.01f);
        f.Button2->click();  // Process as usual
        QCOMPARE(memo(f).size(), 100);

        f.Undo1->trigger();  // Process
        f.Undo1->trigger();  // the curve
        QCOMPARE(f.model().point_count, 0);
        f.Undo1->trigger();  // the calibration
        QVERIFY(f.model().coefficients() == before);
        QVERIFY(f.model().reference_marks().empty());
        f.Redo1->trigger();
        f.Redo1->trigger();
        QCOMPARE(f.model().point_count, taken);
        check_script();
    }

    // Last: it registers the spectrum windows for the rest of the run and runs the event loop.
    void closing_the_main_window_ends_the_program()
    {
        spectra::register_spectra_windows();
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(f.Button5, Qt::LeftButton);
        QPointer<QWidget> spectrum = dynamic_cast<QWidget*>(f.field_1->window());
        QVERIFY(spectrum && spectrum->isVisible());
        QVERIFY(spectrum->isWindow());

        QTimer::singleShot(0, &f, [&f] { f.close(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });  // still running
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!f.field_1);  // FormDestroy freed the objects
        QVERIFY(!spectrum || !spectrum->isVisible());
        f.Button5->click();  // nothing left to show: no crash
        check_script();
    }
};

QTEST_MAIN(tform1_test)
#include "tform1_test.moc"
