#pragma once
// The workbook window: one per run, caption "Workbook". A table view over the active
// sheet of its sheet_book, the sheet tabs below, the cell editor above, and the menus.
// While it exists its book is the workbook objects write to (objects::workbook()).

#include "workbook/sheet_book.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QTabBar;
class QTableView;

namespace workbook {

class sheet_table_model;
class TSelectionManager;

class Treport_window : public QMainWindow {
    Q_OBJECT
public:
    explicit Treport_window(QWidget* owner = nullptr);
    ~Treport_window() override;

    sheet_book& book() { return *book_; }
    sheet_table_model& table_model() { return *model_; }
    TSelectionManager& selection_manager() { return *selection_manager_; }

    // The designed filter list of the open and save dialogs.
    static QString file_filter();

    // Menu handlers.
    void Open1Click();
    void Saveas1Click();
    void New1Click();
    void Rename1Click();
    void Delete1Click();
    void Copy1Click();
    void toclipboard1Click();
    void downwardsalongcolumntotheleft1Click();
    void totherightalongrowabove1Click();
    void Paster1Click();
    void thissheet1Click();
    void wholeworkbook1Click();
    void est1Click();
    void Format1Click();
    void downwards1Click();
    void upwards1Click();
    void totheright1Click();
    void totheleft1Click();
    void Blockdownandright1Click();
    void Blockupandleft1Click();
    void Savedatablockasindividualspectravertical1Click();
    // Help (beyond the designed menu): the workbook's page of the manual.
    void Help1Click();

    void update_cell_editor();
    // Ctrl+Shift+Enter: the typed formula as an array formula over the selection.
    void enter_array_formula(const QString& typed);
    void show_window();
    // Moves the active cell by rows and columns (Enter, Tab and their Shift forms).
    void move_active_cell(int drow, int dcolumn);
    // The file last opened or saved ("" for none): named in the title.
    const QString& file_name() const { return file_name_; }

    // Controls.
    QTableView* spreadsheet = nullptr;
    QLineEdit* cell_editor = nullptr;
    QTabBar* sheet_tabs = nullptr;
    QMenu *File1 = nullptr, *Worksheet1 = nullptr, *Copy1 = nullptr, *Clear1 = nullptr, *Select1 = nullptr,
          *Actions1 = nullptr;
    QAction *Open1 = nullptr, *Saveas1 = nullptr, *New1 = nullptr, *Rename1 = nullptr, *Delete1 = nullptr,
            *toclipboard1 = nullptr, *downwardsalongcolumntotheleft1 = nullptr,
            *totherightalongrowabove1 = nullptr, *Paster1 = nullptr, *thissheet1 = nullptr,
            *wholeworkbook1 = nullptr, *est1 = nullptr, *Format1 = nullptr, *downwards1 = nullptr,
            *upwards1 = nullptr, *totheright1 = nullptr, *totheleft1 = nullptr, *Blockdownandright1 = nullptr,
            *Blockupandleft1 = nullptr, *Savedatablockasindividualspectravertical1 = nullptr,
            *Help1 = nullptr;

    // Remembered between data-block exports of one run.
    QString last_export_base_name;
    QString last_export_folder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void FormKeyUp(int key);
    // Ctrl+C, Ctrl+V and Delete in the grid; true when taken.
    bool grid_key(QKeyEvent* e);
    void clear_selected_cells();
    void create_menus();
    void book_changed(const change_notice& n);
    void rebuild_tabs();
    void view_selection_to_book();
    void book_selection_to_view();
    void grow_with_scrolling();
    cell_range used_part(const cell_range& r) const;

    std::unique_ptr<sheet_book> book_;
    sheet_table_model* model_ = nullptr;
    TSelectionManager* selection_manager_ = nullptr;
    bool syncing_ = false;
    QString file_name_;
    void update_title(bool modified);
    void widen_for_numbers(const cell_range& r);
    void set_file(const QString& path);
};

// Registers the window's dialogs and the grid's Excel format with the sheet model; the
// program calls it once at start.
void register_workbook_ui();

}  // namespace workbook
