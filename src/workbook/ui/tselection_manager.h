#pragma once
// Whole-row and whole-column selection on the workbook grid: clicks on the headers, Shift
// to extend, dragging along a header, Shift with the arrow keys, the corner for the whole
// sheet. The grid's selection rectangle follows the mode after every change, resize and
// scroll, reaching two rows (columns) past the last visible one or the used range,
// whichever is larger.

#include "workbook/sheet_book.h"

#include <QObject>

#include <functional>
#include <optional>

class QAbstractButton;
class QTableView;

namespace workbook {

class TSelectionManager : public QObject {
    Q_OBJECT
public:
    enum class mode { none, whole_sheet, columns, rows };
    enum class header { column, row, corner };
    struct extent {
        int last_used_row = 0, last_used_column = 0;
        int last_visible_row = 0, last_visible_column = 0;
    };

    // apply receives the rectangle the grid must select; extent tells the used and visible
    // ranges. Attaching to a view filters its headers, corner, cells and keys.
    TSelectionManager(std::function<void(const cell_range&)> apply, std::function<extent()> extent,
                      QObject* parent = nullptr);
    void attach(QTableView* grid);
    // Lets go of the view before it is destroyed.
    void detach();

    // The rules, without the events (1-based indices).
    void header_click(header h, int index, Qt::MouseButton button, Qt::KeyboardModifiers m);
    void cell_click(Qt::MouseButton button, Qt::KeyboardModifiers m);
    void drag_to(header h, int index);
    // True when the key was taken (the grid does not see it).
    bool key(int key, Qt::KeyboardModifiers m);
    // Selects the mode's rectangle again (after resizing or scrolling).
    void follow();

    mode current_mode() const { return mode_; }
    int first() const { return first_; }
    int second() const { return second_; }
    std::optional<cell_range> rectangle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool on_sizing_border(header h, int position) const;

    std::function<void(const cell_range&)> apply_;
    std::function<extent()> extent_;
    QTableView* grid_ = nullptr;
    QAbstractButton* corner_ = nullptr;
    mode mode_ = mode::none;
    int first_ = 0, second_ = 0;
    bool sorted_ = true;       // the range was put in order since the last click
    bool dragging_ = false;
    header drag_header_ = header::corner;
};

}  // namespace workbook
