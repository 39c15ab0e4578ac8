#include "spectra/ui/dialog_buttons.h"

#include <QHBoxLayout>

namespace spectra {

void add_ok_cancel_row(QDialog& dialog, QVBoxLayout& layout, const QString& cancel_caption,
                       QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OK_button"));
    ok->setDefault(true);
    cancel = new QPushButton(cancel_caption, &dialog);
    cancel->setObjectName(QStringLiteral("Cancel_button"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

}  // namespace spectra
