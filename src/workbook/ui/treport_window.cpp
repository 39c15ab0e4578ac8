/*
 * Runs the workbook window: a formula line (cell_editor) above a QTableView on sheet_table_model,
 * above a tab bar of the sheets, with menus whose handlers mostly call the sheet_book. The book
 * holds the active sheet, the active cell and the selection. view_selection_to_book and
 * book_selection_to_view copy these between the view's selection model and the book, and syncing_
 * stops each direction from echoing the other. The book's change notices arrive in book_changed.
 * There the title, status bar, column widths, model, tabs, selection and formula line are brought
 * up to date, in that order. Keys of an open cell editor go through cell_delegate, and keys of the
 * grid, the formula line and F7 anywhere in the window go through eventFilter.
 */
#include "workbook/ui/treport_window.h"

#include "workbook/workbook_files_setup.h"

#include "basics/file_names.h"
#include "basics/settings.h"
#include "objects/object_window.h"
#include "objects/workbook_cells.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "workbook/format_cells_model.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/ui/cell_clipboard.h"
#include "workbook/ui/format_cells_dialog.h"
#include "workbook/ui/sheet_table_model.h"
#include "workbook/ui/tselection_manager.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTableView>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace workbook {

namespace {

// Ends an edit with the office programs' keys: Enter moves down, Tab right, Shift the other
// way; Escape drops the edit (the base class does that).
class cell_delegate : public QStyledItemDelegate {
public:
    // move receives the row and column step after a commit. array_entry receives the raw text of a
    // Ctrl+Shift+Enter.
    cell_delegate(std::function<void(int, int)> move, std::function<void(const QString&)> array_entry, QObject* parent)
        : QStyledItemDelegate(parent), move_(std::move(move)), array_entry_(std::move(array_entry)) {}

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            const bool shift = e->modifiers() & Qt::ShiftModifier;
            auto* line = qobject_cast<QLineEdit*>(editor);
            if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && shift &&
                (e->modifiers() & Qt::ControlModifier) && line) {
                // Ctrl+Shift+Enter: an array formula, as in the office programs.
                const QString text = line->text();
                // RevertModelCache closes the editor without committing. The typed text reaches
                // the book only through array_entry_, as an array entry, never as plain text.
                emit closeEditor(line, QAbstractItemDelegate::RevertModelCache);
                array_entry_(text);
                return true;
            }
            int dr = 0, dc = 0;
            switch (e->key()) {
            case Qt::Key_Return:
            // Enter steps one row down and Shift+Enter one row up. Tab steps one column right.
            case Qt::Key_Enter: dr = shift ? -1 : 1; break;
            case Qt::Key_Tab: dc = shift ? -1 : 1; break;
            // Qt delivers Shift+Tab as Key_Backtab, so this is the leftward step.
            case Qt::Key_Backtab: dc = -1; break;
            default: return QStyledItemDelegate::eventFilter(editor, event);
            }
            auto* w = qobject_cast<QWidget*>(editor);
            if (!w)
                return false;
            // The commit comes before the move, so the text lands in the cell being edited and not
            // in the one the cursor moves to.
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            move_(dr, dc);
            return true;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    std::function<void(int, int)> move_;
    std::function<void(const QString&)> array_entry_;
};

}  // namespace

