/*
 * Extends the complex-field window for a dielectric function. It hides the range menu and adds a
 * Property menu whose four checkable views switch what the object computes and plots, plus input
 * boxes for scalar material properties. It also puts n/k exchanges at the head of the workbook
 * menu. Its import dialog offers eight fixed file formats followed by the complex_format readers
 * from wild_imports, dispatched by the chosen filter index. Each handler fetches the bound object
 * through dielectric_function and calls it. After any step that may show a dialog, the handler
 * checks that the window still exists and is still bound to the same object before going on.
 */
#include "optics/ui/tv_dielectric_function.h"

#include "basics/language.h"
#include "basics/number_text.h"
#include "objects/workbook_cells.h"
#include "optics/formats/complex_format.h"
#include "platform/platform.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <array>
#include <cmath>

namespace optics {

namespace {

// The n/k files beyond the designed eight entries, in the order they follow them (9, 10).
std::array<const complex_format*, 2> wild_imports() { return {&sopra_mat_format(), &rii_yaml_format()}; }
// Filter indices are 1-based over the caption|pattern pairs, so the eight fixed entries take 1 to
// 8 and the wild readers follow; adding a fixed entry to the filter means raising this count.
constexpr int designed_import_entries = 8;

}  // namespace

Tv_dielectric_function::Tv_dielectric_function(QWidget* parent) : Tv_generic_complex_field(parent)
{
    setObjectName(QStringLiteral("Tv_dielectric_function"));

    // The range of a dielectric function is chosen by its imports and by Tracto.
    Range1->setVisible(false);

    views1 = new QMenu(QStringLiteral("Property"), this);
    views1->setObjectName(QStringLiteral("views1"));
    // Inserting before Workbook1's menu action puts Property to its left in the menu bar.
    menuBar()->insertMenu(Workbook1->menuAction(), views1);
    Dielectricfunction1 = add_item(views1, "Dielectricfunction1", QStringLiteral("Dielectric function"));
    Refractiveindex1 = add_item(views1, "Refractiveindex1", QStringLiteral("Refractive index"));
    Absorptioncoefficient1 = add_item(views1, "Absorptioncoefficient1", QStringLiteral("Absorption coefficient"));
    Energylossfunction1 = add_item(views1, "Energylossfunction1", QStringLiteral("Energy loss function"));
    // Only the four views are checkable, marking the current one; the property entries below open
    // input boxes instead.
    for (QAction* a : {Dielectricfunction1, Refractiveindex1, Absorptioncoefficient1, Energylossfunction1})
        a->setCheckable(true);
    vdf_N1 = add_separator(views1, "vdf_N1");
    hermalconductivity1 = add_item(views1, "hermalconductivity1", QStringLiteral("Thermal conductivity"));
    Density1 = add_item(views1, "Density1", QStringLiteral("Density"));
    Dynamicviscosity1 = add_item(views1, "Dynamicviscosity1", QStringLiteral("Dynamic viscosity"));
    Heatcapacity1 = add_item(views1, "Heatcapacity1", QStringLiteral("Specific heat"));
    Electricalconductivity1 = add_item(views1, "Electricalconductivity1", QStringLiteral("Electrical conductivity"));
    vdf_N2 = add_separator(views1, "vdf_N2");
    Depositionrate1 = add_item(views1, "Depositionrate1", QStringLiteral("Deposition rate"));
    Etchingrate1 = add_item(views1, "Etchingrate1", QStringLiteral("Etching rate"));
    // Marks the dielectric-function view until shown() reads the view stored in the object.
    update_view_menu(optics::nv_dielectric_function::view_dielectric_function);

    // The n/k exchanges head the workbook menu.
    QAction* first = Importxrealpartimaginarypart1;
    Exportxe1e2nkalphaenergyloss1 = new QAction(QStringLiteral("Export x, e1, e2, n, k, alpha, energy loss"), this);
    Exportxe1e2nkalphaenergyloss1->setObjectName(QStringLiteral("Exportxe1e2nkalphaenergyloss1"));
    Importxnk1 = new QAction(QStringLiteral("Import x, n, k"), this);
    Importxnk1->setObjectName(QStringLiteral("Importxnk1"));
    Exportxnk1 = new QAction(QStringLiteral("Export x, n, k"), this);
    Exportxnk1->setObjectName(QStringLiteral("Exportxnk1"));
    // Inserting before the inherited first entry, then a separator before it, gives: export all,
    // import n/k, export n/k, separator, then the inherited import and export of x, real part,
    // imaginary part.
    Workbook1->insertActions(first, {Exportxe1e2nkalphaenergyloss1, Importxnk1, Exportxnk1});
    vdf_N3 = Workbook1->insertSeparator(first);
    vdf_N3->setObjectName(QStringLiteral("vdf_N3"));
    update_workbook_entries();

    using W = Tv_dielectric_function;
    on_trigger<W>(Dielectricfunction1, &W::Dielectricfunction1Click);
    on_trigger<W>(Refractiveindex1, &W::Refractiveindex1Click);
    on_trigger<W>(Absorptioncoefficient1, &W::Absorptioncoefficient1Click);
    on_trigger<W>(Energylossfunction1, &W::Energylossfunction1Click);
    on_trigger<W>(hermalconductivity1, &W::hermalconductivity1Click);
    on_trigger<W>(Density1, &W::Density1Click);
    on_trigger<W>(Dynamicviscosity1, &W::Dynamicviscosity1Click);
    on_trigger<W>(Heatcapacity1, &W::Heatcapacity1Click);
    on_trigger<W>(Electricalconductivity1, &W::Electricalconductivity1Click);
    on_trigger<W>(Depositionrate1, &W::Depositionrate1Click);
    on_trigger<W>(Etchingrate1, &W::Etchingrate1Click);
    on_trigger<W>(Exportxe1e2nkalphaenergyloss1, &W::Exportxe1e2nkalphaenergyloss1Click);
    on_trigger<W>(Importxnk1, &W::Importxnk1Click);
    on_trigger<W>(Exportxnk1, &W::Exportxnk1Click);
    // After the inherited update.
    connect(Update1, &QAction::triggered, this, [this] { clear_active_control(); });

    importdialog.filter = QStringLiteral(
        "Standard format|*.std|Data table (x, real, imag)|*.txt|SOPRA format|*.nk|n and k from standard file|*.std|"
        "n and k from data table (x, n, k)|*.txt|Customer format 1|*.DATA|Customer format 2|*.nk|"
        "NanoCalc format|*.*");
    // Appended in wild_imports order, so reader k (counting from 0) lands at filter index 9 + k,
    // the inverse of the computation in Import1Click.
    for (const complex_format* f : wild_imports())
        importdialog.filter += QLatin1Char('|') + QLatin1String(f->caption) + QLatin1Char('|') + QLatin1String(f->pattern);
    OpenDialog.default_extension = QStringLiteral("df");
    OpenDialog.file_name = QStringLiteral("*.df");
    OpenDialog.filter =
        QStringLiteral("Imported dielectric function|*.df|Imp. diel. func. VEKTA_94|*.idf|All files|*.*");
    // Saving writes the current layout only.
    SaveDialog.default_extension = QStringLiteral("df");
    SaveDialog.file_name = QStringLiteral("*.df");
    SaveDialog.filter = QStringLiteral("Imported dielectric function|*.df|All files|*.*");
}

Tv_dielectric_function::~Tv_dielectric_function() = default;

optics::nv_dielectric_function* Tv_dielectric_function::dielectric_function() const
{
    return dynamic_cast<optics::nv_dielectric_function*>(object());
}

void Tv_dielectric_function::update_view_menu(int view)
{
    // Checks the entry whose array position equals view and clears the other three; a view outside
    // 0 to 3 leaves none checked.
    QAction* const items[] = {Dielectricfunction1, Refractiveindex1, Absorptioncoefficient1, Energylossfunction1};
    for (int k = 0; k < 4; ++k)
        items[k]->setChecked(k == view);
}

void Tv_dielectric_function::update_workbook_entries()
{
    Tv_generic_complex_field::update_workbook_entries();
    // Disables the three n/k entries when no workbook exists; any of them still null is skipped.
    const bool there = objects::workbook() != nullptr;
    for (QAction* a : {Exportxe1e2nkalphaenergyloss1, Importxnk1, Exportxnk1})
        if (a)
            a->setEnabled(there);
}

void Tv_dielectric_function::shown()
{
    Tv_generic_complex_field::shown();
    // Re-marks the view stored in the object, which may have changed since the menu was last
    // marked.
    if (optics::nv_dielectric_function* d = dielectric_function())
        update_view_menu(d->view);
}

void Tv_dielectric_function::dopaint()
{
    Tv_generic_complex_field::dopaint();
    clear_active_control();
}

void Tv_dielectric_function::resizeEvent(QResizeEvent* event)
{
    Tv_generic_complex_field::resizeEvent(event);
    clear_active_control();
}

void Tv_dielectric_function::translate_controls()
{
    Tv_generic_complex_field::translate_controls();
    // When basics::sprachen() returns false, the captions set in the constructors stay.
    if (!basics::sprachen())
        return;
    const auto tr = [](const char* key) { return basics::caption(QLatin1String(key), QLatin1String(key)); };
    views1->setTitle(tr("Property"));
    Dielectricfunction1->setText(tr("Dielectric function"));
    Refractiveindex1->setText(tr("Refractive index"));
    Absorptioncoefficient1->setText(tr("Absorption coefficient"));
    Energylossfunction1->setText(tr("Energy loss function"));
    hermalconductivity1->setText(tr("Thermal conductivity"));
    Density1->setText(tr("Density"));
    Dynamicviscosity1->setText(tr("Dynamic viscosity"));
    Heatcapacity1->setText(tr("Specific heat"));
    Electricalconductivity1->setText(tr("Electrical conductivity"));
    Etchingrate1->setText(tr("Etching rate"));
    Depositionrate1->setText(tr("Deposition rate"));
    // Also retitles the two inherited workbook entries, which the base translate_controls leaves
    // alone.
    Importxrealpartimaginarypart1->setText(tr("Import x, real part, imaginary part"));
    Exportxrealpartimaginarypart1->setText(tr("Export x, real part, imaginary part"));
    Exportxe1e2nkalphaenergyloss1->setText(tr("Export x, e1, e2, n, k, alpha, energy loss"));
    Importxnk1->setText(tr("Import x, n, k"));
    Exportxnk1->setText(tr("Export x, n, k"));
}

// ---- import -------------------------------------------------------------------------------

void Tv_dielectric_function::Import1Click()
{
    // Checked before the dialog so no file is asked for when no dielectric function is bound.
    if (!dielectric_function())
        return;
    // self turns null if the window is destroyed while the file dialog or a later box is open; the
    // object is fetched again afterwards for the same reason.
    QPointer<Tv_dielectric_function> self(this);
    const auto choice = ::ui::services().open_file(importdialog);
    if (!self || !choice || choice->file_name.isEmpty())
        return;
    // Stored back into importdialog so the next import starts from this file and format.
    importdialog.file_name = choice->file_name;
    importdialog.filter_index = choice->filter_index;
    optics::nv_dielectric_function* d = dielectric_function();
    if (!d)
        return;
    const QString& file = choice->file_name;
    // A reader that reports a problem has shown its message; the unit, the comment and
    // the name are asked for all the same.
    switch (choice->filter_index) {
    case 1: d->import_standard_file(file); break;
    case 2: d->import_data_table(file, 0, 0); break;
    case 3: d->import_sopra_file(file); break;
    case 4: d->import_nk_standard_file(file); break;
    case 5: d->import_nk_data_table(file, 0); break;
    case 6: d->import_customer_format_1(file); break;
    case 7: d->import_customer_format_2(file); break;
    case 8: d->import_nanocalc_file(file, 0); break;
    default: {
        // Example: filter index 9 gives wild 0, the sopra_mat_format reader, and 10 gives 1, the
        // rii_yaml_format reader; any other index returns without reading a file or asking the
        // later questions.
        const int wild = choice->filter_index - designed_import_entries - 1;
        if (wild < 0 || wild >= int(wild_imports().size()))
            return;
        // At the file's own wavelengths; the unit question below shows micrometres.
        import_complex_file(*d, *wild_imports()[std::size_t(wild)], file);
        break;
    }
    }
    // A reader may have shown a message or box, so window and binding are checked before the unit
    // question.
    if (!self || dielectric_function() != d)
        return;
    // Asks for the unit as the base import does for standard files; being interactive too, it is
    // followed by the same checks.
    d->edit_range(1);
    if (!self || dielectric_function() != d)
        return;
    d->comment = QStringLiteral("Data imported from ") + file;
    // When the box yields no value, the file path becomes the material name.
    const QString name = ::ui::services()
                             .input_box(QStringLiteral("New material"),
                                        QStringLiteral("Type in the name of this material: "), file)
                             .value_or(file);
    if (!self || dielectric_function() != d)
        return;
    d->real_plot.title = name;
    setWindowTitle(name);
    d->change_name(name);
    d->update_plot();
}

// ---- views ----------------------------------------------------------------------------------

void Tv_dielectric_function::choose_view(int view)
{
    optics::nv_dielectric_function* d = dielectric_function();
    if (!d)
        return;
    // The view is set in the object before compute_view_arrays and auto_scale_graphics run, so
    // arrays and scales are rebuilt for the chosen view before the redraw.
    d->view = view;
    update_view_menu(view);
    d->compute_view_arrays();
    d->auto_scale_graphics();
    d->update_plot();
}

void Tv_dielectric_function::Dielectricfunction1Click() { choose_view(nv_dielectric_function::view_dielectric_function); }
void Tv_dielectric_function::Refractiveindex1Click() { choose_view(nv_dielectric_function::view_refractive_index); }
void Tv_dielectric_function::Absorptioncoefficient1Click() { choose_view(nv_dielectric_function::view_absorption); }
void Tv_dielectric_function::Energylossfunction1Click() { choose_view(nv_dielectric_function::view_loss); }

// ---- workbook --------------------------------------------------------------------------------

void Tv_dielectric_function::Exportxe1e2nkalphaenergyloss1Click()
{
    if (optics::nv_dielectric_function* d = dielectric_function())
        d->export_all_to_workbook();
}

void Tv_dielectric_function::Importxnk1Click()
{
    optics::nv_dielectric_function* d = dielectric_function();
    if (!d)
        return;
    // After the workbook read and after the unit question, work goes on only if the window is
    // still bound to the same object.
    d->import_nk_from_workbook(objects::workbook());
    if (dielectric_function() != d)
        return;
    d->edit_range(1);
    if (dielectric_function() == d)
        d->update_plot();
}

void Tv_dielectric_function::Exportxnk1Click()
{
    if (optics::nv_dielectric_function* d = dielectric_function())
        d->export_nk_to_workbook();
}

// ---- material properties ------------------------------------------------------------------

void Tv_dielectric_function::edit_property(float optics::nv_dielectric_function::*property, const QString& prompt,
                                           long double factor, int decimals, const QString& prefix)
{
    optics::nv_dielectric_function* d = dielectric_function();
    if (!d)
        return;
    QPointer<Tv_dielectric_function> self(this);
    // The stored float is scaled by factor in long double and narrowed back to float for display
    // with the given decimals.
    const QString shown = basics::format_real(12, decimals, float(d->*property * factor));
    // When the box yields no value the shown text is used instead, so it passes through the same
    // parse, check and store as a typed answer.
    const QString answer = ::ui::services().input_box(windowTitle(), prompt, shown).value_or(shown);
    if (!self || dielectric_function() != d)
        return;
    int status = 0;
    // status 0 is taken as a successful parse; the division by factor is done in long double and
    // only then narrowed to float.
    const long double value = basics::text_to_real(answer, status);
    // Example with factor 1: an answer of 0 or -2 fails value > 0, and 1e-50 fails stored > 0
    // because it becomes 0 as a float; each shows prefix, answer and unchanged_suffix.
    const float stored = float(value / factor);
    // A value no 4-byte float holds is refused like any other wrong entry.
    if (status == 0 && value > 0 && std::isfinite(stored) && stored > 0) {
        d->*property = stored;
        // Only a stored value sets changed; a refused answer leaves the object untouched.
        d->changed = 1;
    } else {
        ::ui::show_message(prefix + answer + unchanged_suffix);
    }
}

void Tv_dielectric_function::hermalconductivity1Click()
{
    edit_property(&nv_dielectric_function::thermal_conductivity, QStringLiteral("Thermal conductivity [W/(m*K)]"), 1,
                  6, QStringLiteral("Illegal thermal conductivity value: "));
}

void Tv_dielectric_function::Density1Click()
{
    edit_property(&nv_dielectric_function::density, QStringLiteral("Density [kg/m^3]"), 1, 3,
                  QStringLiteral("Illegal density value: "));
}

void Tv_dielectric_function::Dynamicviscosity1Click()
{
    // Factor 1e5 shows the value in the prompt's unit of 10^-5 kg/(m*s): a stored 1.8e-5 appears
    // as 1.8, and an answer of 2 stores 2e-5.
    edit_property(&nv_dielectric_function::dynamic_viscosity, QStringLiteral("Dynamic viscosity [10^-5 kg/(m*s)]"),
                  1e5L, 3, QStringLiteral("Illegal dynamic viscosity value: "));
}

void Tv_dielectric_function::Heatcapacity1Click()
{
    // Factor 1e-3 shows the value in thousands: a stored 900 appears as 0.9, and an answer of 1.2
    // stores 1200.
    edit_property(&nv_dielectric_function::specific_heat, QStringLiteral("Specific heat [10^3 J/(kg*K)]"), 1e-3L, 3,
                  QStringLiteral("Illegal specific heat value: "));
}

void Tv_dielectric_function::Electricalconductivity1Click()
{
    edit_property(&nv_dielectric_function::electrical_conductivity,
                  QStringLiteral("Electrical conductivity [1/Ohm cm]"), 1, 6,
                  QStringLiteral("Invalid electrical conductivity value: "));
}

void Tv_dielectric_function::Depositionrate1Click()
{
    edit_property(&nv_dielectric_function::deposition_rate, QStringLiteral("Deposition rate [nm/s]"), 1, 5,
                  QStringLiteral("Illegal deposition rate value: "));
}

void Tv_dielectric_function::Etchingrate1Click()
{
    edit_property(&nv_dielectric_function::etch_rate, QStringLiteral("Etch rate [nm/s]"), 1, 5,
                  QStringLiteral("Illegal etch rate value: "));
}

int Tv_dielectric_function::help_context() const
{
    return platform::platform_services::help_dielectric_function;
}

}  // namespace optics
