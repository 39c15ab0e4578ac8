/*
 * Shows the progress of a folder copy as three plain-text labels, a bar and a Cancel button. The
 * copying code calls start once, advance after each file and finish at the end. Cancel, closing
 * the window or Escape only set a flag, which the next advance reports as false, so the copier
 * itself has to stop.
 */
#include "setup/ui/copy_progress_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Tcopy_progress_form::Tcopy_progress_form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("copy_progress_form"));
    setWindowTitle(QStringLiteral("Copying ..."));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    from_label = new QLabel(this);
    to_label = new QLabel(this);
    file_label = new QLabel(this);
    for (QLabel* l : {from_label, to_label, file_label}) {
        l->setTextFormat(Qt::PlainText);
        l->setMinimumWidth(460);
        layout->addWidget(l);
    }
    bar = new QProgressBar(this);
    layout->addWidget(bar);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel_button);
    layout->addLayout(row);
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void Tcopy_progress_form::start(const QString& source, const QString& destination, int files)
{
    // Reset here so that a cancel from the previous copy does not stop the next one.
    cancelled_ = false;
    from_label->setText(QStringLiteral("From: ") + source);
    to_label->setText(QStringLiteral("To: ") + destination);
    file_label->clear();
    // qMax keeps the range from 0 to at least 1. With 0 files the bar runs 0..1 rather than 0..0,
    // which QProgressBar would show as a busy indicator.
    bar->setRange(0, qMax(files, 1));
    bar->setValue(0);
    show();
    raise();
    // Lets the window appear before the first file is copied.
    QApplication::processEvents();
}

bool Tcopy_progress_form::advance(const QString& file, int files_done)
{
    file_label->setText(file);
    bar->setValue(files_done);
    // Lets the window repaint and lets a Cancel click arrive between files.
    QApplication::processEvents();
    return !cancelled_;
}

void Tcopy_progress_form::finish()
{
    bar->setValue(bar->maximum());
    hide();
}
