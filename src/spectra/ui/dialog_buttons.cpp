/*
 * Builds the pieces the small format dialogs share: an OK and cancel row wired to accept and
 * reject, narrow format edits owned by the dialog, and a modal run that sizes and centres the
 * dialog before exec.
 */
#include "spectra/ui/dialog_buttons.h"

#include <QHBoxLayout>
#include <QScreen>

namespace spectra {

void add_ok_cancel_row(QDialog& dialog, QVBoxLayout& layout, const QString& cancel_caption,
                       QPushButton*& ok, QPushButton*& cancel)
{
    // The row layout is handed to the caller's layout, which takes it over; the buttons themselves
    // are parented to the dialog.
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OK_button"));
    ok->setDefault(true);
    cancel = new QPushButton(cancel_caption, &dialog);
    cancel->setObjectName(QStringLiteral("Cancel_button"));
    // The stretch ahead of the buttons pushes them to the right edge.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QLineEdit* add_format_edit(QDialog& dialog, const QString& object_name)
{
    auto* e = new QLineEdit(&dialog);
    e->setObjectName(object_name);
    e->setMaximumWidth(80);
    return e;
}

bool exec_centred(QDialog& dialog, QWidget* focus)
{
    // Sized first, so that rect() is the final size when the centre offset is worked out.
    dialog.adjustSize();
    if (const QScreen* s = dialog.screen())
        dialog.move(s->availableGeometry().center() - dialog.rect().center());
    if (focus)
        focus->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace spectra
