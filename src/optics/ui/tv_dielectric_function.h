#pragma once
// The window of a dielectric function: the complex field window without "Range", with
// the n/k imports, the four views (dielectric function, refractive index, absorption
// coefficient, energy-loss function) marked in the "Property" menu, the material
// properties and the workbook exchanges of n and k.

#include "optics/nv_dielectric_function.h"
#include "optics/ui/tv_generic_complex_field.h"

namespace optics {

class Tv_dielectric_function : public Tv_generic_complex_field, public optics::dielectric_window {
    Q_OBJECT
public:
    explicit Tv_dielectric_function(QWidget* parent = nullptr);
    ~Tv_dielectric_function() override;

    static inline const QString unchanged_suffix = QStringLiteral("   Current setting is not changed. Try again!");

    // Controls, by their designed names.
    QMenu* views1 = nullptr;
    QAction *Dielectricfunction1 = nullptr, *Refractiveindex1 = nullptr, *Absorptioncoefficient1 = nullptr,
            *Energylossfunction1 = nullptr, *vdf_N1 = nullptr, *hermalconductivity1 = nullptr, *Density1 = nullptr,
            *Dynamicviscosity1 = nullptr, *Heatcapacity1 = nullptr, *Electricalconductivity1 = nullptr,
            *vdf_N2 = nullptr, *Depositionrate1 = nullptr, *Etchingrate1 = nullptr;
    QAction *Exportxe1e2nkalphaenergyloss1 = nullptr, *Importxnk1 = nullptr, *Exportxnk1 = nullptr,
            *vdf_N3 = nullptr;

    // The bound object when it is a dielectric function.
    optics::nv_dielectric_function* dielectric_function() const;

    // optics::dielectric_window
    void update_view_menu(int view) override;

    void dopaint() override;
    void translate_controls() override;
    int help_context() const override;

    // Handlers.
    void Import1Click() override;
    void Dielectricfunction1Click();
    void Refractiveindex1Click();
    void Absorptioncoefficient1Click();
    void Energylossfunction1Click();
    void Exportxe1e2nkalphaenergyloss1Click();
    void Importxnk1Click();
    void Exportxnk1Click();
    void hermalconductivity1Click();
    void Density1Click();
    void Dynamicviscosity1Click();
    void Heatcapacity1Click();
    void Electricalconductivity1Click();
    void Depositionrate1Click();
    void Etchingrate1Click();

protected:
    void shown() override;
    void resizeEvent(QResizeEvent* event) override;
    void update_workbook_entries() override;

private:
    void choose_view(int view);
    // The input box of one material property: shown as value * factor with the given
    // decimals; a positive number is stored divided by factor, anything else is refused
    // with prefix + answer + unchanged_suffix.
    void edit_property(float optics::nv_dielectric_function::*property, const QString& prompt, long double factor,
                       int decimals, const QString& prefix);
};

}  // namespace optics
