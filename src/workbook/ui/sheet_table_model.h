#pragma once
// The active sheet of a sheet_book as a Qt table model. Nothing is copied: data() asks the
// book for the one cell the view paints. The row and column counts run a little beyond the
// used range and grow as the view scrolls towards their end, so a large sheet costs the
// view no more than the cells on screen.

#include "workbook/sheet_book.h"

#include <QAbstractTableModel>

namespace workbook {

class sheet_table_model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit sheet_table_model(sheet_book& book, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Room beyond the used range.
    static constexpr int spare_rows = 100, spare_columns = 20;
    // Makes at least this many rows / columns (1-based last one) available.
    void ensure_rows(int rows);
    void ensure_columns(int columns);

    // Applies a change notice of the book (the window forwards them).
    void book_changed(const change_notice& n);

    // "A", "B", ..., "Z", "AA", ...
    static QString column_name(int column);

    sheet_book& book() { return book_; }

private:
    void fit_to_book();

    sheet_book& book_;
    int rows_ = 0, columns_ = 0;
};

}  // namespace workbook
