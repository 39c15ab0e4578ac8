/*
 * Turns left or right presses on the grid's header viewports and corner button, plain clicks on
 * cells, and Shift with the arrow keys into a whole-sheet, whole-column or whole-row selection
 * mode, and hands the matching rectangle to the grid through the apply callback. attach installs
 * this object as an event filter on every part of the view, and eventFilter sends each event to
 * header_click, cell_click, drag_to or key. Those methods only change mode_, first_ and second_
 * and then call follow, which asks rectangle for bounds that depend on the extent callback, so
 * scrolling and resizing stretch the selection. grid_ is dereferenced while events arrive, so
 * detach must run before the view is destroyed.
 */
#include "workbook/ui/tselection_manager.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace workbook {

namespace {

// Only left or right presses without Alt or Control count. A Ctrl+click therefore neither changes
// a header mode nor ends it through cell_click.
bool counts(Qt::MouseButton b, Qt::KeyboardModifiers m)
{
    return (b == Qt::LeftButton || b == Qt::RightButton) && !(m & (Qt::AltModifier | Qt::ControlModifier));
}

}  // namespace

TSelectionManager::TSelectionManager(std::function<void(const cell_range&)> apply,
                                     std::function<extent()> extent, QObject* parent)
    : QObject(parent), apply_(std::move(apply)), extent_(std::move(extent))
{
}

// Expects a non-null view. With section clicks off, the view's own row and column selection cannot
// compete with the rectangle applied here.
void TSelectionManager::attach(QTableView* grid)
{
    grid_ = grid;
    // The headers resize but no longer select: their clicks are ours.
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->verticalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    grid->verticalHeader()->viewport()->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // The first button child found is taken as the corner. Cutting its connections to the grid
    // stops its own select-all, and the filter turns its press into the corner case of
    // header_click.
    corner_ = grid->findChild<QAbstractButton*>();
    if (corner_) {
        disconnect(corner_, nullptr, grid, nullptr);
        corner_->installEventFilter(this);
    }
    // Scrolling changes the last visible row or column, and with it the rectangle's far edge.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
}

// Does nothing when not attached. Removes every filter and scroll-bar connection that attach made,
// so later events cannot reach a dangling grid_.
void TSelectionManager::detach()
{
    if (!grid_)
        return;
    grid_->horizontalHeader()->viewport()->removeEventFilter(this);
    grid_->verticalHeader()->viewport()->removeEventFilter(this);
    grid_->viewport()->removeEventFilter(this);
    grid_->removeEventFilter(this);
    if (corner_)
        corner_->removeEventFilter(this);
    disconnect(grid_->verticalScrollBar(), nullptr, this, nullptr);
    disconnect(grid_->horizontalScrollBar(), nullptr, this, nullptr);
    grid_ = nullptr;
    corner_ = nullptr;
}

void TSelectionManager::header_click(header h, int index, Qt::MouseButton button, Qt::KeyboardModifiers m)
{
    if (!counts(button, m))
        return;
    // Any counted click clears sorted_, so the next Shift+arrow puts the anchors back in order.
    sorted_ = false;
    if (h == header::corner) {
        mode_ = mode::whole_sheet;
        follow();
        return;
    }
    const mode wanted = h == header::column ? mode::columns : mode::rows;
    // A press beyond the last section arrives as index 0 (logicalIndexAt gives -1, plus 1) and
    // changes nothing.
    if (index < 1)
        return;
    // Example: columns 3..5 are marked and a right click lands on column 4. The range stays, so a
    // context menu acts on all three columns.
    if (button == Qt::RightButton && mode_ == wanted && index >= std::min(first_, second_) &&
        index <= std::max(first_, second_))
        return;  // the context click keeps the marked range
    // Shift moves only second_, so first_ stays the anchor: anchor 3, Shift+click on 7 gives 3..7.
    // Any other click starts over with a single column or row.
    if (mode_ == wanted && (m & Qt::ShiftModifier)) {
        second_ = index;
    } else {
        mode_ = wanted;
        first_ = second_ = index;
    }
    follow();
}

// A counted click on a cell drops the header mode, so follow stops overwriting the selection the
// grid makes itself. The event still reaches the grid.
void TSelectionManager::cell_click(Qt::MouseButton button, Qt::KeyboardModifiers m)
{
    if (counts(button, m))
        mode_ = mode::none;
}

void TSelectionManager::drag_to(header h, int index)
{
    if (index < 1)
        return;
    // Only a drag along the header of the current mode extends it. Moving within the same section
    // does not apply the rectangle again.
    if ((h == header::column && mode_ == mode::columns) || (h == header::row && mode_ == mode::rows)) {
        if (second_ != index) {
            second_ = index;
            follow();
        }
    }
}

