#pragma once
// What the object core needs to draw its page and to print it. The drawing target that
// a canvas stands for is the renderer's; a printer implementation lives in a ui library
// (the model libraries do not use the print module).

#include <QString>

namespace objects {

// The canvas an object draws its page on.
class plot_canvas {
public:
    virtual ~plot_canvas() = default;
    virtual int font_height() const = 0;
    virtual void text_out(int x, int y, const QString& text) = 0;
};

// The current printer.
class object_printer {
public:
    virtual ~object_printer() = default;
    // Physical paper size in millimetres.
    virtual double paper_width_mm() const = 0;
    virtual double paper_height_mm() const = 0;
    // Starts a document and makes its page the drawing target; null when it cannot.
    virtual plot_canvas* begin_document() = 0;
    // Ends the document and releases the printer.
    virtual void end_document() = 0;
};

// Null (nothing is printed) until a printer is installed.
object_printer* current_printer();
object_printer* install_printer(object_printer* p);

// The paper the program lays its pages out on; printer setup copies the printer's.
struct paper_size {
    double width_mm = 297;
    double height_mm = 210;
};
paper_size& program_paper();

}  // namespace objects
