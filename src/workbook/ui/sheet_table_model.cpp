/*
 * Presents the active sheet of a sheet_book to Qt views. The view's 0-based row and column indices
 * become the book's 1-based ones by adding 1 in every accessor. The row and column counts are kept
 * here and not in the book. fit_to_book sets them outright, but only on construction and inside a
 * model reset. Everywhere else they only grow, through ensure_rows and ensure_columns, which
 * announce the new rows and columns. book_changed chooses between a full reset and in-place
 * dataChanged signals, so that an open editor survives ordinary edits. Edits go directly to the
 * book's set_text.
 */
#include "workbook/ui/sheet_table_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace workbook {

namespace {

// The colour_value byte layout is red in the low byte, then green, then blue, as in the format
// dialog's swatches.
QColor qt_colour(basics::colour_value c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

sheet_table_model::sheet_table_model(sheet_book& book, QObject* parent)
    : QAbstractTableModel(parent), book_(book)
{
    fit_to_book();
}

void sheet_table_model::fit_to_book()
{
    const int s = book_.active_sheet();
    const cell_range sel = book_.selection();
    // The row count is the largest of the last used row, the selection's bottom and 100, plus
    // spare_rows, capped at max_rows. For example, with last row 40 and selection bottom 10 this
    // gives 100 + 100 = 200 rows. The counts change here without insert signals, so this may run
    // only before a view attaches or between beginResetModel and endResetModel.
    rows_ = std::min(max_rows, std::max({book_.last_row(s), sel.bottom, 100}) + spare_rows);
    // Columns work the same way with a floor of 26 and spare_columns added, so an almost empty
    // sheet shows 26 + 20 = 46 columns.
    columns_ = std::min(max_columns, std::max({book_.last_column(s), sel.right, 26}) + spare_columns);
}

// A valid parent gets 0 rows, which keeps the model a flat table with no children.
int sheet_table_model::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int sheet_table_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

void sheet_table_model::ensure_rows(int rows)
{
    // Requests beyond max_rows are clipped, and requests at or below the current count do nothing,
    // so this never shrinks the model. For example, with 200 rows, ensure_rows(350) announces the
    // new rows 200 to 349.
    rows = std::min(rows, max_rows);
    if (rows <= rows_)
        return;
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

void sheet_table_model::ensure_columns(int columns)
{
    columns = std::min(columns, max_columns);
    if (columns <= columns_)
        return;
    beginInsertColumns({}, columns_, columns - 1);
    columns_ = columns;
    endInsertColumns();
}

QVariant sheet_table_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Qt's indices start at 0 and the book's start at 1, so view cell (0, 0) is the book's A1.
    const int row = index.row() + 1, column = index.column() + 1, s = book_.active_sheet();
    switch (role) {
    case Qt::DisplayRole:
        // An empty cell gives no display value, so the view paints nothing there. EditRole instead
        // gives the typed text, so an editor opens on the formula and not on its result.
        return book_.kind(s, row, column) == cell_kind::empty ? QVariant() : QVariant(book_.display_text(s, row, column));
    case Qt::EditRole:
        return book_.typed_text(s, row, column);
    case Qt::BackgroundRole: {
        // A brush outside the palette range, including -1, means no fill, and the view's own
        // background shows.
        const int b = book_.brush(s, row, column);
        if (b < 0 || b >= palette_size)
            return {};
        return QBrush(qt_colour(book_.palette_colour(b)));
    }
    case Qt::ForegroundRole: {
        // A font colour from the cell's format comes first. Only without one is the text colour
        // chosen against the fill.
        if (const int f = book_.format(s, row, column).font_colour; f >= 0 && f < palette_size)
            return QBrush(qt_colour(book_.palette_colour(f)));
        // Text stays readable on dark fills.
        const int b = book_.brush(s, row, column);
        if (b < 0 || b >= palette_size)
            return {};
        const QColor c = qt_colour(book_.palette_colour(b));
        // A fill whose lightness is below 110 gets white text, and any other fill gets black. For
        // example, a dark fill of lightness 40 gets white text.
        return QBrush(c.lightness() < 110 ? Qt::white : Qt::black);
    }
    case Qt::TextAlignmentRole: {
        const cell_kind k = book_.kind(s, row, column);
        // A formula aligns right like a number only when it currently yields a numeric value. A
        // formula with a text result aligns left.
        const bool number = k == cell_kind::number || (k == cell_kind::formula && book_.numeric_value(s, row, column));
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

bool sheet_table_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // No dataChanged is sent from here. The repaint relies on the book's change notice reaching
    // book_changed.
    book_.set_text(book_.active_sheet(), index.row() + 1, index.column() + 1, value.toString());
    return true;
}

QVariant sheet_table_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Both headers are 1-based: section 0 is shown as column "A" and as row "1".
    return o == Qt::Horizontal ? column_name(section + 1) : QString::number(section + 1);
}

Qt::ItemFlags sheet_table_model::flags(const QModelIndex& index) const
{
    // Invalid indices have no flags. Every real cell can be selected and edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QString sheet_table_model::column_name(int column)
{
    QString name;
    // The name is built in base 26 with no zero digit. For 28: (28-1)%26 = 1 gives "B", then c =
    // 27/26 = 1 and (1-1)%26 = 0 gives "A", so the name is "AB". For 26 the loop yields only "Z".
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

void sheet_table_model::book_changed(const change_notice& n)
{
    // A change of sheets needs a reset, because the counts and every cell belong to another sheet.
    // Listeners of modelReset then restore the selection.
    if (n.sheets) {
        // Another sheet shows (or the sheets changed): start again from the book.
        beginResetModel();
        fit_to_book();
        endResetModel();
        return;
    }
    // Anything else repaints in place: a reset would close an open editor and move the
    // current cell to A1.
    const int s = book_.active_sheet();
    // Other changes can only add room. This keeps the used range and the selection within the
    // counts, plus the spare rows and columns.
    ensure_rows(std::max(book_.last_row(s), book_.selection().bottom) + spare_rows);
    ensure_columns(std::max(book_.last_column(s), book_.selection().right) + spare_columns);
    if (n.everything) {
        // A change to everything repaints every role of every cell the model holds.
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    } else if (n.palette) {
        // A palette change can only change colours, so only the background and foreground roles
        // are reported.
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
    } else if (n.sheet >= 0 && n.cells) {
        // Formulas anywhere may follow the changed cells: the view repaints what it shows.
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    }
}

}  // namespace workbook
