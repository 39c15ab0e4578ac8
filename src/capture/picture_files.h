#pragma once
// Reading pictures of graphs.

#include <QImage>
#include <QString>

namespace capture {

// The open dialog's filter: "Windows bitmap file|*.bmp" first, then one entry for every
// other picture format this build can read, all of them together, and all files.
QString picture_open_filter();
// The 1-based entry "All pictures" of that filter, which the dialog preselects.
int all_pictures_filter_index();

// True when the file name's suffix belongs to a readable picture format.
bool is_picture_file_name(const QString& file_name);

// Reads a picture; on failure returns a null image and a message for the user in `error`.
// A bitmap or JPEG file that is cut short is refused, not completed with made-up pixels.
// A PDF file gives its first page at the default resolution.
QImage read_picture(const QString& file_name, QString& error);

// PDF documents: a page (counted from 1) drawn at `dpi` dots per inch on white.
constexpr double default_pdf_dpi = 300.0;
bool is_pdf_file(const QString& file_name);  // by its first bytes, else by its suffix
// The number of pages; 0, with a message in `error`, when the file cannot be read.
int pdf_page_count(const QString& file_name, QString& error);
QImage read_pdf_page(const QString& file_name, int page, double dpi, QString& error);

// The form the capture works on: 32-bit RGB. Transparent parts are shown over white,
// the colour of an empty canvas.
QImage capture_form(const QImage& picture);

}  // namespace capture