Treport_window::Treport_window(QWidget* owner) : QMainWindow(owner), book_(std::make_unique<sheet_book>())
{
    setObjectName(QStringLiteral("report_window"));
    setWindowTitle(QStringLiteral("Workbook"));
    // A tool window of its owner, not a child drawn inside it.
    setWindowFlag(Qt::Window, true);
    resize(760, 520);

    // Whether the book uses its historic component follows the never_use_f1book setting, negated.
    book_->set_historic_component(!basics::settings().never_use_f1book);
    // Objects paste text; an office suite's HTML table gives its numbers exactly.
    book_->set_clipboard_source([this] { return clipboard_cells_text(book_->decimal_point()); });
    // Whatever the book wants shown brings this window forward.
    book_->set_show_handler([this] { show_window(); });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    cell_editor = new QLineEdit(central);
    cell_editor->setObjectName(QStringLiteral("cell_editor"));
    spreadsheet = new QTableView(central);
    spreadsheet->setObjectName(QStringLiteral("spreadsheet"));
    sheet_tabs = new QTabBar(central);
    sheet_tabs->setObjectName(QStringLiteral("sheet_tabs"));
    sheet_tabs->setShape(QTabBar::RoundedSouth);
    sheet_tabs->setExpanding(false);
    sheet_tabs->setDrawBase(false);
    layout->addWidget(cell_editor);
    layout->addWidget(spreadsheet, 1);
    layout->addWidget(sheet_tabs);
    setCentralWidget(central);
    // Typing goes into the grid from the start, as in the office programs.
    setTabOrder(spreadsheet, cell_editor);
    spreadsheet->setFocus();

    model_ = new sheet_table_model(*book_, this);
    spreadsheet->setModel(model_);
    // Fixed section sizes keep a million rows as cheap as a hundred.
    spreadsheet->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    spreadsheet->verticalHeader()->setDefaultSectionSize(20);
    spreadsheet->verticalHeader()->setMinimumWidth(44);
    spreadsheet->horizontalHeader()->setDefaultSectionSize(80);
    spreadsheet->setWordWrap(false);
    // AnyKeyPressed lets a typed character open the editor on the current cell, so typing replaces
    // the cell as in the office programs.
    spreadsheet->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // The book keeps one rectangle. view_selection_to_book reduces any selection to the bounding
    // box of its ranges.
    spreadsheet->setSelectionMode(QAbstractItemView::ContiguousSelection);
    spreadsheet->setItemDelegate(new cell_delegate([this](int dr, int dc) { move_active_cell(dr, dc); },
                                                   [this](const QString& text) { enter_array_formula(text); },
                                                   spreadsheet));

    // The selection manager writes ranges into the book through the first function. It asks the
    // second for the used and visible extents, all 1-based.
    selection_manager_ = new TSelectionManager(
        [this](const cell_range& r) { book_->set_selection(r); },
        [this] {
            TSelectionManager::extent e;
            const int s = book_->active_sheet();
            e.last_used_row = book_->last_row(s);
            e.last_used_column = book_->last_column(s);
            const QRect v = spreadsheet->viewport()->rect();
            const int row = spreadsheet->rowAt(v.bottom()), column = spreadsheet->columnAt(v.right());
            // rowAt gives -1 when the viewport's bottom edge lies below the last row. All of the
            // model's rows then count as visible.
            e.last_visible_row = row < 0 ? model_->rowCount() : row + 1;
            e.last_visible_column = column < 0 ? model_->columnCount() : column + 1;
            return e;
        },
        this);
    selection_manager_->attach(spreadsheet);

    create_menus();

    // From here on, every change of the book reaches book_changed.
    book_->set_change_listener([this](const change_notice& n) { book_changed(n); });
    // Both a move of the current cell and a change of the selection are copied into the book.
    connect(spreadsheet->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { view_selection_to_book(); });
    connect(spreadsheet->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { view_selection_to_book(); });
    // After a reset the selection model is empty, so the book's selection is put back into it.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // A new model state comes with a new selection model state: fill it again.
        book_selection_to_view();
    });
    connect(spreadsheet, &QAbstractItemView::clicked, this, [this] { update_cell_editor(); });
    connect(spreadsheet->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { update_cell_editor(); });
    // Return in the formula line stores its text as a plain entry in the active cell and gives the
    // grid the focus again. Ctrl+Shift+Enter is taken by eventFilter before this.
    connect(cell_editor, &QLineEdit::returnPressed, this, [this] {
        book_->set_text(book_->active_sheet(), book_->active_row(), book_->active_column(), cell_editor->text());
        show_window();
        spreadsheet->setFocus();
    });
    connect(sheet_tabs, &QTabBar::currentChanged, this, [this](int i) {
        // rebuild_tabs sets the current tab under syncing_, and that guard keeps the change from
        // turning back into set_active_sheet. The index is -1 when the bar has no tabs.
        if (!syncing_ && i >= 0 && i != book_->active_sheet())
            book_->set_active_sheet(i);
    });
    // Scrolling near the end of either scroll bar adds rows or columns.
    connect(spreadsheet->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { grow_with_scrolling(); });
    connect(spreadsheet->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { grow_with_scrolling(); });
    spreadsheet->installEventFilter(this);
    cell_editor->installEventFilter(this);
    // F7 released anywhere in the window.
    qApp->installEventFilter(this);

    // The tabs, selection and formula line are filled from the book before it is installed as the
    // objects' workbook.
    rebuild_tabs();
    book_selection_to_view();
    update_cell_editor();
    // The book becomes the workbook of objects only after the window is fully built, and the
    // destructor undoes this.
    objects::install_workbook(book_.get());
}

