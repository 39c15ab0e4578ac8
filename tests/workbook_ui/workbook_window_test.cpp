// The workbook window, offscreen, driven like a user would: menus, clipboard, selection
// manager, dialogs answered by a script. With TRACTO_SCREENSHOT_DIR set it keeps pictures.
#include "basics/settings.h"
#include "capture/ui/tform1.h"
#include "objects/object_window.h"
#include "objects/screen.h"
#include "objects/ui/object_windows.h"
#include "objects/workbook_cells.h"
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/ui/spectrum_windows.h"
#include "spectra/ui/tv_generic_y_field.h"
#include "test_support.h"
#include "workbook/format_cells_model.h"
#include "workbook/ui/cell_clipboard.h"
#include "workbook/ui/format_cells_dialog.h"
#include "workbook/ui/sheet_table_model.h"
#include "workbook/ui/treport_window.h"
#include "workbook/ui/tselection_manager.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using workbook::cell_range;
using workbook::TSelectionManager;
using workbook::Treport_window;

// Exercises Treport_window and its workbook::sheet_book. Each slot gets a fresh window from init()
// and loses it in cleanup(). Prompts, file choices and dialogs go to one scripted_ui_services,
// installed in initTestCase. A test queues answers with expect_* before triggering an action, and
// check_script then requires every answer to be used and nothing unexpected to have been asked.
// Book coordinates are 1-based (row, column) while the table model's indexes are 0-based, and a
// cell_range lists top, left, bottom, right. The metatype declaration lets cell_range serve as a
// QTest data column.
Q_DECLARE_METATYPE(cell_range)

namespace {

// An object window that owns the workbook and counts its view requests.
struct owner_window : QWidget, objects::full_object_window {
    int views = 0;
    void show_view() override { ++views; }
    bool can_this_object_be_deleted(int) override { return true; }
};

}  // namespace

class workbook_window_test : public QObject {
    Q_OBJECT

private:
    // Owned here: created in initTestCase, installed in place of `previous`, and deleted in
    // cleanupTestCase after `previous` is reinstalled.
    ui::scripted_ui_services* script = nullptr;
    ui::ui_services* previous = nullptr;
    // Shared by all slots for saved and exported files; each test picks its own file names so
    // earlier files do not get in the way.
    QTemporaryDir dir;
    std::unique_ptr<Treport_window> window;

    // Call only after the scripted actions have run: it fails if the UI asked something no answer
    // was queued for, or if a queued answer was left over. Because of the second check, an unused
    // expect_* step fails the test.
    void check_script()
    {
        QVERIFY2(script->unexpected.isEmpty(), qPrintable(script->unexpected.join('\n')));
        QVERIFY2(script->steps.empty(), "not every scripted answer was used");
    }
    // put and shown always address the book's active sheet, while several book calls below pass
    // sheet 0 explicitly; the two agree while only one sheet exists.
    workbook::sheet_book& book() { return window->book(); }
    void put(int row, int column, const QString& text) { book().set_text(book().active_sheet(), row, column, text); }
    QString shown(int row, int column) { return book().display_text(book().active_sheet(), row, column); }
    // Does nothing unless TRACTO_SCREENSHOT_DIR is set. processEvents runs first so pending layout
    // and paint work reaches the widget before grab() takes the picture.
    void shot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(name));
    }

