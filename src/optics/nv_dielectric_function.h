#pragma once
// The optical constants of one material: a complex field holding the dielectric function
// (real_part = eps1, imaginary_part = eps2), from which n, k, the absorption coefficient
// and the energy-loss function are derived and shown in one of four views; text queries
// ("n at 500 nm"), a few material properties, and its own files (*.df and the old *.idf).

#include "optics/nv_generic_complex_field.h"

#include <QByteArray>

#include <utility>

namespace optics {

inline const QString dielectric_function_type = QStringLiteral("Imported dielectric function");
inline const QString younger_file_warning =
    QStringLiteral("Warning: Object version in file younger than program version!");

// n and k of one point.
struct n_k_value {
    float n = 0;
    float k = 0;
};

// The square root of eps1 + i eps2 whose imaginary part is not negative: the principal
// root for eps2 >= 0, the one with n <= 0 for eps2 < 0; 0 for eps = 0.
n_k_value complex_square_root(float eps1, float eps2);

// What the window of a dielectric function offers its object besides the picture.
class dielectric_window : public virtual spectra::field_window {
public:
    // The view menu's check marks show `view`.
    virtual void update_view_menu(int view) = 0;
};

class nv_dielectric_function : public nv_generic_complex_field {
public:
    static constexpr const char* dielectric_window_kind = "Tv_dielectric_function";

    // Views.
    enum : std::int32_t { view_dielectric_function = 0, view_refractive_index = 1, view_absorption = 2, view_loss = 3 };

    explicit nv_dielectric_function(const QString& name);

    // Fields, in declaration order (behind the complex field's).
    std::int32_t view = view_dielectric_function;
    graphics::xy_plotparameter_object initial_plot;  // stored, not drawn
    std::vector<float> n_array;      // view 1
    std::vector<float> k_array;      // view 1
    std::vector<float> alpha_array;  // view 2, 1/cm
    std::vector<float> loss_array;   // view 3
    float thermal_conductivity = 0;     // W/(m K)
    float electrical_conductivity = 0;  // 1/(Ohm cm)
    float etch_rate = 0;                // nm/s
    float deposition_rate = 0;          // nm/s
    float specific_heat = 0;            // J/(kg K)
    float density = 0;                  // kg/m^3
    float dynamic_viscosity = 0;        // kg/(m s)
    bool points_are_fit_parameters = false;  // not stored

    // Virtual operations, in slot order behind the complex field's. Positions are
    // wavenumbers in 1/cm.
    virtual n_k_value n_and_k_at(float wavenumber);
    virtual float alpha_at(float wavenumber);
    // -Im(1/eps); 0 where eps = 0.
    virtual float energy_loss_at(float wavenumber);
    // n/k file imports; the formats answer these (unsupported until one is wired in).
    virtual import_result import_sopra_file(const QString& file_name);
    virtual import_result import_nk_standard_file(const QString& file_name);
    virtual import_result import_nk_data_table(const QString& file_name, int header_lines);
    virtual import_result import_customer_format_2(const QString& file_name);
    virtual import_result import_nanocalc_file(const QString& file_name, int ignored);
    // "n at 500 nm", "k at ...", "alpha at ...": true when the text is such a query (also
    // when its number or unit is wrong; out then keeps its value after the messages).
    virtual bool evaluate_property_text(const QString& text, double& out);
    virtual void compute_view_arrays();
    virtual double resistivity();
    // The stored electrical_conductivity (the operation's name is taken by the field).
    virtual float electrical_conductivity_value();
    virtual void spare_operation() {}

    // Overrides.
    bool load_configuration() override;
    void load_config(basics::byte_reader& stream) override;
    void store_config(basics::byte_writer& stream) override;
    int no_of_fit_parameters() override;
    QString name_of_fit_parameter(int index) override;
    objects::fit_parameter get_fit_parameter(int index) override;
    void set_fit_parameter(int index, std::uint32_t value) override;
    void do_plot(graphics::drawing_device& canvas) override;
    void auto_scale_graphics() override;
    void show_window() override;
    bool fill_field(const QString& name, int count, std::vector<float>& out, std::uint8_t unit, float from,
                    float to) override;
    void set_number_of_points(int n) override;
    QString window_kind() const override;

    // Non-virtual.
    // One attempt on the bytes of a *.df or *.idf file, as load_configuration makes it.
    bool load_configuration_bytes(const QByteArray& bytes);
    // Workbook exchanges of the window (active sheet, from the active cell): x, n, k
    // under a header row; x, e1, e2, n, k, alpha and the energy-loss function under a
    // header row; and x, n, k read as the x, real, imaginary import does, then turned
    // into the dielectric function.
    void export_nk_to_workbook();
    void export_all_to_workbook();
    import_result import_nk_from_workbook(objects::workbook_cells* workbook);
    // Every point read as n (real_part) and k (imaginary_part) becomes eps1 = n^2 - k^2,
    // eps2 = 2nk.
    void convert_n_k_to_epsilon();
    // The same where every eps1 and eps2 is a finite 4-byte float; otherwise nothing
    // changes and the answer is false.
    bool convert_n_k_to_epsilon_if_finite();
    // The view in 0..3 (an unknown stored value shows the dielectric function).
    int shown_view() const;

private:
    // The legend of a two-curve view: (text, subscript) of each curve with its values.
    void draw_legend(const std::pair<QString, QString>& first, const std::vector<float>& first_values,
                     const std::pair<QString, QString>& second, const std::vector<float>& second_values);
};

}  // namespace optics
