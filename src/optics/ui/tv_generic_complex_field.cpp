/*
 * Provides the window of a generic complex field. It is a field window with Import and Export
 * entries in the menu bar, real- and imaginary-part plot parameters and automatic scaling in the
 * graphics menu, and a workbook menu for exchanging x, real and imaginary columns. Handlers find
 * the bound object through complex_field and return quietly when none is bound. File choices are
 * remembered in importdialog and exportdialog and dispatched by filter index. Workbook entries are
 * enabled only while a workbook exists, and keyboard focus is taken from any child after
 * activation, mouse presses and key input.
 */
#include "optics/ui/tv_generic_complex_field.h"

#include "basics/language.h"
#include "objects/workbook_cells.h"
#include "optics/nv_generic_complex_field.h"
#include "platform/platform.h"

#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

namespace optics {

Tv_generic_complex_field::Tv_generic_complex_field(QWidget* parent) : Tv_generic_field(parent)
{
    setObjectName(QStringLiteral("Tv_generic_complex_field"));

    // Menu bar: File, Range, Import, Export, Graphics, Workbook, Update, ?
    QMenuBar* bar = menuBar();
    Import1 = new QAction(QStringLiteral("Import"), this);
    Import1->setObjectName(QStringLiteral("Import1"));
    // Import and Export are plain actions in the bar, not menus, placed before Graphics1's menu,
    // so a click opens the file dialog directly.
    bar->insertAction(Graphics1->menuAction(), Import1);
    Export1 = new QAction(QStringLiteral("Export"), this);
    Export1->setObjectName(QStringLiteral("Export1"));
    bar->insertAction(Graphics1->menuAction(), Export1);

    vgcf_N1 = add_separator(Graphics1, "vgcf_N1");
    Realpartplotparameters1 =
        add_item(Graphics1, "Realpartplotparameters1", QStringLiteral("Real part plot parameters"));
    Imaginarypartplotparameters1 =
        add_item(Graphics1, "Imaginarypartplotparameters1", QStringLiteral("Imaginary part plot parameters"));
    vgcf_N2 = add_separator(Graphics1, "vgcf_N2");
    Automaticscaling1 = add_item(Graphics1, "Automaticscaling1", QStringLiteral("Automatic scaling"));

    Workbook1 = new QMenu(QStringLiteral("Workbook"), this);
    Workbook1->setObjectName(QStringLiteral("Workbook1"));
    // Update1 is an action in the bar, so the Workbook menu sits just before it.
    bar->insertMenu(Update1, Workbook1);
    Importxrealpartimaginarypart1 = add_item(Workbook1, "Importxrealpartimaginarypart1",
                                             QStringLiteral("Import x, real part, imaginary part"));
    Exportxrealpartimaginarypart1 = add_item(Workbook1, "Exportxrealpartimaginarypart1",
                                             QStringLiteral("Export x, real part, imaginary part"));
    vgcf_N3 = add_separator(Workbook1, "vgcf_N3");
    Openworkbook1 = add_item(Workbook1, "Openworkbook1", QStringLiteral("Open workbook"));
    // Refreshes the entries each time the menu opens, so their state follows whether a workbook
    // exists at that moment; in a subclass this reaches its override.
    connect(Workbook1, &QMenu::aboutToShow, this, [this] { update_workbook_entries(); });

    using W = Tv_generic_complex_field;
    // A pointer to the virtual Import1Click dispatches virtually, so in Tv_dielectric_function its
    // override handles the trigger.
    on_trigger<W>(Import1, &W::Import1Click);
    on_trigger<W>(Export1, &W::Export1Click);
    on_trigger<W>(Realpartplotparameters1, &W::Realpartplotparameters1Click);
    on_trigger<W>(Imaginarypartplotparameters1, &W::Imaginarypartplotparameters1Click);
    on_trigger<W>(Automaticscaling1, &W::Automaticscaling1Click);
    on_trigger<W>(Importxrealpartimaginarypart1, &W::Importxrealpartimaginarypart1Click);
    on_trigger<W>(Exportxrealpartimaginarypart1, &W::Exportxrealpartimaginarypart1Click);
    on_trigger<W>(Openworkbook1, &W::Openworkbook1Click);

    importdialog.file_name = QStringLiteral("*.std");
    importdialog.filter = QStringLiteral("Standard format|*.std|Data table (x, real, imag)|*.txt");
    exportdialog.default_extension = QStringLiteral("xy");
    exportdialog.file_name = QStringLiteral("*.xy");
    exportdialog.filter = QStringLiteral(
        "Standard format|*.std|Table: x, real part, imaginary part|*.xy|NanoCalc format|*.txt|DDSCAT format|*.tab");
    // Entry 2 of the 1-based filter list is the x, real part, imaginary part table, matching the
    // xy default extension.
    exportdialog.filter_index = 2;
    exportdialog.overwrite_prompt = true;
}

Tv_generic_complex_field::~Tv_generic_complex_field() = default;

optics::nv_generic_complex_field* Tv_generic_complex_field::complex_field() const
{
    return dynamic_cast<optics::nv_generic_complex_field*>(object());
}

void Tv_generic_complex_field::update_workbook_entries()
{
    const bool there = objects::workbook() != nullptr;
    for (QAction* a : {Importxrealpartimaginarypart1, Exportxrealpartimaginarypart1, Openworkbook1})
        a->setEnabled(there);
}

void Tv_generic_complex_field::shown()
{
    Tv_generic_field::shown();
    update_workbook_entries();
    clear_active_control();
}

void Tv_generic_complex_field::clear_active_control()
{
    // Only the focused child loses focus; with none focused nothing happens.
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

void Tv_generic_complex_field::changeEvent(QEvent* event)
{
    Tv_generic_field::changeEvent(event);
    // Acts only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        clear_active_control();
}

void Tv_generic_complex_field::mousePressEvent(QMouseEvent* event)
{
    Tv_generic_field::mousePressEvent(event);
    clear_active_control();
}

void Tv_generic_complex_field::process_key_input(std::uint16_t& key, std::uint8_t shift)
{
    // The base class sees the key first and may change it through the reference; focus is cleared
    // afterwards.
    Tv_generic_field::process_key_input(key, shift);
    clear_active_control();
}

// ---- window operations ----------------------------------------------------------------

void Tv_generic_complex_field::auto_scale_graphics()
{
    if (optics::nv_generic_complex_field* f = complex_field())
        f->auto_scale_graphics();
}

void Tv_generic_complex_field::restore_graphics_parameters()
{
    if (optics::nv_generic_complex_field* f = complex_field())
        f->restore_graphics_parameters();
}

void Tv_generic_complex_field::edit_plotparameters()
{
    if (optics::nv_generic_complex_field* f = complex_field())
        f->edit_plotparameters();
}

void Tv_generic_complex_field::translate_controls()
{
    Tv_generic_field::translate_controls();
    if (!basics::sprachen())
        return;
    const auto tr = [](const char* key) { return basics::caption(QLatin1String(key), QLatin1String(key)); };
    Import1->setText(tr("Import"));
    Export1->setText(tr("Export"));
    Workbook1->setTitle(tr("Workbook"));
    Openworkbook1->setText(tr("Open workbook"));
    Automaticscaling1->setText(tr("Automatic scaling"));
    Realpartplotparameters1->setText(tr("Real part plot parameters"));
    Imaginarypartplotparameters1->setText(tr("Imaginary part plot parameters"));
}

// ---- handlers ------------------------------------------------------------------------------

void Tv_generic_complex_field::Import1Click()
{
    if (!complex_field())
        return;
    QPointer<Tv_generic_complex_field> self(this);
    const auto choice = ::ui::services().open_file(importdialog);
    // self guards against the window being destroyed while the file dialog was open; no choice or
    // an empty name ends the import with nothing read.
    if (!self || !choice || choice->file_name.isEmpty())
        return;
    importdialog.file_name = choice->file_name;
    importdialog.filter_index = choice->filter_index;
    optics::nv_generic_complex_field* f = complex_field();
    if (!f)
        return;
    switch (choice->filter_index) {
    // Case 1 asks for the unit only if the object is still bound after reading; case 2 imports
    // without a unit question; other indices read nothing.
    case 1:
        f->import_standard_file(choice->file_name);
        // The file carries no unit: the user confirms or corrects it.
        if (complex_field() == f)
            f->edit_range(1);
        break;
    case 2: f->import_data_table(choice->file_name, 0, 0); break;
    default: break;
    }
    // The redraw follows every filter index, handled or not, as long as window and object remain.
    if (self && complex_field() == f)
        f->update_plot();
}

void Tv_generic_complex_field::Export1Click()
{
    if (!complex_field())
        return;
    QPointer<Tv_generic_complex_field> self(this);
    const auto choice = ::ui::choose_save_file(exportdialog);
    if (!self || !choice || choice->file_name.isEmpty())
        return;
    exportdialog.file_name = choice->file_name;
    exportdialog.filter_index = choice->filter_index;
    optics::nv_generic_complex_field* f = complex_field();
    if (!f)
        return;
    const QString& file = choice->file_name;
    // Indices 1 to 4 follow the four entries of exportdialog.filter; any other index writes
    // nothing.
    switch (choice->filter_index) {
    case 1: f->export_standard_file(file); break;
    case 2: f->export_table(file); break;
    case 3: f->export_nanocalc_file(file); break;
    case 4: f->export_ddscat_file(file); break;
    default: break;
    }
}

void Tv_generic_complex_field::Realpartplotparameters1Click()
{
    if (optics::nv_generic_complex_field* f = complex_field())
        f->edit_plotparameters();
}

void Tv_generic_complex_field::Imaginarypartplotparameters1Click()
{
    optics::nv_generic_complex_field* f = complex_field();
    if (!f)
        return;
    // The object is checked again after the editor returns, before redrawing with the new
    // imaginary-part settings.
    f->edit_imaginary_part_plotparameters();
    if (complex_field() == f)
        f->update_plot();
}

void Tv_generic_complex_field::Automaticscaling1Click() { auto_scale_graphics(); }

void Tv_generic_complex_field::Importxrealpartimaginarypart1Click()
{
    optics::nv_generic_complex_field* f = complex_field();
    if (!f)
        return;
    // Reads from the current workbook, then asks for the unit and redraws, each step only while
    // the same object stays bound.
    f->import_from_workbook(objects::workbook());
    if (complex_field() != f)
        return;
    f->edit_range(1);
    if (complex_field() == f)
        f->update_plot();
}

void Tv_generic_complex_field::Exportxrealpartimaginarypart1Click()
{
    if (optics::nv_generic_complex_field* f = complex_field())
        f->export_to_workbook();
}

void Tv_generic_complex_field::Openworkbook1Click()
{
    // Does nothing when no workbook exists, matching the entry being disabled then.
    if (objects::workbook_cells* w = objects::workbook())
        w->show();
}

int Tv_generic_complex_field::help_context() const { return platform::platform_services::help_complex_fields; }

}  // namespace optics
