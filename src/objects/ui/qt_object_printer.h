#pragma once
// The printer of the windowed program: Qt's printer with its print and page setup
// dialogs. The QPrinter is made when first needed, so that starting the program does
// not wait for the print system.

#include "objects/printing.h"

#include <memory>

class QPrinter;
class QWidget;

namespace objects::ui {

class qt_object_printer : public objects::object_printer {
public:
    qt_object_printer();
    ~qt_object_printer() override;
    qt_object_printer(const qt_object_printer&) = delete;
    qt_object_printer& operator=(const qt_object_printer&) = delete;

    QPrinter& printer() const;

    // The whole sheet in its orientation, in millimetres.
    double paper_width_mm() const override;
    double paper_height_mm() const override;
    // The page is the printable area, origin at its top left corner.
    bool print_page(const std::function<void()>& draw) override;

    // The print dialog; true when the user chose to print. Without interaction the
    // dialog counts as accepted at once.
    bool print_dialog(QWidget* parent);
    // The printer setup dialog; true when the user accepted it (the printer then keeps
    // what was chosen). Without interaction the dialog counts as accepted at once.
    bool setup_dialog(QWidget* parent);

    // False: no dialog is shown (tests, scripts).
    bool interactive = true;

private:
    mutable std::unique_ptr<QPrinter> printer_;
};

}  // namespace objects::ui