Treport_window::~Treport_window()
{
    // The application-wide filter goes first, so no event reaches a window that is half torn down.
    qApp->removeEventFilter(this);
    // The installed workbook is cleared only when it is still this book. A book installed later
    // stays in place.
    if (objects::workbook() == book_.get())
        objects::install_workbook(nullptr);
    // The listeners are cleared so that changes during teardown no longer call into this window or
    // its widgets.
    book_->set_change_listener({});
    book_->set_show_handler({});
    // The view goes while the book it shows is still there.
    selection_manager_->detach();
    spreadsheet->removeEventFilter(this);
    // Deleting the central widget destroys the grid, the formula line and the tabs while book_, a
    // member, still exists. book_ is destroyed only after this body.
    delete centralWidget();
    spreadsheet = nullptr;
}

// Builds "caption|pattern|caption|pattern…", with the spaces in each pattern turned into ';'. For
// example, a pattern "*.a *.b" becomes "*.a;*.b".
QString Treport_window::file_filter()
{
    QStringList parts;
    for (const workbook::file_filter& f : file_filters())
        parts << f.caption << QString(f.pattern).replace(QLatin1Char(' '), QLatin1Char(';'));
    return parts.join(QLatin1Char('|'));
}

void Treport_window::create_menus()
{
    QMenuBar* bar = menuBar();
    // item adds a command to a submenu. top puts a command directly on the menu bar. menu adds a
    // submenu and names its action with the menu's name plus "_action". Every action carries the
    // object name given here.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (Treport_window::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto top = [this, bar](const char* name, const QString& caption, void (Treport_window::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto menu = [this, bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("_action"));
        return m;
    };
    using W = Treport_window;
    File1 = menu("File1", QStringLiteral("File"));
    Open1 = item(File1, "Open1", QStringLiteral("Open"), &W::Open1Click);
    Saveas1 = item(File1, "Saveas1", QStringLiteral("SaveAs"), &W::Saveas1Click);
    Worksheet1 = menu("Worksheet1", QStringLiteral("Worksheet"));
    New1 = item(Worksheet1, "New1", QStringLiteral("New"), &W::New1Click);
    Rename1 = item(Worksheet1, "Rename1", QStringLiteral("Rename"), &W::Rename1Click);
    Delete1 = item(Worksheet1, "Delete1", QStringLiteral("Delete last worksheet"), &W::Delete1Click);
    Copy1 = menu("Copy1", QStringLiteral("&Copy"));
    // Opening the Copy menu already copies the used part of the selection to the clipboard, before
    // any of its items is chosen.
    connect(Copy1, &QMenu::aboutToShow, this, &W::Copy1Click);
    toclipboard1 = item(Copy1, "toclipboard1", QStringLiteral("to clipboard"), &W::toclipboard1Click);
    downwardsalongcolumntotheleft1 = item(Copy1, "downwardsalongcolumntotheleft1",
                                          QStringLiteral("downwards along column to the left"),
                                          &W::downwardsalongcolumntotheleft1Click);
    totherightalongrowabove1 = item(Copy1, "totherightalongrowabove1", QStringLiteral("to the right along row above"),
                                    &W::totherightalongrowabove1Click);
    Paster1 = top("Paster1", QStringLiteral("&Paste"), &W::Paster1Click);
    Clear1 = menu("Clear1", QStringLiteral("Clear"));
    thissheet1 = item(Clear1, "thissheet1", QStringLiteral("this sheet"), &W::thissheet1Click);
    wholeworkbook1 = item(Clear1, "wholeworkbook1", QStringLiteral("whole workbook"), &W::wholeworkbook1Click);
    // F7 acts on release (FormKeyUp); the caption shows the key.
    est1 = top("est1", QStringLiteral("Main view"), &W::est1Click);
    est1->setToolTip(QStringLiteral("F7"));
    Format1 = top("Format1", QStringLiteral("Format"), &W::Format1Click);
    Select1 = menu("Select1", QStringLiteral("Select"));
    downwards1 = item(Select1, "downwards1", QStringLiteral("downwards"), &W::downwards1Click);
    upwards1 = item(Select1, "upwards1", QStringLiteral("upwards"), &W::upwards1Click);
    totheright1 = item(Select1, "totheright1", QStringLiteral("to the right"), &W::totheright1Click);
    totheleft1 = item(Select1, "totheleft1", QStringLiteral("to the left"), &W::totheleft1Click);
    Blockdownandright1 =
        item(Select1, "Blockdownandright1", QStringLiteral("Block (down and right)"), &W::Blockdownandright1Click);
    Blockupandleft1 = item(Select1, "Blockupandleft1", QStringLiteral("Block (up and left)"), &W::Blockupandleft1Click);
    Actions1 = menu("Actions1", QStringLiteral("Actions"));
    Savedatablockasindividualspectravertical1 =
        item(Actions1, "Savedatablockasindividualspectravertical1",
             QStringLiteral("Save data block as individual spectra (vertical)"),
             &W::Savedatablockasindividualspectravertical1Click);
    // After the designed menus, as in the object windows: "?" (F1).
    Help1 = top("Help1", QStringLiteral("?"), &W::Help1Click);
    // F1 is the standard help key. Adding the action to the window as well keeps its shortcut
    // among the window's actions.
    Help1->setShortcut(QKeySequence::HelpContents);
    Help1->setToolTip(QStringLiteral("Help on the workbook (F1)"));
    addAction(Help1);
}