bool TSelectionManager::key(int key, Qt::KeyboardModifiers m)
{
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    // Every key except Shift+arrow, and every key in mode none, is left to the grid.
    if (!(m & Qt::ShiftModifier) || !(horizontal || vertical) || mode_ == mode::none)
        return false;
    // Example: a click on column 5 and a Shift+click on column 2 leave first 5, second 2. Sorting
    // makes that 2..5, so Shift+Right gives 2..6 and Shift+Left gives 2..4, always moving the far
    // end.
    if (!sorted_) {
        if (first_ > second_)
            std::swap(first_, second_);
        sorted_ = true;
    }
    if (mode_ == mode::whole_sheet) {
        // rectangle cannot be empty here, because mode_ is still whole_sheet. The arrow only
        // chooses the axis: Shift+Right selects columns 1..right and moves no further.
        const std::optional<cell_range> r = rectangle();
        mode_ = horizontal ? mode::columns : mode::rows;
        first_ = 1;
        second_ = horizontal ? r->right : r->bottom;
        follow();
        return true;
    }
    // An arrow across the marked lines ends the header mode and passes the key through.
    if ((mode_ == mode::columns && vertical) || (mode_ == mode::rows && horizontal)) {
        mode_ = mode::none;  // the grid extends its own selection
        return false;
    }
    const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    const int limit = mode_ == mode::columns ? max_columns : max_rows;
    // The clamp keeps second_ between 1 and the sheet's limit, so Shift+Left at column 1 stays at
    // 1.
    second_ = std::clamp(second_ + step, 1, limit);
    follow();
    return true;
}

std::optional<cell_range> TSelectionManager::rectangle() const
{
    if (mode_ == mode::none)
        return std::nullopt;
    // The far edge reaches two past the last visible line or the last used one, whichever is
    // larger, capped at the limit. Example: last used row 10 and last visible row 30 give bottom
    // 32. Without the extent callback all fields are zero, giving bottom 2.
    const extent e = extent_ ? extent_() : extent{};
    const int bottom = std::min(max_rows, std::max({e.last_used_row, e.last_visible_row + 2, 1}));
    const int right = std::min(max_columns, std::max({e.last_used_column, e.last_visible_column + 2, 1}));
    switch (mode_) {
    case mode::whole_sheet:
        return cell_range{1, 1, bottom, right};
    case mode::columns:
        // The anchors may be in either order. first 5 and second 3 give rows 1..bottom by columns
        // 3..5.
        return cell_range{1, std::min(first_, second_), bottom, std::max(first_, second_)};
    case mode::rows:
        return cell_range{std::min(first_, second_), 1, std::max(first_, second_), right};
    case mode::none:
        break;
    }
    return std::nullopt;
}

void TSelectionManager::follow()
{
    // Nothing is applied in mode none or without an apply callback.
    if (const auto r = rectangle(); r && apply_)
        apply_(*r);
}

bool TSelectionManager::on_sizing_border(header h, int position) const
{
    // Only called from eventFilter after grid_ has been checked. position is in header viewport
    // coordinates.
    const QHeaderView* view = h == header::column ? grid_->horizontalHeader() : grid_->verticalHeader();
    const int i = view->logicalIndexAt(position);
    if (i < 0)
        return false;
    const int start = view->sectionViewportPosition(i), end = start + view->sectionSize(i);
    constexpr int grip = 3;
    // Example: a section at 100 with size 80 has grips at 100..102 and 177..180. A press there is
    // left to the header, which resizes the section.
    return position - start < grip || end - position <= grip;
}

bool TSelectionManager::eventFilter(QObject* watched, QEvent* event)
{
    // Without an attached grid every event passes untouched.
    if (!grid_)
        return false;
    const QEvent::Type t = event->type();
    QWidget* hv = grid_->horizontalHeader()->viewport();
    QWidget* vv = grid_->verticalHeader()->viewport();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (watched == hv || watched == vv) {
            const header h = watched == hv ? header::column : header::row;
            const int pos = h == header::column ? p.x() : p.y();
            // Resizing grips are not selection clicks. Returning false lets the header start the
            // resize.
            if (on_sizing_border(h, pos))
                return false;
            const QHeaderView* view = h == header::column ? grid_->horizontalHeader() : grid_->verticalHeader();
            // logicalIndexAt is 0-based and the rules are 1-based.
            header_click(h, view->logicalIndexAt(pos) + 1, e->button(), e->modifiers());
            // Only the left button starts a drag. drag_header_ keeps the drag on the header it
            // began on.
            dragging_ = e->button() == Qt::LeftButton;
            drag_header_ = h;
            // Focus moves to the grid so the following Shift+arrow presses reach the KeyPress
            // branch below.
            grid_->setFocus();
        } else if (watched == corner_) {
            header_click(header::corner, 0, e->button(), e->modifiers());
            grid_->setFocus();
            // The corner press is swallowed so the button does nothing of its own.
            return true;
        } else if (watched == grid_->viewport()) {
            cell_click(e->button(), e->modifiers());
        }
    } else if (t == QEvent::MouseMove && dragging_ && (watched == hv || watched == vv)) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Checks the held buttons, because the release may arrive at an object this filter does
        // not watch.
        if (e->buttons() & Qt::LeftButton) {
            const QPoint p = e->position().toPoint();
            const header h = watched == hv ? header::column : header::row;
            if (h == drag_header_) {
                const QHeaderView* view = h == header::column ? grid_->horizontalHeader() : grid_->verticalHeader();
                drag_to(h, view->logicalIndexAt(h == header::column ? p.x() : p.y()) + 1);
            }
        }
    } else if (t == QEvent::MouseButtonRelease) {
        // A release on any watched object ends the drag.
        dragging_ = false;
    } else if (t == QEvent::KeyPress && watched == grid_) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (key(e->key(), e->modifiers()))
            return true;
    } else if (t == QEvent::Resize && watched == grid_->viewport()) {
        follow();
    }
    return false;
}

}  // namespace workbook
