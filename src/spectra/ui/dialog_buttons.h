#pragma once
// What the small number-format dialogs of the spectra and the complex fields share: the
// button row (OK, default, accepts; a cancel button with the dialog's own caption,
// rejects; right-aligned under the layout), their narrow format edits, and running them
// centred on the screen.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace spectra {

void add_ok_cancel_row(QDialog& dialog, QVBoxLayout& layout, const QString& cancel_caption,
                       QPushButton*& ok, QPushButton*& cancel);

// A column width or decimals edit with its designed object name.
QLineEdit* add_format_edit(QDialog& dialog, const QString& object_name);

// Shows the dialog modally, sized to its contents and centred on the screen, with the
// typing in `focus`. True when closed with OK.
bool exec_centred(QDialog& dialog, QWidget* focus);

}  // namespace spectra
