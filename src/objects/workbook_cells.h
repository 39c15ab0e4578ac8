#pragma once
// The workbook as objects reach it for their reports. The workbook installs its
// implementation when it is created; until then there is none, and a report says so.

#include <QString>

namespace objects {

class workbook_cells {
public:
    virtual ~workbook_cells() = default;
    // Makes the named sheet the current one; false when no sheet has that name.
    virtual bool select_sheet(const QString& name) = 0;
    virtual void create_sheet(const QString& name) = 0;
    // Writes the text at the current output position of the current sheet (column 1,
    // the first row whose cell there is empty).
    virtual void line(const QString& text) = 0;
    // Shows the workbook window.
    virtual void show() = 0;
};

// The one workbook; null until one is installed.
workbook_cells* workbook();
// Installs w (the caller keeps ownership; null removes it) and returns the previous one.
workbook_cells* install_workbook(workbook_cells* w);

}  // namespace objects
