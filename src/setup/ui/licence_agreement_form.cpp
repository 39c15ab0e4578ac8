/*
 * Builds the agreement page (a large bold heading, the read-only agreement text, the acceptance
 * box and a start button) and judges the page afterwards by the box alone. run_licence_agreement
 * shows the page modally, then hands the box's state to agreement_accepted, which shows the
 * refusal message when the box is unchecked and returns the state.
 */
#include "setup/ui/licence_agreement_form.h"

#include "setup/setup_startup.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tlicence_agreement_form::Tlicence_agreement_form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("licence_agreement_form"));
    setWindowTitle(QStringLiteral("Veltrik Hard- and Software Licence Agreement"));
    auto* layout = new QVBoxLayout(this);

    heading = new QLabel(QStringLiteral("Licence agreement"), this);
    QFont f = heading->font();
    // The heading is half as large again as the default font; for example, 10 pt becomes 15 pt.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);

    agreement = new QPlainTextEdit(this);
    agreement->setReadOnly(true);
    agreement->setPlainText(agreement_text());
    // Stretch 1 gives the agreement text all the height the other rows leave, so the text grows
    // with the window.
    layout->addWidget(agreement, 1);

    accept_box = new QCheckBox(QStringLiteral("Yes. I understood the licence agreement and accept it."), this);
    layout->addWidget(accept_box);

    start_button = new QPushButton(QStringLiteral("Start software setup ..."), this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(start_button);
    layout->addLayout(row);
    // The button closes the page with accept whether or not the box is checked; the box is only
    // judged after exec returns.
    connect(start_button, &QPushButton::clicked, this, &QDialog::accept);

    resize(640, 540);
}

bool Tlicence_agreement_form::accepted_by_user() const { return accept_box->isChecked(); }

QString Tlicence_agreement_form::agreement_text()
{
    // Plain text with \n line breaks, shown as it is in the read-only editor.
    return QStringLiteral(
        "Licence agreement for software of Veltrik Hard- and Software\n"
        "\n"
        "Please read this agreement before you install the software. By checking the box below you "
        "accept it.\n"
        "\n"
        "1. Licence. Veltrik Hard- and Software grants you a non-exclusive, non-transferable right to install "
        "the software on the computers of one workplace and to use it there for your own work.\n"
        "\n"
        "2. Copies. You may make copies of the software for backup purposes. You may not sell, rent or lend "
        "the software or pass it on to third parties, in whole or in part.\n"
        "\n"
        "3. Ownership. The software, its documentation and all copies remain the property of Veltrik Hard- "
        "and Software. You may not decompile or modify the program files except where the law expressly "
        "allows it.\n"
        "\n"
        "4. Warranty. The software is delivered as it is. Veltrik Hard- and Software takes care that it works "
        "as described in its documentation, but cannot promise that it is free of errors or suits every "
        "purpose. Check results that matter by independent means.\n"
        "\n"
        "5. Liability. Veltrik Hard- and Software is liable only for damage caused intentionally or by gross "
        "negligence, and in any case only up to the price paid for the licence, as far as the law permits.\n"
        "\n"
        "6. End. The licence ends when you break this agreement. Then remove the software and all copies.\n"
        "\n"
        "If you do not accept this agreement, do not install the software and return it to get your money "
        "back.\n");
}

namespace setup {

bool run_licence_agreement(Tlicence_agreement_form& form)
{
    // The result of exec is not used. Closing the window and pressing the start button lead to the
    // same test of the box, so a checked box counts as acceptance whichever way the page was
    // closed.
    form.exec();
    return agreement_accepted(form.accepted_by_user());
}

}  // namespace setup