// ---- Keeping the view and the book together ----

void Treport_window::book_changed(const change_notice& n)
{
    // The title's mark is set on the first cell change only. Later changes find isWindowModified
    // already true.
    if (n.cells && !isWindowModified())
        update_title(true);
    if (n.cells || n.everything) {
        // A loop of formulas shows #REF! in its cells; the status bar says where it is.
        const QString loop = book_->circular_reference();
        if (!loop.isEmpty())
            statusBar()->showMessage(QStringLiteral("Circular reference: %1 depends on itself.").arg(loop));
        else if (statusBar()->currentMessage().startsWith(QLatin1String("Circular reference")))
            statusBar()->clearMessage();
    }
    // A new sheet or a change to everything checks the whole used range of the active sheet. The
    // max(1, …) keeps the range valid when the sheet has no used cells.
    if (n.sheets || n.everything)
        widen_for_numbers({1, 1, std::max(1, book_->last_row(book_->active_sheet())),
                           std::max(1, book_->last_column(book_->active_sheet()))});
    else if (n.cells && n.sheet == book_->active_sheet())
        widen_for_numbers(*n.cells);
    // A change of sheets resets the model, and the modelReset handler then restores the selection.
    // The explicit copy below is skipped in that case, so it does not run twice.
    const bool restore = n.sheets;
    // The model grows or resets before the tabs and the selection are touched, so the selection's
    // indices exist.
    model_->book_changed(n);
    if (n.sheets)
        rebuild_tabs();
    if (n.selection && !restore)
        book_selection_to_view();
    if (n.selection || n.cells)
        update_cell_editor();
}

void Treport_window::rebuild_tabs()
{
    // syncing_ keeps the tab bar's currentChanged signals from calling set_active_sheet while the
    // tabs are rebuilt.
    syncing_ = true;
    // Surplus tabs are removed from the end. Existing tabs are renamed in place, and missing ones
    // are appended.
    while (sheet_tabs->count() > book_->sheet_count())
        sheet_tabs->removeTab(sheet_tabs->count() - 1);
    for (int i = 0; i < book_->sheet_count(); ++i) {
        if (i < sheet_tabs->count())
            sheet_tabs->setTabText(i, book_->sheet_name(i));
        else
            sheet_tabs->addTab(book_->sheet_name(i));
    }
    sheet_tabs->setCurrentIndex(book_->active_sheet());
    syncing_ = false;
}

void Treport_window::view_selection_to_book()
{
    // A change made by book_selection_to_view is not written back into the book.
    if (syncing_)
        return;
    QItemSelectionModel* sm = spreadsheet->selectionModel();
    const QModelIndex current = sm->currentIndex();
    // With no current cell there is nothing to place in the book.
    if (!current.isValid())
        return;
    // An empty selection still yields a range: the current cell alone.
    cell_range r{current.row() + 1, current.column() + 1, current.row() + 1, current.column() + 1};
    const QItemSelection sel = sm->selection();
    if (!sel.isEmpty()) {
        // The start is an inverted box that any selection range shrinks into its bounding box. For
        // example, 0-based ranges of rows 2–3 and 5–6 give rows 3 to 7.
        r = {max_rows, max_columns, 1, 1};
        for (const QItemSelectionRange& x : sel) {
            r.top = std::min(r.top, x.top() + 1);
            r.left = std::min(r.left, x.left() + 1);
            r.bottom = std::max(r.bottom, x.bottom() + 1);
            r.right = std::max(r.right, x.right() + 1);
        }
    }
    // While syncing_ is set, the book's selection notice cannot copy the range back into the view.
    // The begin_update and end_update calls bracket the active cell and the selection as one
    // update.
    syncing_ = true;
    book_->begin_update();
    book_->set_active_cell(current.row() + 1, current.column() + 1);
    book_->set_selection(r);
    book_->end_update();
    syncing_ = false;
    update_cell_editor();
}

