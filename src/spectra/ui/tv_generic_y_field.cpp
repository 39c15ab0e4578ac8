/*
 * Extends the field window into the spectrum window. It adds a plot-parameter tool button, Import
 * and Export menus before Graphics, more Graphics items and a Workbook menu before Update, each
 * wired to its handler. The handlers look up the bound spectrum at each call and do nothing
 * without one; most just forward to the spectrum. File import retries an unreadable file after
 * waits that keep events running, then asks for the unit. The workbook items are enabled only
 * while a workbook exists, checked at construction, when the window is shown and each time the
 * menu opens.
 */
#include "spectra/ui/tv_generic_y_field.h"

#include "basics/language.h"
#include "objects/workbook_cells.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

namespace spectra {

namespace {

// The plot-parameter button's glyph: axes with a curve, drawn rather than taken from
// an icon theme that may be missing.
QIcon plot_parameter_glyph()
{
    // The half-pixel coordinates put the one-pixel axes on pixel centres, so antialiasing keeps
    // them sharp on the transparent 16 by 16 pixmap.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 13.5));
    p.drawLine(QPointF(2.5, 13.5), QPointF(14.5, 13.5));
    // Two cubic segments rise from near the x axis to a peak at x 9, then fall to a lower end; the
    // curve is drawn in red over the dark axes.
    QPainterPath curve;
    curve.moveTo(3.5, 11.5);
    curve.cubicTo(6, 11.5, 6.5, 2.5, 9, 2.5);
    curve.cubicTo(11.5, 2.5, 11.5, 9.5, 14.5, 9.5);
    p.setPen(QPen(QColor(200, 30, 30), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // The painter ends before the pixmap is wrapped in the icon.
    p.end();
    return QIcon(pixmap);
}

// Shown when import_file reports the file type as unsupported.
const QString unsupported_type_message =
    QStringLiteral("This file type cannot be imported by this version of the program.");

}  // namespace

Tv_generic_y_field::Tv_generic_y_field(QWidget* parent) : Tv_generic_field(parent)
{
    setObjectName(QStringLiteral("Tv_generic_y_field"));

    // The button goes onto the inherited SpeedPanel as its last widget.
    graph_para_button = new QToolButton(SpeedPanel);
    graph_para_button->setObjectName(QStringLiteral("graph_para_button"));
    graph_para_button->setAutoRaise(true);
    // With NoFocus, clicking the button does not take keyboard focus from where it was.
    graph_para_button->setFocusPolicy(Qt::NoFocus);
    graph_para_button->setIcon(plot_parameter_glyph());
    const QString hint = QStringLiteral("Modify plot parameters to change the graphics style");
    graph_para_button->setToolTip(hint);
    graph_para_button->setStatusTip(hint);
    SpeedPanel->addWidget(graph_para_button);
    // The click runs inside a handler_scope, as the menu handlers do through on_trigger.
    connect(graph_para_button, &QToolButton::clicked, this, [this] {
        handler_scope scope(this);
        graph_para_buttonClick();
    });

    // Menu bar: File, Range, Import, Export, Graphics, Workbook, Update, ?
    QMenuBar* bar = menuBar();
    Import1 = new QMenu(QStringLiteral("Import"), this);
    Import1->setObjectName(QStringLiteral("Import1"));
    bar->insertMenu(Graphics1->menuAction(), Import1);
    fromfile1 = add_item(Import1, "fromfile1", QStringLiteral("from file"));
    fromclipboard1 = add_item(Import1, "fromclipboard1", QStringLiteral("from clipboard"));

    Export1 = new QMenu(QStringLiteral("Export"), this);
    Export1->setObjectName(QStringLiteral("Export1"));
    bar->insertMenu(Graphics1->menuAction(), Export1);
    tofile2 = add_item(Export1, "tofile2", QStringLiteral("to file"));
    toclipboard2 = add_item(Export1, "toclipboard2", QStringLiteral("to clipboard"));

    // These items follow the metafile and clipboard items of the base window's Graphics menu.
    N6 = add_separator(Graphics1, "N6");
    Editgraphicsparameters1 = add_item(Graphics1, "Editgraphicsparameters1", QStringLiteral("Edit graphics parameters"));
    as_division = add_separator(Graphics1, "as_division");
    Automaticscaling1 = add_item(Graphics1, "Automaticscaling1", QStringLiteral("Automatic scaling"));

    Workbook1 = new QMenu(QStringLiteral("Workbook"), this);
    Workbook1->setObjectName(QStringLiteral("Workbook1"));
    bar->insertMenu(Update1, Workbook1);
    Import2 = add_item(Workbook1, "Import2", QStringLiteral("Import xy"));
    Export2 = add_item(Workbook1, "Export2", QStringLiteral("Export xy"));
    vgyf_N6 = add_separator(Workbook1, "vgyf_N6");
    Importxyfromlefttoright1 =
        add_item(Workbook1, "Importxyfromlefttoright1", QStringLiteral("Import xy from left to right"));
    Exportxyfromlefttoright1 =
        add_item(Workbook1, "Exportxyfromlefttoright1", QStringLiteral("Export xy from left to right"));
    vgyf_N7 = add_separator(Workbook1, "vgyf_N7");
    Openworkbook1 = add_item(Workbook1, "Openworkbook1", QStringLiteral("Open workbook"));
    // Refreshing on aboutToShow catches a workbook opened or closed after the window appeared; the
    // direct call sets the state at once.
    connect(Workbook1, &QMenu::aboutToShow, this, &Tv_generic_y_field::update_workbook_entries);
    update_workbook_entries();

    using W = Tv_generic_y_field;
    // on_trigger casts this to W to call each handler, so the handlers can be members of this
    // class.
    on_trigger<W>(fromfile1, &W::Import1Click);
    on_trigger<W>(fromclipboard1, &W::fromclipboard1Click);
    on_trigger<W>(tofile2, &W::Export1Click);
    on_trigger<W>(toclipboard2, &W::toclipboard2Click);
    on_trigger<W>(Editgraphicsparameters1, &W::Editgraphicsparameters1Click);
    on_trigger<W>(Automaticscaling1, &W::Automaticscaling1Click);
    on_trigger<W>(Import2, &W::Import2Click);
    on_trigger<W>(Export2, &W::Export2Click);
    on_trigger<W>(Importxyfromlefttoright1, &W::Importxyfromlefttoright1Click);
    on_trigger<W>(Exportxyfromlefttoright1, &W::Exportxyfromlefttoright1Click);
    on_trigger<W>(Openworkbook1, &W::Openworkbook1Click);

    // Both dialogs start on the std extension. The filter index chosen later in the save dialog
    // picks the writer through format_by_export_index.
    Importdialog.filter = import_dialog_filter();
    Importdialog.default_extension = QStringLiteral("std");
    Importdialog.file_name = QStringLiteral("*.std");
    Exportdialog.filter = export_dialog_filter();
    Exportdialog.default_extension = QStringLiteral("std");
    Exportdialog.file_name = QStringLiteral("*.std");
    // The save dialog asks before replacing an existing file.
    Exportdialog.overwrite_prompt = true;
}

Tv_generic_y_field::~Tv_generic_y_field() = default;

spectra::nv_generic_y_field* Tv_generic_y_field::spectrum() const
{
    return dynamic_cast<spectra::nv_generic_y_field*>(object());
}

void Tv_generic_y_field::preload_file_dialogs(const QString& import_file, int import_filter_index,
                                              const QString& export_file, int export_filter_index)
{
    // Nothing remembered yet: the dialogs keep their designed start.
    if (!import_file.isEmpty())
        Importdialog.file_name = import_file;
    // An index of 0 or below leaves the dialog's filter index as it is.
    if (import_filter_index > 0)
        Importdialog.filter_index = import_filter_index;
    if (!export_file.isEmpty())
        Exportdialog.file_name = export_file;
    if (export_filter_index > 0)
        Exportdialog.filter_index = export_filter_index;
}

void Tv_generic_y_field::shown()
{
    // The base handling runs first. The workbook entries are then refreshed, since a workbook may
    // have opened or closed while the window was hidden.
    Tv_generic_field::shown();
    update_workbook_entries();
}

void Tv_generic_y_field::update_workbook_entries()
{
    // All five workbook entries depend only on whether a workbook exists.
    const bool there = objects::workbook() != nullptr;
    for (QAction* a : {Import2, Export2, Importxyfromlefttoright1, Exportxyfromlefttoright1, Openworkbook1})
        a->setEnabled(there);
}

// ---- window operations ----------------------------------------------------------------

void Tv_generic_y_field::data_to_clipboard()
{
    // Each forwarding method checks the binding at call time, so a window whose object is not a
    // spectrum ignores the command.
    if (spectra::nv_generic_y_field* s = spectrum())
        s->data_to_clipboard();
}

void Tv_generic_y_field::data_from_clipboard()
{
    spectra::nv_generic_y_field* s = spectrum();
    if (!s)
        return;
    s->data_from_clipboard();
    // The clipboard import may rebind or remove the window's object; when s is no longer this
    // window's spectrum, the updates are skipped.
    if (spectrum() != s)
        return;
    s->update_data();
    s->update_plot();
}

void Tv_generic_y_field::auto_scale_graphics()
{
    if (spectra::nv_generic_y_field* s = spectrum())
        s->auto_scale_graphics();
}

void Tv_generic_y_field::restore_graphics_parameters()
{
    if (spectra::nv_generic_y_field* s = spectrum())
        s->restore_graphics_parameters();
}

void Tv_generic_y_field::edit_plotparameters()
{
    if (spectra::nv_generic_y_field* s = spectrum())
        s->edit_plotparameters();
}

void Tv_generic_y_field::translate_controls()
{
    Tv_generic_field::translate_controls();
    // When basics::sprachen() is false, the constructor's captions stay.
    if (!basics::sprachen())
        return;
    const auto tr = [](const char* key) { return basics::caption(QLatin1String(key), QLatin1String(key)); };
    Import1->setTitle(tr("Import"));
    fromfile1->setText(tr("from file"));
    fromclipboard1->setText(tr("from clipboard"));
    Export1->setTitle(tr("Export"));
    tofile2->setText(tr("to file"));
    toclipboard2->setText(tr("to clipboard"));
    Editgraphicsparameters1->setText(tr("Edit plot parameters"));
    Workbook1->setTitle(tr("Workbook"));
    Import2->setText(tr("Import xy"));
    Export2->setText(tr("Export xy"));
    Importxyfromlefttoright1->setText(tr("Import xy from left to right"));
    Exportxyfromlefttoright1->setText(tr("Export xy from left to right"));
    Openworkbook1->setText(tr("Open workbook"));
    Automaticscaling1->setText(tr("Automatic scaling"));
}

// ---- handlers ------------------------------------------------------------------------------

void Tv_generic_y_field::graph_para_buttonClick() { edit_plotparameters(); }

// The menu item and the tool button both end in edit_plotparameters.
void Tv_generic_y_field::Editgraphicsparameters1Click() { edit_plotparameters(); }

void Tv_generic_y_field::Automaticscaling1Click() { auto_scale_graphics(); }

void Tv_generic_y_field::fromclipboard1Click() { data_from_clipboard(); }

void Tv_generic_y_field::toclipboard2Click() { data_to_clipboard(); }

// Returns false only when the window or its spectrum went away. Otherwise it returns true, and
// ask_unit is cleared only for an unsupported type.
bool Tv_generic_y_field::import_action(const QString& file_name, int type_index, bool& ask_unit)
{
    // The QPointer becomes null if the window is deleted while events are processed during the
    // waits.
    QPointer<Tv_generic_y_field> self(this);
    ask_unit = true;
    // The attempts count from 1, with a wait between each. Example: with import_attempts at 3, the
    // file is tried three times with two waits.
    for (int attempt = 1;; ++attempt) {
        // The spectrum is looked up again on each attempt, because events run during a wait may
        // unbind it.
        spectra::nv_generic_y_field* s = spectrum();
        if (!s)
            return false;
        switch (s->import_file(file_name, type_index, 0)) {
        case spectra::import_result::ok:
        case spectra::import_result::problem:  // reported by the import itself
            // The file and filter are stored on the spectrum even when the import reported a
            // problem.
            s->last_import_file = file_name;
            s->import_filter_index = type_index;
            return true;
        case spectra::import_result::unsupported:
            // Nothing was read, so there is no unit to confirm.
            ::ui::show_message(unsupported_type_message);
            ask_unit = false;
            return true;
        case spectra::import_result::unreadable: break;
        }
        // After the last unreadable attempt the failure message is shown and true is returned, so
        // the caller still asks for the unit.
        if (attempt >= import_attempts) {
            ::ui::show_message(import_failed_message);
            return true;
        }
        // The file may be locked for a moment (an instrument still writing it); the
        // window stays responsive while it waits.
        for (int step = 0; step < import_wait_steps; ++step) {
            // The wait is split into steps so that events are processed between them; in total it
            // lasts import_wait_steps times import_wait_step_ms.
            QThread::msleep(import_wait_step_ms);
            QCoreApplication::processEvents();
            // If the window was deleted or lost its spectrum while events ran, the method returns
            // false so the caller touches nothing more.
            if (!self || !spectrum())
                return false;
        }
    }
}

void Tv_generic_y_field::Import1Click()
{
    // open_file may run a modal dialog with its own event loop, so the QPointer is checked before
    // any member is used.
    QPointer<Tv_generic_y_field> self(this);
    const auto choice = ::ui::services().open_file(Importdialog);
    if (!self)
        return;
    if (choice && !choice->file_name.isEmpty()) {
        Importdialog.file_name = choice->file_name;
        Importdialog.filter_index = choice->filter_index;
        bool ask_unit = false;
        // A false result means the window or spectrum is gone, so not even the replot below runs.
        if (!import_action(choice->file_name, choice->filter_index, ask_unit))
            return;
        // The user confirms or corrects the unit of the data read.
        if (ask_unit)
            if (spectra::nv_generic_y_field* s = spectrum())
                s->edit_range(1);
    }
    // The plot is refreshed even after a cancelled file choice, as long as the window and an
    // object remain.
    if (self && object())
        object()->update_plot();
}

void Tv_generic_y_field::Export1Click()
{
    // Checked before the dialog, so no save dialog opens without a spectrum, and again after it,
    // since the modal dialog may change the binding.
    if (!spectrum())
        return;
    // The window title is put in front of the dialog title.
    Exportdialog.title = windowTitle() + QStringLiteral(": Save spectrum");
    const auto choice = ::ui::choose_save_file(Exportdialog);
    if (!choice || choice->file_name.isEmpty())
        return;
    Exportdialog.file_name = choice->file_name;
    Exportdialog.filter_index = choice->filter_index;
    spectra::nv_generic_y_field* s = spectrum();
    if (!s)
        return;
    const QString& file = choice->file_name;
    // The save dialog's filter index chooses the format; an index with no format, or a format with
    // no writer, ends quietly.
    const spectrum_format* format = format_by_export_index(choice->filter_index);
    if (!format || !format->export_to)
        return;
    format->export_to(*s, file, true);
    // The file and index are remembered on the spectrum once export_to returns.
    s->last_export_file = file;
    s->export_filter_index = choice->filter_index;
}

void Tv_generic_y_field::Import2Click()
{
    spectra::nv_generic_y_field* s = spectrum();
    if (!s)
        return;
    // The workbook import is always followed by the unit check and a replot.
    s->import_xy_from_workbook();
    s->edit_range(1);
    s->update_plot();
}

void Tv_generic_y_field::Export2Click()
{
    if (spectra::nv_generic_y_field* s = spectrum())
        s->export_xy_to_workbook();
}

void Tv_generic_y_field::Importxyfromlefttoright1Click()
{
    spectra::nv_generic_y_field* s = spectrum();
    if (!s)
        return;
    // Same sequence as Import2Click, using the row-wise workbook import.
    s->import_xy_from_workbook_rows();
    s->edit_range(1);
    s->update_plot();
}

void Tv_generic_y_field::Exportxyfromlefttoright1Click()
{
    if (spectra::nv_generic_y_field* s = spectrum())
        s->export_xy_to_workbook_rows();
}

void Tv_generic_y_field::Openworkbook1Click()
{
    // Shows the open workbook; with none open, nothing happens.
    if (objects::workbook_cells* w = objects::workbook())
        w->show();
}

}  // namespace spectra
