#pragma once
// What the object core needs to print its page. The page is drawn through the renderer's
// drawing target; a printer implementation lives in a ui library (the model libraries do
// not use the print module). The paper the program lays its pages out on is the drawing
// target's paper_width_mm / paper_height_mm.

#include <functional>

namespace objects {

// The current printer.
class object_printer {
public:
    virtual ~object_printer() = default;
    // Physical paper size in millimetres.
    virtual double paper_width_mm() const = 0;
    virtual double paper_height_mm() const = 0;
    // Prints one page: starts a document, makes its page the drawing target (origin 0, 0)
    // while draw runs, ends the document. False when no document could be started.
    virtual bool print_page(const std::function<void()>& draw) = 0;
};

// Null (nothing is printed) until a printer is installed.
object_printer* current_printer();
object_printer* install_printer(object_printer* p);

}  // namespace objects