void Treport_window::book_selection_to_view()
{
    if (syncing_)
        return;
    const cell_range r = book_->selection();
    // Indices beyond rowCount are invalid in Qt, so the model grows first to hold the whole
    // selection.
    model_->ensure_rows(r.bottom + sheet_table_model::spare_rows);
    model_->ensure_columns(r.right + sheet_table_model::spare_columns);
    syncing_ = true;
    QItemSelectionModel* sm = spreadsheet->selectionModel();
    // NoUpdate moves only the current cell. The select call that follows then replaces the
    // selection with the book's range.
    sm->setCurrentIndex(model_->index(book_->active_row() - 1, book_->active_column() - 1),
                        QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(model_->index(r.top - 1, r.left - 1), model_->index(r.bottom - 1, r.right - 1)),
               QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void Treport_window::grow_with_scrolling()
{
    // Near the end of the rows or columns there are always more to scroll into.
    QScrollBar* v = spreadsheet->verticalScrollBar();
    // A bar with maximum 0 cannot scroll. Within 2 steps of the end, 200 more rows are added.
    // Columns get 10 more within 1 step.
    if (v->maximum() > 0 && v->value() >= v->maximum() - 2)
        model_->ensure_rows(model_->rowCount() + 200);
    QScrollBar* h = spreadsheet->horizontalScrollBar();
    if (h->maximum() > 0 && h->value() >= h->maximum() - 1)
        model_->ensure_columns(model_->columnCount() + 10);
}

cell_range Treport_window::used_part(const cell_range& r) const
{
    // Whole rows or columns reach far beyond the cells: copy what is used.
    const int s = book_->active_sheet();
    cell_range u = r;
    // The range is cut at the last used row and column, but never above its own top or left edge,
    // so it keeps at least one row and one column. For example, rows 1 to max_rows with last row
    // 30 give rows 1–30. Rows 50–60 on the same sheet give row 50 alone.
    u.bottom = std::max(r.top, std::min(r.bottom, book_->last_row(s)));
    u.right = std::max(r.left, std::min(r.right, book_->last_column(s)));
    return u;
}

// The formula line shows the active cell's text as the book gives it.
void Treport_window::update_cell_editor() { cell_editor->setText(book_->active_cell_text()); }

void Treport_window::enter_array_formula(const QString& typed)
{
    // A formula goes into every cell of the selection as one array block (the active cell
    // alone when the selection is large or elsewhere); other text is entered as typed.
    QString text = typed;
    // "=A1*2" becomes "{=A1*2}". A lone "=" is left as it is.
    if (text.size() > 1 && text.startsWith(QLatin1Char('=')))
        text = QLatin1Char('{') + text + QLatin1Char('}');
    const int s = book_->active_sheet(), row = book_->active_row(), column = book_->active_column();
    cell_range r = book_->selection();
    // A block needs the active cell inside the selection and at most 65536 cells. The product is
    // taken in long long so a whole-sheet selection cannot overflow. For example, 300×300 = 90000
    // cells fills only the active cell.
    const bool block = is_array_formula_text(text) && row >= r.top && row <= r.bottom && column >= r.left &&
                       column <= r.right && (long long)(r.bottom - r.top + 1) * (r.right - r.left + 1) <= 65536;
    if (!block)
        r = {row, column, row, column};
    {
        // The update bracket closes at the end of this block, before the formula line is
        // refreshed.
        objects::workbook_update bulk(*book_);
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                book_->set_text(s, y, x, text);
    }
    update_cell_editor();
    show_window();
}

void Treport_window::move_active_cell(int drow, int dcolumn)
{
    const QModelIndex current = spreadsheet->currentIndex();
    // The view's 0-based indices are clamped to the sheet. Without a current cell the move starts
    // from A1.
    const int row = std::clamp((current.isValid() ? current.row() : 0) + drow, 0, max_rows - 1);
    const int column = std::clamp((current.isValid() ? current.column() : 0) + dcolumn, 0, max_columns - 1);
    // Room is made before index() is called, because index() is invalid beyond the model's counts.
    model_->ensure_rows(row + 1 + sheet_table_model::spare_rows);
    model_->ensure_columns(column + 1 + sheet_table_model::spare_columns);
    const QModelIndex next = model_->index(row, column);
    // ClearAndSelect collapses any selection to the new cell.
    spreadsheet->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    spreadsheet->scrollTo(next);
}

void Treport_window::widen_for_numbers(const cell_range& r)
{
    // A number cut short would read as another number: its column grows to show it whole.
    // Wide changes (a paste of a whole sheet) look at their first rows and columns only.
    const int s = book_->active_sheet();
    const QFontMetrics metrics(spreadsheet->font());
    // At most 2001 rows are checked, and none beyond the used range. For example, rows 1 to
    // 1,000,000 with last row 50 check rows 1–50. Columns are likewise capped at 256.
    const int bottom = std::min({r.bottom, r.top + 2000, std::max(r.top, book_->last_row(s))});
    const int right = std::min({r.right, r.left + 255, std::max(r.left, book_->last_column(s))});
    for (int c = r.left; c <= right; ++c) {
        int need = 0;
        for (int row = r.top; row <= bottom; ++row) {
            const cell_kind k = book_->kind(s, row, c);
            // Text cells and formulas with text results are ignored. Their cut-off text does not
            // read as another number.
            if (k == cell_kind::number || (k == cell_kind::formula && book_->numeric_value(s, row, c)))
                need = std::max(need, metrics.horizontalAdvance(book_->display_text(s, row, c)) + 12);
        }
        // Columns only grow here and never narrow.
        if (need > spreadsheet->columnWidth(c - 1))
            spreadsheet->setColumnWidth(c - 1, need);
    }
}

void Treport_window::update_title(bool modified)
{
    QString title = QStringLiteral("Workbook");
    // For example, a file "data.xls" with changes shows "Workbook - data.xls*".
    if (!file_name_.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(file_name_).fileName();
    // The mark shows from the first change on (a fresh window keeps its plain caption); the
    // placeholder comes before the mark is set.
    if (!file_name_.isEmpty() || modified)
        title += QStringLiteral("[*]");
    setWindowTitle(title);
    setWindowModified(modified);
}

void Treport_window::set_file(const QString& path)
{
    file_name_ = path;
    // Naming a file, after a load or a save, clears the modified mark.
    update_title(false);
}

void Treport_window::show_window()
{
    show();
    raise();
}

bool Treport_window::grid_key(QKeyEvent* e)
{
    // The window's own copy and paste, not the view's single-cell text copy.
    if (e->matches(QKeySequence::Copy)) {
        toclipboard1Click();
        return true;
    }
    if (e->matches(QKeySequence::Paste)) {
        Paster1Click();
        return true;
    }
    // Delete counts only without modifiers, apart from the keypad flag.
    if (e->key() == Qt::Key_Delete && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        clear_selected_cells();
        return true;
    }
    return false;
}

void Treport_window::clear_selected_cells()
{
    const int s = book_->active_sheet();
    // Only the used part is cleared. A whole-column selection does not visit a million empty
    // cells.
    const cell_range u = used_part(book_->selection());
    ui::busy_cursor busy;
    // The whole clear runs inside one workbook update bracket.
    objects::workbook_update bracket(*book_);
    // Contents go; fills and formats stay, as office suites do on Delete.
    for (int r = u.top; r <= u.bottom; ++r)
        for (int c = u.left; c <= u.right; ++c)
            book_->clear_cell(s, r, c);
}

bool Treport_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cell_editor && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        // Ctrl+Shift+Enter in the formula line enters an array formula. Other modifiers, such as
        // the keypad flag, may also be held. The event is consumed, so the line edit never handles
        // this Enter itself.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & both) == both) {
            enter_array_formula(cell_editor->text());
            spreadsheet->setFocus();
            return true;
        }
    }
    if (watched == spreadsheet && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Copy, paste and a plain Delete are the grid's own keys. They are handled by grid_key and
        // never reach the view's bindings.
        const bool ours = e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
                          (e->key() == Qt::Key_Delete && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
        if (ours && event->type() == QEvent::ShortcutOverride) {
            // Taken here before any shortcut of the window sees it.
            event->accept();
            return true;
        }
        if (ours)
            return grid_key(e);
        if (e->key() == Qt::Key_F2 && event->type() == QEvent::KeyPress && e->modifiers() == Qt::NoModifier) {
            // F2 edits the cell as it is, the cursor at its end (the view would select it all).
            spreadsheet->edit(spreadsheet->currentIndex());
            // After edit(), the focus widget is the editor just opened.
            if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                line->deselect();
                line->end(false);
            }
            return true;
        }
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // This applies only when no editor is open, so the grid itself has the key. Enter moves
        // down and Shift+Enter moves up. Other modifiers such as Ctrl let the key pass on.
        if (enter && event->type() == QEvent::KeyPress &&
            (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier) {
            move_active_cell(e->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (watched == spreadsheet) {
            const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
            // After any key release in the grid the formula line shows the active cell again,
            // except while Ctrl and Shift are both held.
            if ((e->modifiers() & both) != both)
                update_cell_editor();
        }
        // F7 released in any part of this window; the window itself takes it once.
        auto* w = qobject_cast<QWidget*>(watched);
        // The application filter sees every widget. window() == this limits it to this window's
        // widgets. The window itself is left to keyReleaseEvent, and an auto-repeated release
        // never counts, so held F7 acts once.
        if (e->key() == Qt::Key_F7 && !e->isAutoRepeat() && w && w != this && w->window() == this) {
            FormKeyUp(e->key());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Treport_window::keyReleaseEvent(QKeyEvent* event)
{
    // This handles F7 when the window itself has the key.
    if (event->key() == Qt::Key_F7 && !event->isAutoRepeat())
        FormKeyUp(event->key());
    else
        QMainWindow::keyReleaseEvent(event);
}

void Treport_window::FormKeyUp(int key)
{
    // Any other key does nothing here.
    if (key == Qt::Key_F7)
        est1Click();
}

// ---- File ----

void Treport_window::Open1Click()
{
    ui::file_dialog_spec spec;
    spec.title = QStringLiteral("Open");
    spec.filter = file_filter();
    spec.default_extension = QStringLiteral("xls");
    const auto choice = ui::services().open_file(spec);
    if (!choice || choice->file_name.isEmpty())
        return;
    ui::busy_cursor busy;
    // When filter_for_file yields 6, the book reads the file itself with load_binary_dump. A
    // failure shows no message and keeps the previous file name.
    if (filter_for_file(choice->filter_index, choice->file_name) == 6) {
        if (book_->load_binary_dump(choice->file_name))
            set_file(choice->file_name);
        return;
    }
    // On failure the message is shown and the book keeps its cells.
    const read_result r = open_workbook_file(choice->filter_index, choice->file_name, book_->historic_component());
    if (!r.ok()) {
        ui::show_message(r.message);
        return;
    }
    book_->from_book_data(*r.book);
    // set_file comes after the load, so the title ends unmodified whatever notices the load
    // raised.
    set_file(choice->file_name);
}

void Treport_window::Saveas1Click()
{
    ui::file_dialog_spec spec;
    spec.title = QStringLiteral("SaveAs");
    spec.filter = file_filter();
    spec.default_extension = QStringLiteral("xls");
    spec.overwrite_prompt = true;
    const auto choice = ui::choose_save_file(spec);
    if (!choice || choice->file_name.isEmpty())
        return;
    ui::busy_cursor busy;
    if (filter_for_file(choice->filter_index, choice->file_name) == 6) {
        // The path actually written comes from saved_path and may differ from the chosen name. The
        // title takes that path.
        const QString path = saved_path(6, choice->file_name);
        if (book_->save_binary_dump(path))
            set_file(path);
        return;
    }
    const write_result w =
        save_workbook_file(choice->filter_index, choice->file_name, book_->to_book_data(), book_->historic_component());
    // A message is shown whenever the writer returns one, whether the save succeeded or not.
    if (!w.message.isEmpty())
        ui::show_message(w.message);
    // The window takes the writer's path, not the name typed in the dialog.
    if (w.ok)
        set_file(w.path);
}

// ---- Worksheet ----

void Treport_window::New1Click() { book_->append_sheet(); }

void Treport_window::Rename1Click()
{
    const int s = book_->active_sheet();
    const auto name =
        ui::services().input_box(QStringLiteral("Worksheet name"), QStringLiteral("New name: "), book_->sheet_name(s));
    // A sheet without a name could not be saved or addressed: an empty answer keeps it too.
    if (name && !name->trimmed().isEmpty())
        book_->rename_sheet(s, *name);
}

void Treport_window::Delete1Click()
{
    // With no sheet there is nothing to delete, and the book is not asked.
    if (book_->sheet_count() >= 1)
        book_->delete_last_sheet();
}

// ---- Copy and paste ----

void Treport_window::Copy1Click() { toclipboard1Click(); }

// The selection is cut to the used part, so whole columns copy only their used rows.
void Treport_window::toclipboard1Click() { copy_cells_to_clipboard(*book_, used_part(book_->selection())); }

void Treport_window::downwardsalongcolumntotheleft1Click() { book_->copy_downwards_along_column_to_the_left(); }

void Treport_window::totherightalongrowabove1Click() { book_->copy_to_the_right_along_row_above(); }

void Treport_window::Paster1Click()
{
    ui::busy_cursor busy;
    objects::workbook_update bracket(*book_);
    // The busy cursor and one update bracket span the whole paste. A clipboard with nothing usable
    // changes nothing and shows no message.
    paste_cells_from_clipboard(*book_, book_->active_row(), book_->active_column());
}

// ---- Clear, main view, format ----

void Treport_window::thissheet1Click() { book_->clear_sheet(); }

void Treport_window::wholeworkbook1Click() { book_->clear_workbook(); }

void Treport_window::est1Click()
{
    // The main view shows only when the owner is a full object window. Otherwise F7 and the menu
    // item do nothing.
    if (auto* owner = dynamic_cast<objects::full_object_window*>(parentWidget()))
        owner->show_view();
}

void Treport_window::Help1Click()
{
    const QString file = basics::program_folder_file_short(QStringLiteral("Tracto.hlp"));
    // When the help cannot be opened, a message names the file that was looked for.
    if (!platform::current().open_help(file, platform::platform_services::help_workbook))
        ::ui::show_message(QStringLiteral("The help file \"%1\" is not available.").arg(file));
}

void Treport_window::Format1Click()
{
    const cell_range sel = book_->selection();
    const int s = book_->active_sheet();
    // The dialog starts from the active cell's number format; the fill starts as
    // "unchanged", so that a number format alone leaves the colours alone.
    const cell_format current = book_->format(s, book_->active_row(), book_->active_column());
    format_cells_model m;
    // Only the number format and decimals come from the active cell. palette_index and
    // clear_colour keep the model's starting values, which the dialog shows as "(unchanged)".
    m.format = number_format(current.style);
    m.decimals = current.decimals;
    if (!ui::services().run_dialog(m))
        return;
    ui::busy_cursor busy;
    objects::workbook_update bracket(*book_);
    // The number format goes to the whole selection, with the style clamped to the range 0 to
    // percent.
    book_->set_number_format(sel, cell_format::style_t(std::clamp(int(m.format), 0, int(cell_format::percent))),
                             m.decimals);
    // Without a new colour or a clear, only the number format changes.
    if (m.palette_index < 0 && !m.clear_colour)
        return;
    // Colour the used part; whole columns need no million brushes.
    const cell_range u = used_part(sel);
    for (int r = u.top; r <= u.bottom; ++r)
        for (int c = u.left; c <= u.right; ++c)
            book_->set_brush(s, r, c, m.clear_colour ? -1 : m.palette_index);
}

// ---- Select ----

void Treport_window::downwards1Click() { book_->select_downwards(); }
void Treport_window::upwards1Click() { book_->select_upwards(); }
void Treport_window::totheright1Click() { book_->select_to_the_right(); }
void Treport_window::totheleft1Click() { book_->select_to_the_left(); }
void Treport_window::Blockdownandright1Click() { book_->select_block_down_and_right(); }
void Treport_window::Blockupandleft1Click() { book_->select_block_up_and_left(); }

// ---- Actions ----

void Treport_window::Savedatablockasindividualspectravertical1Click()
{
    // A cancelled folder dialog empties last_export_folder.
    last_export_folder =
        ui::services().choose_folder(QStringLiteral("Select database"), last_export_folder).value_or(QString());
    // The base name is still asked for after a cancelled folder dialog. Cancelling this box keeps
    // the previous name.
    if (const auto base = ui::services().input_box(QStringLiteral("Export filename"),
                                                   QStringLiteral("Enter the basic export filename: "),
                                                   last_export_base_name))
        last_export_base_name = *base;
    if (last_export_folder.isEmpty())
        return;  // no folder chosen: nothing to write into
    // The export uses the remembered folder and base name, so they are offered again the next
    // time.
    book_->export_data_block(last_export_folder, last_export_base_name);
}

// ---- Registration ----

void register_workbook_ui()
{
    // The file formats are installed before the dialog is registered.
    install_workbook_files();
    register_format_cells_dialog([] {
        // At each opening, the palette comes from the installed workbook when it is a sheet_book.
        // Otherwise the standard palette is used.
        std::array<basics::colour_value, palette_size> p = standard_palette();
        if (auto* w = dynamic_cast<sheet_book*>(objects::workbook()))
            for (int i = 0; i < palette_size; ++i)
                p[std::size_t(i)] = w->palette_colour(i);
        return p;
    });
}

}  // namespace workbook
