#pragma once
// The button row of the spectra's small dialogs: OK (default, accepts) and a cancel
// button with the dialog's own caption (rejects), right-aligned under the layout.

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace spectra {

void add_ok_cancel_row(QDialog& dialog, QVBoxLayout& layout, const QString& cancel_caption,
                       QPushButton*& ok, QPushButton*& cancel);

}  // namespace spectra