private slots:
    void initTestCase()
    {
        // The steps run in this order: user folders are isolated before anything reads settings,
        // and the scripted services are installed before any window exists, so every prompt from
        // any window goes to the script.
        test_support::isolate_user_folders();
        QVERIFY(dir.isValid());
        script = new ui::scripted_ui_services;
        previous = ui::install(script);
        // Fixed screen size, so window geometry and visible-row counts do not depend on the
        // machine running the tests.
        objects::set_screen_size(QSize(1280, 1024));
        objects::ui::register_object_windows();
        spectra::register_spectra_windows();
        workbook::register_workbook_ui();
    }
    void cleanupTestCase()
    {
        window.reset();
        ui::install(previous);
        delete script;
    }
    // Script state is cleared before the new window is built, so answers or log lines left by a
    // failed earlier test cannot leak into this one.
    void init()
    {
        script->messages.clear();
        script->log.clear();
        script->unexpected.clear();
        script->steps.clear();
        window = std::make_unique<Treport_window>();
        // Forces "." as the decimal separator, so number texts such as "1.5" typed by the tests
        // parse the same under any locale.
        book().set_decimal_point(QStringLiteral("."));
    }
    void cleanup() { window.reset(); }

    // Each row pairs an object name with its expected caption. The test looks the name up first as
    // a QMenu, whose title is compared, and otherwise as a QAction, whose text is compared.
    void menus_carry_their_captions_and_handlers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const char* rows[][2] = {
            {"File1", "File"}, {"Open1", "Open"}, {"Saveas1", "SaveAs"}, {"Worksheet1", "Worksheet"},
            {"New1", "New"}, {"Rename1", "Rename"}, {"Delete1", "Delete last worksheet"}, {"Copy1", "&Copy"},
            {"toclipboard1", "to clipboard"},
            {"downwardsalongcolumntotheleft1", "downwards along column to the left"},
            {"totherightalongrowabove1", "to the right along row above"}, {"Paster1", "&Paste"},
            {"Clear1", "Clear"}, {"thissheet1", "this sheet"}, {"wholeworkbook1", "whole workbook"},
            {"est1", "Main view"}, {"Format1", "Format"}, {"Select1", "Select"}, {"downwards1", "downwards"},
            {"upwards1", "upwards"}, {"totheright1", "to the right"}, {"totheleft1", "to the left"},
            {"Blockdownandright1", "Block (down and right)"}, {"Blockupandleft1", "Block (up and left)"},
            {"Actions1", "Actions"},
            {"Savedatablockasindividualspectravertical1", "Save data block as individual spectra (vertical)"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void menus_carry_their_captions_and_handlers()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(window->windowTitle(), QStringLiteral("Workbook"));
        // Submenus and plain actions share the name space, so a menu match takes precedence and
        // only a missing menu falls through to the action lookup.
        if (auto* menu = window->findChild<QMenu*>(name))
            QCOMPARE(menu->title(), caption);
        else {
            auto* action = window->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->text(), caption);
        }
    }

    void file_filter_keeps_the_designed_order()
    {
        // The filter is caption|pattern pairs separated by "|". The tests below pick a save or
        // open format by its 1-based position in this list (6 is "Binary dump", 9 "All
        // spreadsheets"), so the order matters.
        QCOMPARE(Treport_window::file_filter(),
                 QStringLiteral("Excel document|*.xls|Excel 5 document|*.xls|Excel 4 document|*.xls|"
                                "Tabbed text ANSI file|*.txt|VTS document|*.vts|Binary dump|*.bin|"
                                "Excel 2007\u2013365 workbook|*.xlsx|OpenDocument spreadsheet|*.ods|"
                                "All spreadsheets|*.xlsx;*.xls;*.ods;*.txt;*.bin"));
    }

    void starts_with_sheet1_and_serves_the_objects()
    {
        QCOMPARE(book().sheet_count(), 1);
        QCOMPARE(book().sheet_name(0), QStringLiteral("Sheet1"));
        QCOMPARE(window->sheet_tabs->count(), 1);
        // Constructing the window publishes its book as the global objects::workbook(); showing
        // through that global reveals the window, and destroying the window clears the global back
        // to null.
        QCOMPARE(objects::workbook(), static_cast<objects::workbook_cells*>(&book()));
        QVERIFY(!window->isVisible());
        objects::workbook()->show();
        QVERIFY(window->isVisible());
        window.reset();
        QCOMPARE(objects::workbook(), nullptr);
    }

    void worksheet_menu_new_rename_delete()
    {
        window->New1->trigger();
        QCOMPARE(book().sheet_count(), 2);
        QCOMPARE(window->sheet_tabs->count(), 2);
        // Cancel keeps the name; an answer renames.
        script->expect_input(std::nullopt);
        window->Rename1->trigger();
        QCOMPARE(book().sheet_name(book().active_sheet()), QStringLiteral("Sheet1"));
        QVERIFY(script->log.join('\n').contains(QStringLiteral("Worksheet name")));
        QVERIFY(script->log.join('\n').contains(QStringLiteral("New name: ")));
        // A blank name is refused: sheet 0 keeps "Sheet1", and only the next answer, "Data",
        // renames it and its tab.
        script->expect_input(QStringLiteral(" "));  // a sheet needs a name
        window->Rename1->trigger();
        QCOMPARE(book().sheet_name(0), QStringLiteral("Sheet1"));
        script->expect_input(QStringLiteral("Data"));
        window->Rename1->trigger();
        QCOMPARE(book().sheet_name(0), QStringLiteral("Data"));
        QCOMPARE(window->sheet_tabs->tabText(0), QStringLiteral("Data"));
        window->Delete1->trigger();
        QCOMPARE(book().sheet_count(), 1);
        QCOMPARE(window->sheet_tabs->count(), 1);
        // Choosing a tab chooses the sheet.
        window->New1->trigger();
        // The tab bar drives the book: switching to tab 1 makes sheet 1 active without any book
        // call.
        window->sheet_tabs->setCurrentIndex(1);
        QCOMPARE(book().active_sheet(), 1);
        check_script();
    }

    void select_commands_move_the_view_selection_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<cell_range>("expected");
        // A 5 x 4 block at B2:E6; the active cell inside it.
        QTest::newRow("downwards") << "downwards1" << 3 << 3 << cell_range{3, 3, 6, 3};
        QTest::newRow("upwards") << "upwards1" << 4 << 3 << cell_range{2, 3, 4, 3};
        QTest::newRow("to the right") << "totheright1" << 3 << 3 << cell_range{3, 3, 3, 5};
        QTest::newRow("to the left") << "totheleft1" << 3 << 4 << cell_range{3, 2, 3, 4};
        QTest::newRow("block down right") << "Blockdownandright1" << 3 << 3 << cell_range{3, 3, 6, 5};
        // Block up and left from (4,4) reaches the block's top-left corner (2,2), giving
        // {2,2,4,4}.
        QTest::newRow("block up left") << "Blockupandleft1" << 4 << 4 << cell_range{2, 2, 4, 4};
    }
    void select_commands_move_the_view_selection()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(cell_range, expected);
        // Each cell holds r*10+c, for example 23 at row 2, column 3, so every block cell is
        // non-empty and the commands stop at the block's edges.
        for (int r = 2; r <= 6; ++r)
            for (int c = 2; c <= 5; ++c)
                put(r, c, QString::number(r * 10 + c));
        book().set_active_cell(row, column);
        window->findChild<QAction*>(action)->trigger();
        QCOMPARE(book().selection(), expected);
        // The view shows the same rectangle.
        const QModelIndexList selected = window->spreadsheet->selectionModel()->selectedIndexes();
        // The view's selection must match the book's exactly, with no extra or missing cell. Its
        // 0-based indexes are shifted by one before the containment check.
        QCOMPARE(selected.size(), expected.width() * expected.height());
        for (const QModelIndex& i : selected)
            QVERIFY(expected.contains(i.row() + 1, i.column() + 1));
    }

    void clicking_a_cell_updates_book_and_editor()
    {
        put(3, 2, QStringLiteral("=1+2"));
        window->show();
        QTableView* grid = window->spreadsheet;
        // Model index (2,1) is book cell (3,2), the one filled above. The click must set the
        // book's active cell and load the typed formula, not its value, into the cell editor,
        // while the model shows the computed "3".
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(book().active_row(), 3);
        QCOMPARE(book().active_column(), 2);
        QCOMPARE(window->cell_editor->text(), QStringLiteral("=1+2"));
        QCOMPARE(grid->model()->data(grid->model()->index(2, 1)).toString(), QStringLiteral("3"));
        // Enter in the editor writes the active cell.
        put(1, 1, QStringLiteral("2.5"));
        // Return in the editor stores into the active cell (3,2): 2.5 in A1 times 4 gives "10".
        window->cell_editor->setText(QStringLiteral("=A1*4"));
        QTest::keyClick(window->cell_editor, Qt::Key_Return);
        QCOMPARE(shown(3, 2), QStringLiteral("10"));
        QVERIFY(window->isVisible());
    }

    void copy_and_paste_through_the_clipboard()
    {
        put(1, 1, QStringLiteral("x"));
        put(1, 2, QStringLiteral("1.5"));
        put(2, 1, QStringLiteral("<b>&"));
        put(2, 2, QStringLiteral("=B1*2"));
        // Fill 12 goes on A1 (sheet 0, row 1, column 1), so the paste below can show that fills
        // travel with the window's own copy.
        book().set_brush(0, 1, 1, 12);
        book().set_selection({1, 1, 2, 2});
        window->toclipboard1->trigger();
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        QVERIFY(m);
        // The plain text holds displayed values: B2's formula appears as its result 3. Cells are
        // tab-separated and each row ends in CRLF, including the last.
        QCOMPARE(m->text(), QStringLiteral("x\t1.5\r\n<b>&\t3\r\n"));
        // Cells with formulas go as SYLK, which an office suite pastes with their formulas
        // (its HTML paste, which it prefers, would drop them).
        QVERIFY(!m->hasHtml());
        QCOMPARE(m->data(QString::fromLatin1(workbook::sylk_mime)),
                 QByteArray("ID;PCALCOOO32\r\nC;X1;Y1;K\"x\"\r\nC;X2;Y1;K1.5\r\nC;X1;Y2;K\"<b>&\"\r\n"
                            "C;X2;Y2;K3;EB1*2\r\nE\r\n"));
        // Our own copy keeps the formula, which moves with the paste.
        book().set_active_cell(5, 3);
        window->Paster1->trigger();
        QCOMPARE(book().typed_text(0, 6, 4), QStringLiteral("=D5*2"));
        QCOMPARE(shown(6, 4), QStringLiteral("3"));
        QCOMPARE(book().brush(0, 5, 3), 12);
        // Text from an office suite: tab-separated.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\n1\t2\r\n"));
        // The tab-separated text starts at A10: "b" lands in B10, and "2" in B11 is stored as a
        // number rather than as text.
        book().set_active_cell(10, 1);
        window->Paster1->trigger();
        QCOMPARE(shown(10, 2), QStringLiteral("b"));
        QCOMPARE(book().kind(0, 11, 2), workbook::cell_kind::number);
        // Only HTML on the clipboard.
        auto* html = new QMimeData;
        // Only HTML is offered. Its cells are read in table order from A20: p, 7&8 with the entity
        // decoded in B20, and 4 in A21 as a number. The short second row leaves B21 alone.
        html->setHtml(QStringLiteral("<table><tr><td>p</td><td>7&amp;8</td></tr><tr><td>4</td></tr></table>"));
        QGuiApplication::clipboard()->setMimeData(html);
        book().set_active_cell(20, 1);
        window->Paster1->trigger();
        QCOMPARE(shown(20, 2), QStringLiteral("7&8"));
        QCOMPARE(book().kind(0, 21, 1), workbook::cell_kind::number);
        // The objects' paste reads it as well.
        book().set_active_cell(30, 1);
        // Same clipboard through the objects' interface: with the active cell at A30, the second
        // HTML row's 4 lands in A31.
        objects::workbook()->paste_to_cell(QStringLiteral("Sheet1"));
        QCOMPARE(shown(31, 1), QStringLiteral("4"));

        // SYLK's argument separator is ';', doubled in a field; texts keep their commas.
        put(2, 3, QStringLiteral("=IF(B1>1,\"a;b,c\",\"d\")"));
        book().set_selection({2, 3, 2, 3});
        window->toclipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(workbook::sylk_mime)),
                 QByteArray("ID;PCALCOOO32\r\nC;X1;Y1;K\"a;;b,c\";EIF(B1>1;;\"a;;b,c\";;\"d\")\r\nE\r\n"));
        // Without formulas, an HTML table that carries each number itself, as LibreOffice's
        // does (sdval) and Excel's (x:num), and the fill colours.
        book().set_selection({1, 1, 1, 2});
        window->toclipboard1->trigger();
        const QString ours = QGuiApplication::clipboard()->mimeData()->html();
        QVERIFY(ours.contains(QStringLiteral("sdval=\"1.5\"")));
        QVERIFY(ours.contains(QStringLiteral("x:num=\"1.5\"")));
        QVERIFY(ours.contains(QStringLiteral("bgcolor=")));
        // A2's text must be HTML-escaped in its cell, or the table's markup would break.
        book().set_selection({2, 1, 2, 1});
        window->toclipboard1->trigger();
        QVERIFY(QGuiApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<td>&lt;b&gt;&amp;</td>")));
        // LibreOffice's copy of cells formatted to two decimals: the plain text holds what
        // the format shows, the HTML the numbers; the paste takes the numbers, with the
        // user's decimal separator, and texts as they are.
        auto* suite = new QMimeData;
        suite->setText(QStringLiteral("0.12\ttext\r\n-2.50\r\n"));
        suite->setHtml(QStringLiteral(
            "<table><tr><td height=\"20\" align=\"right\" sdval=\"0.1234567890123\" sdnum=\"1033;0;0.00\">0.12</td>"
            "<td align=\"left\">text</td></tr><tr><td sdval=\"-2.5\" sdnum=\"1033;0;0.00\">-2.50</td></tr></table>"));
        QGuiApplication::clipboard()->setMimeData(suite);
        // The decimal separator is switched to "," to show the numbers come from the HTML sdval
        // attributes (0.1234567890123 and -2.5) and not from the rounded plain text. Afterwards it
        // is set back to "." for the rest of the test.
        book().set_decimal_point(QStringLiteral(","));
        book().set_active_cell(40, 1);
        window->Paster1->trigger();
        QCOMPARE(book().numeric_value(0, 40, 1), std::optional<double>(0.1234567890123));
        QCOMPARE(shown(40, 2), QStringLiteral("text"));
        QCOMPARE(book().numeric_value(0, 41, 1), std::optional<double>(-2.5));
        book().set_decimal_point(QStringLiteral("."));

        // LibreOffice's own form of its copied cells (an OpenDocument package, as a file
        // written by it): formulas arrive and move with the paste, texts and numbers as they are.
        QFile ods(QStringLiteral(TRACTO_SOURCE_DIR "/tests/data/workbook/samples/libreoffice.ods"));
        QVERIFY(ods.open(QIODevice::ReadOnly));
        auto* office = new QMimeData;
        office->setData(QString::fromLatin1(workbook::office_document_mime), ods.readAll());
        // A competing plain text is offered as well; the assertions only pass if the OpenDocument
        // data wins over it.
        office->setText(QStringLiteral("not this"));
        QGuiApplication::clipboard()->setMimeData(office);
        // A1 of the copied range maps to G50, so every cell shifts by 49 rows and 6 columns, and
        // relative references in formulas move by the same amounts.
        book().set_active_cell(50, 7);  // the copied range A1:F10 goes to G50
        window->Paster1->trigger();
        QCOMPARE(book().typed_text(0, 51, 12), QStringLiteral("=G51*2"));
        QCOMPARE(shown(51, 12), QStringLiteral("801"));
        QCOMPARE(book().numeric_value(0, 51, 8), std::optional<double>(-2.5e-07));
        QCOMPARE(shown(50, 9), QStringLiteral("αβγ Δλ Ωμέγα"));
        QCOMPARE(book().typed_text(0, 54, 8), QStringLiteral("=H50&\"!\""));
    }

    void copy_paste_and_delete_keys_run_the_windows_commands()
    {
        put(1, 1, QStringLiteral("x"));
        put(1, 2, QStringLiteral("1.5"));
        put(2, 2, QStringLiteral("=B1*2"));
        // B2 gets fill 12. Pasting at (5,3) moves it with the block to D6, which the check below
        // reads.
        book().set_brush(0, 2, 2, 12);
        book().set_selection({1, 1, 2, 2});
        window->show();
        window->spreadsheet->setFocus();
        // The whole selection, not the view's current cell alone.
        QTest::keyClick(window->spreadsheet, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies the whole 2×2 book selection. A2 is empty, so the second row starts with a
        // tab.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x\t1.5\r\n\t3\r\n"));
        // Our own copy comes back with its formula moved.
        book().set_active_cell(5, 3);
        QTest::keyClick(window->spreadsheet, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(book().typed_text(0, 6, 4), QStringLiteral("=D5*2"));
        QCOMPARE(shown(6, 4), QStringLiteral("3"));
        QCOMPARE(book().brush(0, 6, 4), 12);
        // Delete empties the selected cells in one bulk update; fills stay.
        book().set_selection({5, 3, 6, 4});
        // Both spies are counted together, so clearing four cells may be reported either as one
        // dataChanged or as one reset, but not as one signal per cell.
        QSignalSpy repaints(&window->table_model(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&window->table_model(), &QAbstractItemModel::modelReset);
        QTest::keyClick(window->spreadsheet, Qt::Key_Delete);
        QCOMPARE(repaints.count() + resets.count(), 1);
        for (int r = 5; r <= 6; ++r)
            for (int c = 3; c <= 4; ++c)
                QCOMPARE(book().kind(0, r, c), workbook::cell_kind::empty);
        QCOMPARE(book().brush(0, 6, 4), 12);
        QCOMPARE(book().typed_text(0, 1, 2), QStringLiteral("1.5"));
        // Delete while editing a cell stays with the editor.
        book().set_active_cell(1, 1);
        // Opens the view's own line editor on A1. The Delete key then goes to that editor, and the
        // cell's typed "x" is unchanged.
        window->spreadsheet->edit(window->table_model().index(0, 0));
        auto* editor = window->spreadsheet->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(book().typed_text(0, 1, 1), QStringLiteral("x"));
    }

    void whole_column_copy_takes_the_used_rows_only()
    {
        put(1, 1, QStringLiteral("1"));
        put(3, 1, QStringLiteral("3"));
        // The selection is the whole column A down to workbook::max_rows. The copy stops at the
        // last used row, 3, and writes an empty line for the empty row 2.
        book().set_selection({1, 1, workbook::max_rows, 1});
        window->toclipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\r\n\r\n3\r\n"));
    }

    void damaged_own_clipboard_bytes_are_refused()
    {
        // block_from_bytes returns something false for bytes it cannot read: plain garbage, and a
        // valid encoding cut short by three bytes.
        QVERIFY(!workbook::block_from_bytes(QByteArray("garbage")));
        workbook::cell_block b;
        b.source = {1, 1, 2, 2};
        // A single text cell with no value and no fill (-1) is enough to produce a valid encoding
        // to truncate.
        b.cells.push_back({1, 1, QStringLiteral("t"), std::nullopt, -1, {}});
        QByteArray bytes = workbook::block_bytes(b);
        QVERIFY(workbook::block_from_bytes(bytes));
        QVERIFY(!workbook::block_from_bytes(bytes.left(bytes.size() - 3)));
    }

    void data_block_export_writes_one_file_per_column()
    {
        // x in column 3, two y columns.
        for (int r = 2; r <= 4; ++r) {
            put(r, 3, QString::number(100 * r));
            put(r, 4, QString::number(r + 0.5));
            put(r, 5, QStringLiteral("=D%1*2").arg(r));
        }
        // The active cell C2 marks where the block starts. The folder answer comes first, then the
        // base name, in the order the action asks for them.
        book().set_active_cell(2, 3);
        script->expect_folder(dir.path());
        script->expect_input(QStringLiteral("spec"));
        window->Savedatablockasindividualspectravertical1->trigger();
        check_script();
        QVERIFY(script->log.join('\n').contains(QStringLiteral("Select database")));
        QVERIFY(script->log.join('\n').contains(QStringLiteral("Enter the basic export filename: ")));
        QFile first(dir.filePath(QStringLiteral("spec3.csv")));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("200,2.5\r\n300,3.5\r\n400,4.5\r\n"));
        QFile second(dir.filePath(QStringLiteral("spec4.csv")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("200,5\r\n300,7\r\n400,9\r\n"));
        // Exactly two files are written, spec3.csv and spec4.csv, one per y column; no third file
        // follows them.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("spec5.csv"))));
        QCOMPARE(window->last_export_base_name, QStringLiteral("spec"));
        // A cancelled folder choice writes nothing anywhere.
        script->expect_folder(std::nullopt);
        script->expect_input(QStringLiteral("other"));
        window->Savedatablockasindividualspectravertical1->trigger();
        QCOMPARE(window->last_export_folder, QString());
        check_script();
    }

    void binary_dump_round_trip_through_the_file_menu()
    {
        put(1, 1, QStringLiteral("=2*21"));
        put(2, 2, QStringLiteral("text"));
        const QString path = dir.filePath(QStringLiteral("book.bin"));
        // Position 6 in file_filter is "Binary dump". Clearing the sheet between save and open
        // proves the values come back from the file, the formula recalculated to 42.
        script->expect_save(path, 6);
        window->Saveas1->trigger();
        window->thissheet1->trigger();
        QCOMPARE(shown(1, 1), QString());
        script->expect_open(path, 6);
        window->Open1->trigger();
        QCOMPARE(shown(1, 1), QStringLiteral("42"));
        QCOMPARE(shown(2, 2), QStringLiteral("text"));
        check_script();
    }

    // Typing a small table as in an office program: typing starts an edit, Enter moves down,
    // Tab right, Shift the other way, Escape drops the edit, F2 edits the cell as it is.
    // Any Qt warning on the way fails the test.
    void typing_a_small_table_moves_like_an_office_program()
    {
        // Static because qInstallMessageHandler takes a plain function pointer, so the lambda
        // cannot capture anything. It is cleared first so a repeated run starts empty.
        static QStringList warnings;
        warnings.clear();
        // The previous handler is kept and reinstalled before any assertion below runs, so a
        // failing check does not leave this handler in place for later tests.
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            // The offscreen platform's own note when a window shows is not ours.
            if (type != QtDebugMsg && type != QtInfoMsg && !m.contains(QLatin1String("propagateSizeHints")))
                warnings << m;
        });
        window->show();
        window->activateWindow();
        // Key clicks are sent to QApplication::focusWidget(), so the window has to be active and
        // the focus settled before typing starts.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The grid has the focus from the start.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->spreadsheet));
        window->spreadsheet->setCurrentIndex(window->table_model().index(0, 0));
        // Each character goes to whichever widget holds focus at that moment: the grid before an
        // edit starts, and the cell editor once typing has opened it.
        const auto type = [](const QString& keys) {
            for (QChar ch : keys)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        };
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        // Trace: A1=1.5, Tab, B1=2, Tab, C1=A1+B1, and Return moves down to C2. Backtab goes to
        // B2, where "x" is dropped by Escape. Shift+Return goes up to B1, where F2 keeps "2" and
        // the typed 5 makes it 25, so C1 becomes 26.5.
        type("1.5");
        key(Qt::Key_Tab);
        type("2");
        key(Qt::Key_Tab);
        type("=A1+B1");
        key(Qt::Key_Return);  // to C2
        QCOMPARE(book().active_row(), 2);
        QCOMPARE(book().active_column(), 3);
        key(Qt::Key_Backtab);  // to B2
        type("x");
        key(Qt::Key_Escape);  // nothing written
        QCOMPARE(book().active_column(), 2);
        key(Qt::Key_Return, Qt::ShiftModifier);  // up to B1
        QCOMPARE(book().active_row(), 1);
        key(Qt::Key_F2);  // the text stays, the cursor at its end
        type("5");
        key(Qt::Key_Return);  // B1 is 25, on to B2
        // Return moves down from B2 to B3 even with no edit open. B3 = SQRT(25) = 5, and Tab
        // leaves the cursor at C3, model index (2,2).
        key(Qt::Key_Return);  // Enter without an edit moves on too: B3
        type("=SQRT(B1)");
        key(Qt::Key_Tab);
        qInstallMessageHandler(before);
        QCOMPARE(shown(1, 1), QStringLiteral("1.5"));
        QCOMPARE(shown(1, 2), QStringLiteral("25"));
        QCOMPARE(shown(1, 3), QStringLiteral("26.5"));
        QCOMPARE(shown(2, 2), QString());
        QCOMPARE(shown(3, 2), QStringLiteral("5"));
        QCOMPARE(book().active_row(), 3);
        QCOMPARE(book().active_column(), 3);
        QCOMPARE(window->spreadsheet->currentIndex(), window->table_model().index(2, 2));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        // The title names no file yet but shows the change.
        QVERIFY(window->isWindowModified());
        // "[*]" is Qt's placeholder for the modified mark, shown because isWindowModified is true,
        // and no file name appears yet.
        QCOMPARE(window->windowTitle(), QStringLiteral("Workbook[*]"));
    }

    // Ctrl+Shift+Enter makes the typed formula one array block over the selection, from the
    // grid's own editor and from the formula bar.
    void ctrl_shift_enter_makes_an_array_formula()
    {
        for (int r = 1; r <= 3; ++r) {
            put(r, 1, QString::number(r));
            put(r, 2, QString::number(r + 3));
        }
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const auto& m = window->table_model();
        window->spreadsheet->setCurrentIndex(m.index(0, 2));
        // The selection is set through the view's selection model. The book's selection follows as
        // C1:C3, and that range is where the array formula spreads.
        window->spreadsheet->selectionModel()->select(QItemSelection(m.index(0, 2), m.index(2, 2)),
                                                      QItemSelectionModel::ClearAndSelect);
        QCOMPARE(book().selection(), (workbook::cell_range{1, 3, 3, 3}));
        for (QChar ch : QStringLiteral("=A1:A3*B1:B3"))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        // Each of C1..C3 stores the braced formula and shows its own element: r·(r+3) gives 4, 10,
        // 18.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(book().typed_text(book().active_sheet(), r, 3), QStringLiteral("{=A1:A3*B1:B3}"));
            QCOMPARE(shown(r, 3), QString::number(r * (r + 3)));
        }
        // From the formula bar, for the active cell alone.
        window->spreadsheet->setCurrentIndex(m.index(0, 3));
        window->cell_editor->setText(QStringLiteral("=SUM(A1:A3*B1:B3)"));
        // From the formula bar only the active cell D1 receives the array formula: 1·4+2·5+3·6 =
        // 32, and D2 stays empty.
        QTest::keyClick(window->cell_editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(book().typed_text(book().active_sheet(), 1, 4), QStringLiteral("{=SUM(A1:A3*B1:B3)}"));
        QCOMPARE(shown(1, 4), QStringLiteral("32"));
        QCOMPARE(shown(2, 4), QString());
    }

    void columns_widen_to_show_numbers_whole()
    {
        // Column B's width before any content is also used as the reference for column C, on the
        // assumption that both start at the same default width.
        const int before = window->spreadsheet->columnWidth(1);
        put(3, 2, QStringLiteral("0.123456789012345"));
        put(4, 2, QStringLiteral("some long text that may be cut"));
        QVERIFY(window->spreadsheet->columnWidth(1) > before);
        const QFontMetrics m(window->spreadsheet->font());
        // The widened column must fit the whole displayed number text, measured with the grid's
        // font.
        QVERIFY(window->spreadsheet->columnWidth(1) >= m.horizontalAdvance(shown(3, 2)));
        // A text does not widen its column.
        QCOMPARE(window->spreadsheet->columnWidth(2), before);
        put(1, 3, QStringLiteral("long text in C1 that does not fit the column"));
        QCOMPARE(window->spreadsheet->columnWidth(2), before);
    }

    void a_circular_reference_is_named_in_the_status_bar()
    {
        put(1, 1, QStringLiteral("=B1+1"));
        put(1, 2, QStringLiteral("=A1*2"));
        // A1 and B1 refer to each other, so A1 shows #REF! and the status bar names the cycle by
        // sheet. Breaking the loop with B1=5 restores A1=6 and clears the message.
        QCOMPARE(shown(1, 1), QStringLiteral("#REF!"));
        QVERIFY2(window->statusBar()->currentMessage().startsWith(QStringLiteral("Circular reference: Sheet1!")),
                 qPrintable(window->statusBar()->currentMessage()));
        put(1, 2, QStringLiteral("5"));
        QCOMPARE(shown(1, 1), QStringLiteral("6"));
        QCOMPARE(window->statusBar()->currentMessage(), QString());
    }

    void saving_names_the_file_in_the_title_and_clears_the_mark()
    {
        put(1, 1, QStringLiteral("3"));
        QVERIFY(window->isWindowModified());
        // "All spreadsheets" with a typed .xlsx writes Office Open XML.
        const QString path = dir.filePath(QStringLiteral("titled.xlsx"));
        // Position 9 is "All spreadsheets"; the typed .xlsx extension decides the written format,
        // so that exact file must exist afterwards.
        script->expect_save(path, 9);
        window->Saveas1->trigger();
        QVERIFY(QFile::exists(path));
        QCOMPARE(window->windowTitle(), QStringLiteral("Workbook - titled.xlsx[*]"));
        QVERIFY(!window->isWindowModified());
        put(1, 2, QStringLiteral("=A1*2"));
        QVERIFY(window->isWindowModified());
        // Clearing the whole workbook, then opening with position 7 ("Excel 2007–365 workbook"),
        // restores A1 and also clears the modified mark.
        window->wholeworkbook1->trigger();
        script->expect_open(path, 7);
        window->Open1->trigger();
        QCOMPARE(shown(1, 1), QStringLiteral("3"));
        QVERIFY(!window->isWindowModified());
        check_script();
    }

    void excel_round_trip_and_old_formats_without_the_component()
    {
        put(1, 1, QStringLiteral("1.25"));
        put(1, 2, QStringLiteral("=A1*4"));
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        // Saving as "Excel document" (position 1) under book.xls produces book.xlsx in the same
        // folder, and the reopen reads that .xlsx without any message.
        script->expect_save(path, 1);
        window->Saveas1->trigger();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("book.xlsx"))));
        window->wholeworkbook1->trigger();
        script->expect_open(dir.filePath(QStringLiteral("book.xlsx")), 1);
        window->Open1->trigger();
        QVERIFY2(script->messages.isEmpty(), qPrintable(script->messages.join('\n')));
        QCOMPARE(shown(1, 2), QStringLiteral("5"));
        // Excel 4 without the historic component: the message, nothing written.
        book().set_historic_component(false);
        const QString old = dir.filePath(QStringLiteral("old4.xls"));
        script->expect_save(old, 3);
        window->Saveas1->trigger();
        QVERIFY(!QFile::exists(old));
        QCOMPARE(script->messages.size(), 1);
        QVERIFY(script->messages.front().startsWith(QStringLiteral("Error: You cannot save the workbook content")));
        check_script();
    }

    void format_dialog_sets_number_format_and_colour()
    {
        put(1, 1, QStringLiteral("3.14159"));
        put(2, 1, QStringLiteral("0.5"));
        book().set_selection({1, 1, 2, 1});
        // The dialog answer edits the model's fields directly and returns true to accept, so the
        // window applies fixed format, two decimals and fill 20 to A1:A2. dialog_kind tells the
        // script which dialog this answer is for.
        script->expect_dialog(
            [](ui::modal_dialog_model& m) {
                auto& f = dynamic_cast<workbook::format_cells_model&>(m);
                f.format = workbook::number_format::fixed;
                f.decimals = 2;
                f.palette_index = 20;
                return true;
            },
            QString::fromLatin1(workbook::format_cells_model::dialog_kind));
        window->Format1->trigger();
        check_script();
        auto& model = window->table_model();
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("3.14"));
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("0.50"));
        QCOMPARE(book().brush(0, 2, 1), 20);
        QVERIFY(model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
        // The format is the book's: objects read the displayed text, the cell keeps its value.
        QCOMPARE(book().format(0, 2, 1).style, workbook::cell_format::fixed);
        // read_cell_text returns the formatted display "3.14", while read_cell_number and
        // typed_text keep the full 3.14159.
        QCOMPARE(book().read_cell_text(QStringLiteral("Sheet1"), 1, 1), QStringLiteral("3.14"));
        QCOMPARE(double(book().read_cell_number(QStringLiteral("Sheet1"), 1, 1)), 3.14159);
        QCOMPARE(book().typed_text(0, 1, 1), QStringLiteral("3.14159"));
        // The next dialog starts from the active cell's format; a text colour set there stays.
        workbook::cell_format red = book().format(0, 1, 1);
        red.font_colour = 3;
        book().set_format({1, 1, 1, 1}, red);
        // A number format alone keeps the colours.
        book().set_brush(0, 1, 1, 30);
        // Returns true only if the dialog opened with A1's current format (fixed, 2 decimals), no
        // fill chosen (-1) and no clear request. That combination is what must leave the fills 30
        // and 20 untouched.
        script->expect_dialog([](ui::modal_dialog_model& m) {
            auto& f = dynamic_cast<workbook::format_cells_model&>(m);
            const bool started_from_cell = f.format == workbook::number_format::fixed && f.decimals == 2;
            f.format = workbook::number_format::scientific;
            return started_from_cell && f.palette_index == -1 && !f.clear_colour;
        });
        window->Format1->trigger();
        check_script();
        QCOMPARE(book().brush(0, 1, 1), 30);
        QCOMPARE(book().brush(0, 2, 1), 20);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("3.14E+00"));
        QCOMPARE(book().read_cell_text(QStringLiteral("Sheet1"), 2, 1), QStringLiteral("5.00E-01"));
        QCOMPARE(book().format(0, 1, 1).font_colour, 3);
        QCOMPARE(book().format(0, 2, 1).font_colour, -1);
        // The palette entry is split as red in the lowest byte, then green, then blue, and must
        // equal the foreground brush colour shown for A1.
        QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(book().palette_colour(3) & 0xFF, (book().palette_colour(3) >> 8) & 0xFF,
                        (book().palette_colour(3) >> 16) & 0xFF));
        // The formats travel with the book's copy form.
        const workbook::cell_block block = book().copy_block({1, 1, 2, 1});
        // The copy of A1:A2 is pasted at row 1, column 3, so A2's scientific format appears at C2,
        // model index (1,2).
        book().paste_block(block, 1, 3);
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("5.00E-01"));
        // Clearing the sheet clears its formats too.
        window->thissheet1->trigger();
        put(1, 1, QStringLiteral("2"));
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2"));
    }

    void selection_manager_rules_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<cell_range>("expected");
        // Steps: c<i> / r<i> header click, C/R with Shift, x corner, k<key> with Shift
        // (L R U D), d<i> drag along the last header, e cell click, m right click on c<i>.
        // Extent: used 10 x 6, visible up to row 30 and column 12.
        using M = TSelectionManager::mode;
        QTest::newRow("column click") << "c3" << int(M::columns) << cell_range{1, 3, 32, 3};
        QTest::newRow("shift extends columns") << "c3 C6" << int(M::columns) << cell_range{1, 3, 32, 6};
        QTest::newRow("shift before mode starts") << "C6" << int(M::columns) << cell_range{1, 6, 32, 6};
        QTest::newRow("row click") << "r4 R2" << int(M::rows) << cell_range{2, 1, 4, 14};
        QTest::newRow("corner") << "x" << int(M::whole_sheet) << cell_range{1, 1, 32, 14};
        QTest::newRow("cell click ends") << "c3 e" << int(M::none) << cell_range{};
        QTest::newRow("shift right") << "c3 kR kR" << int(M::columns) << cell_range{1, 3, 32, 5};
        // Trace: c5 anchors column 5, Shift+c2 extends to 2, and the first Shift+Right sorts the
        // pair to 2..5 and moves the right edge to 6.
        QTest::newRow("sorted at first key") << "c5 C2 kR" << int(M::columns) << cell_range{1, 2, 32, 6};
        // Shift+Left stops at column 1 however often it is pressed.
        QTest::newRow("not below column 1") << "c1 kL kL" << int(M::columns) << cell_range{1, 1, 32, 1};
        QTest::newRow("other arrows end") << "c3 kD" << int(M::none) << cell_range{};
        QTest::newRow("rows up") << "r5 kU" << int(M::rows) << cell_range{4, 1, 5, 14};
        QTest::newRow("sheet to columns") << "x kR" << int(M::columns) << cell_range{1, 1, 32, 14};
        QTest::newRow("sheet to rows") << "x kD" << int(M::rows) << cell_range{1, 1, 32, 14};
        QTest::newRow("drag") << "c2 d5" << int(M::columns) << cell_range{1, 2, 32, 5};
        QTest::newRow("right click inside keeps") << "c2 C4 m3" << int(M::columns) << cell_range{1, 2, 32, 4};
        // A right click on column 7, outside the selected 2..4, restarts the selection there; a
        // right click on column 3, inside it, leaves it as it is.
        QTest::newRow("right click outside starts") << "c2 C4 m7" << int(M::columns) << cell_range{1, 7, 32, 7};
    }
    void selection_manager_rules()
    {
        QFETCH(QString, steps);
        QFETCH(int, mode);
        QFETCH(cell_range, expected);
        std::optional<cell_range> applied;
        // The manager reports rectangles through the first callback, recorded in `applied` but not
        // checked here, and asks the second callback for the sheet extent on demand.
        TSelectionManager manager([&](const cell_range& r) { applied = r; },
                                  [] { return TSelectionManager::extent{10, 6, 30, 12}; });
        // Remembers which header the last click or Shift-click used, so a "d" step drags along
        // that same header.
        TSelectionManager::header last = TSelectionManager::header::column;
        for (const QString& s : steps.split(' ')) {
            const int n = s.mid(1).toInt();
            const QChar k = s.at(0);
            using H = TSelectionManager::header;
            if (k == 'c' || k == 'C')
                manager.header_click(last = H::column, n, Qt::LeftButton, k == 'C' ? Qt::ShiftModifier : Qt::NoModifier);
            else if (k == 'r' || k == 'R')
                manager.header_click(last = H::row, n, Qt::LeftButton, k == 'R' ? Qt::ShiftModifier : Qt::NoModifier);
            else if (k == 'm')
                manager.header_click(H::column, n, Qt::RightButton, Qt::NoModifier);
            else if (k == 'x')
                manager.header_click(H::corner, 0, Qt::LeftButton, Qt::NoModifier);
            else if (k == 'e')
                manager.cell_click(Qt::LeftButton, Qt::NoModifier);
            else if (k == 'd')
                manager.drag_to(last, n);
            else if (k == 'k') {
                const QChar a = s.at(1);
                manager.key(a == 'L' ? Qt::Key_Left : a == 'R' ? Qt::Key_Right : a == 'U' ? Qt::Key_Up : Qt::Key_Down,
                            Qt::ShiftModifier);
            }
        }
        QCOMPARE(int(manager.current_mode()), mode);
        // The rectangle is compared only while a mode is active; in mode none there is no
        // rectangle to compare.
        if (mode != int(TSelectionManager::mode::none))
            QCOMPARE(manager.rectangle().value(), expected);
        // Alt or Ctrl clicks do not count.
        const auto before = manager.current_mode();
        // A Ctrl-click on the corner would otherwise switch to whole-sheet mode; the mode left
        // unchanged shows modified clicks are ignored.
        manager.header_click(TSelectionManager::header::corner, 0, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(manager.current_mode(), before);
    }

    void header_clicks_select_whole_columns_in_the_window()
    {
        for (int r = 1; r <= 40; ++r)
            put(r, 2, QString::number(r));
        window->show();
        QHeaderView* h = window->spreadsheet->horizontalHeader();
        // The middle of header section 2 is column C. The 40 filled rows of column B only make
        // sure the used area is at least 40 rows tall.
        const int x = h->sectionViewportPosition(2) + h->sectionSize(2) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        const cell_range sel = book().selection();
        QCOMPARE(sel.left, 3);
        QCOMPARE(sel.right, 3);
        QCOMPARE(sel.top, 1);
        QVERIFY(sel.bottom >= 40);
        // Shift+Right in the grid extends by one column.
        QTest::keyClick(window->spreadsheet, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(book().selection().right, 4);
        // A click on the sizing border changes nothing.
        const int border = h->sectionViewportPosition(6) + h->sectionSize(6) - 1;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(border, 5));
        QCOMPARE(book().selection().right, 4);
    }

    void a_million_cells_open_and_scroll()
    {
        {
            // The scope ends the update bracket before the window is shown, so the million writes
            // reach the views once, after the bracket closes, rather than one notification per
            // cell.
            objects::workbook_update bracket(book());
            for (int c = 1; c <= 10; ++c)
                for (int r = 1; r <= 100000; ++r)
                    book().set_number(0, r, c, r + c * 0.5);
        }
        window->show();
        auto& model = window->table_model();
        // The model exposes only about the used rows at first, under 1000 more. Scrolling to the
        // bottom grows it by more than spare_rows, which keeps the scroll range open.
        QVERIFY(model.rowCount() >= 100000);
        QVERIFY(model.rowCount() < 100000 + 1000);
        QScrollBar* v = window->spreadsheet->verticalScrollBar();
        v->setValue(v->maximum());
        QCoreApplication::processEvents();
        QVERIFY(model.rowCount() > 100000 + workbook::sheet_table_model::spare_rows);
        window->spreadsheet->scrollTo(model.index(99999, 9));
        // Row 100000, column 10 holds 100000 + 10·0.5 = 100005.
        QCOMPARE(model.data(model.index(99999, 9), Qt::DisplayRole).toString(), QStringLiteral("100005"));
        shot(QStringLiteral("workbook-million.png"));
    }

    void spectrum_window_exchanges_xy_with_the_workbook()
    {
        spectra::nv_generic_y_field s(QStringLiteral("Spectrum"));
        s.set_grid(5, 0, 400.0f, 800.0f);
        s.values = {1, 4, 9, 16, 25};
        s.show_window();
        auto* w = dynamic_cast<spectra::Tv_generic_y_field*>(s.window());
        QVERIFY(w);
        // Opening the popup is what enables the workbook entries; it is hidden again at once so no
        // menu stays open.
        w->Workbook1->popup(QPoint());  // the entries enable themselves on opening
        w->Workbook1->hide();
        QVERIFY(w->Export2->isEnabled());
        book().set_active_cell(2, 2);
        // Export writes x into column 2 and y into column 3 from the active cell B2 down. The five
        // points fill rows 2–6: B2 holds 400 and C6 holds 25.
        w->Export2->trigger();
        QCOMPARE(shown(2, 2), QStringLiteral("400"));
        QCOMPARE(shown(6, 3), QStringLiteral("25"));
        // Back: other values in the sheet come back into the spectrum.
        put(4, 3, QStringLiteral("100"));
        book().set_active_cell(2, 2);
        script->expect_dialog([](ui::modal_dialog_model&) { return false; });
        w->Import2->trigger();
        QCOMPARE(s.number_of_points, 5);
        QCOMPARE(s.values[2], 100.0f);
        QCOMPARE(s.values[4], 25.0f);
        w->Openworkbook1->trigger();
        QVERIFY(window->isVisible());
        check_script();
    }

    void tracto_main_window_creates_and_frees_the_workbook()
    {
        // The test's own window is destroyed first, so TForm1 finds no workbook and creates its
        // own, hidden. That child is freed with the main window and the global is cleared again.
        window.reset();
        QCOMPARE(objects::workbook(), nullptr);
        {
            capture::ui::TForm1 main;
            auto* w = main.findChild<Treport_window*>();
            QVERIFY(w);
            QCOMPARE(objects::workbook(), static_cast<objects::workbook_cells*>(&w->book()));
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(objects::workbook(), nullptr);
        // One already there: the main window makes no second one.
        window = std::make_unique<Treport_window>();
        capture::ui::TForm1 main;
        QCOMPARE(main.findChild<Treport_window*>(), nullptr);
        QCOMPARE(objects::workbook(), static_cast<objects::workbook_cells*>(&book()));
    }

    void main_view_asks_an_object_window_owner()
    {
        window.reset();
        owner_window owner;
        // The owner is a parent widget that implements full_object_window. est1 and releasing F7
        // on the grid or on the window each call show_view exactly once.
        auto* w = new Treport_window(&owner);
        w->est1->trigger();
        QCOMPARE(owner.views, 1);
        w->show();
        // Releasing F7 anywhere in the window does the same, once.
        QTest::keyRelease(w->spreadsheet, Qt::Key_F7);
        QCOMPARE(owner.views, 2);
        QTest::keyRelease(w, Qt::Key_F7);
        QCOMPARE(owner.views, 3);
        // Deleting the window directly must clear the global; its parent `owner` is destroyed
        // afterwards.
        delete w;
        QCOMPARE(objects::workbook(), nullptr);
        // Without such an owner nothing happens.
        window = std::make_unique<Treport_window>();
        // With no owner of that kind, triggering est1 only has to return without failing.
        window->est1->trigger();
    }

    void never_use_f1book_decides_the_historic_component()
    {
        // The setting is global, so it is saved first and restored afterwards. The window reads it
        // when built, which is why it is recreated for each value.
        const bool saved = basics::settings().never_use_f1book;
        for (const bool never : {true, false}) {
            window.reset();
            basics::settings().never_use_f1book = never;
            window = std::make_unique<Treport_window>();
            QCOMPARE(book().historic_component(), !never);
        }
        basics::settings().never_use_f1book = saved;
    }

    void whole_columns_follow_scrolling()
    {
        window->show();
        QHeaderView* h = window->spreadsheet->horizontalHeader();
        // A click 10 pixels into section 1 selects column B, from row 1 down to some bottom edge
        // beyond the visible rows.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 10, 5));
        const int before = book().selection().bottom;
        QScrollBar* v = window->spreadsheet->verticalScrollBar();
        v->setValue(v->value() + 50);
        QCoreApplication::processEvents();
        // Scrolling 50 rows down moves the column selection's bottom edge along with the view.
        QVERIFY(book().selection().bottom >= before + 50);
        QCOMPARE(book().selection().left, 2);
        QCOMPARE(book().selection().top, 1);
        // A click into the cells ends the mode.
        const QRect cell = window->spreadsheet->visualRect(window->table_model().index(v->value() + 1, 3));
        QTest::mouseClick(window->spreadsheet->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(window->selection_manager().current_mode(), TSelectionManager::mode::none);
        QCOMPARE(book().selection().height(), 1);
    }

    void picture_with_numbers_formula_and_false_colours()
    {
        put(1, 1, QStringLiteral("x"));
        put(1, 2, QStringLiteral("y"));
        put(1, 3, QStringLiteral("sum"));
        for (int r = 2; r <= 8; ++r) {
            put(r, 1, QString::number(r - 1));
            put(r, 2, QString::number((r - 1) * 0.75));
            put(r, 3, QStringLiteral("=A%1+B%1").arg(r));
        }
        // False colours map 0..10. E..I on rows 1–10 get (r+c-5)·0.7 with a fill, which the
        // BackgroundRole check on E1, model index (0,4), expects.
        book().set_false_color_number_range(0, 10);
        for (int r = 1; r <= 10; ++r)
            for (int c = 5; c <= 9; ++c)
                book().write_cell_number_and_draw_false_color(QStringLiteral("Sheet1"), r, c, (r + c - 5) * 0.7);
        book().set_active_cell(4, 3);
        // Called directly so the formula bar shows C4's formula in the pictures without any click.
        window->update_cell_editor();
        window->show();
        // C8 = A8 + B8 = 7 + 7·0.75 = 12.25.
        QCOMPARE(shown(8, 3), QStringLiteral("12.25"));
        QVERIFY(window->table_model().data(window->table_model().index(0, 4), Qt::BackgroundRole).isValid());
        shot(QStringLiteral("workbook.png"));
        // Whole columns B and C, and the format dialog.
        QHeaderView* h = window->spreadsheet->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 20, 5));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(h->sectionViewportPosition(2) + 20, 5));
        QCOMPARE(book().selection().left, 2);
        QCOMPARE(book().selection().right, 3);
        shot(QStringLiteral("workbook-columns.png"));
        // The format dialog is only built and pictured when a screenshot folder is set; without
        // one there is nothing to assert about it.
        if (const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR"); !folder.isEmpty()) {
            workbook::Tformat_cells_dialog dialog(workbook::standard_palette());
            dialog.colour_box->setCurrentIndex(14);
            dialog.number_format_box->setCurrentIndex(1);
            dialog.show();
            QCoreApplication::processEvents();
            dialog.grab().save(QDir(folder).filePath(QStringLiteral("workbook-format-dialog.png")));
        }
    }
};

QTEST_MAIN(workbook_window_test)
#include "workbook_window_test.moc"
