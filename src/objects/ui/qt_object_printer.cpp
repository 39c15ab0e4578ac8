/*
 * Puts a lazily created high-resolution QPrinter behind the object printer interface. The paper
 * queries, the page drawing and both dialogs all reach it through printer(), so whichever comes
 * first creates it, and later calls, dialog choices included, share that one instance.
 */
#include "objects/ui/qt_object_printer.h"

#include "graphics/plot_output.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace objects::ui {

qt_object_printer::qt_object_printer() = default;
qt_object_printer::~qt_object_printer() = default;

QPrinter& qt_object_printer::printer() const
{
    // printer_ is mutable, so the const getters can create it on first use.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

double qt_object_printer::paper_width_mm() const
{
    return printer().pageLayout().fullRect(QPageLayout::Millimeter).width();
}

double qt_object_printer::paper_height_mm() const
{
    return printer().pageLayout().fullRect(QPageLayout::Millimeter).height();
}

bool qt_object_printer::print_page(const std::function<void()>& draw)
{
    QPrinter& p = printer();
    QPainter painter;
    if (!painter.begin(&p))
        return false;
    // The drawing gets the printer's device area in pixels, with its origin at the top left.
    graphics::draw_on_painter(painter, QRect(0, 0, p.width(), p.height()), draw);
    return painter.end();
}

bool qt_object_printer::print_dialog(QWidget* parent)
{
    // Without interaction nothing touches the printer, so it is not created here.
    if (!interactive)
        return true;
    QPrintDialog dialog(&printer(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool qt_object_printer::setup_dialog(QWidget* parent)
{
    if (!interactive)
        return true;
    QPageSetupDialog dialog(&printer(), parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace objects::ui
