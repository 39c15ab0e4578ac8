/*
 * Implements a dielectric function: a complex field of eps1 and eps2 over a grid, from which n and
 * k, the absorption coefficient and the energy-loss function are derived per point. Every derived
 * value starts from value_at_wavenumber, so all of them come from the same lookup. The view picks
 * which arrays compute_view_arrays fills; drawing and autoscaling both refill them before use. The
 * configuration is the base record followed by blocks that depend on the generation, and reading
 * also accepts the old idf layout.
 */
#include "optics/nv_dielectric_function.h"

#include "basics/generation.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "basics/text_fields.h"
#include "basics/units.h"
#include "graphics/plot_renderer.h"
#include "objects/configuration.h"
#include "optics/idf_file.h"
#include "spectra/plot_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>

namespace optics {

namespace {

// These are generation thresholds; load_config and store_config each add one block per threshold
// reached.
constexpr basics::decimal_constant g2_1{21, 1};
constexpr basics::decimal_constant g2_11{211, 2};
constexpr basics::decimal_constant g2_12{212, 2};

constexpr long double pi = 3.1415926535897932385L;
constexpr long double four_pi = 12.566370614359172954L;

using graphics::axis_object;

// Minimum and maximum over the given arrays (0 and 0 when all are empty).
std::pair<float, float> min_max(std::initializer_list<const std::vector<float>*> arrays)
{
    // The first value seeds both ends; starting from 0 instead would widen data in 2..5 to 0..5.
    bool any = false;
    float lo = 0, hi = 0;
    for (const std::vector<float>* a : arrays) {
        for (float v : *a) {
            if (!any) {
                lo = hi = v;
                any = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    return {lo, hi};
}

void scale_y_axis(axis_object& a, std::pair<float, float> range)
{
    float hi = range.second;
    // Flat data would give an axis of zero height, so all values at 3 are shown on 3..4.
    if (hi == range.first)
        hi = range.first + 1;
    spectra::set_with_margins(a, range.first, hi);
}

}  // namespace

n_k_value complex_square_root(float eps1, float eps2)
{
    const long double e1 = eps1;
    const long double e2 = eps2;
    // hypot forms |eps| without squaring each part on its own, so large parts do not overflow.
    const long double r = std::hypot(e1, e2);
    if (r == 0)
        return {};
    // The root of (|eps| + |eps1|)/2 has no cancellation; it is the larger of n and k,
    // and the other follows from eps2 = 2nk.
    const long double big = std::sqrt((r + std::fabs(e1)) / 2);
    long double n, k;
    // Dividing by big, the larger root, avoids dividing by a small value. For eps = -3+4i: r = 5,
    // big = 2, k = 2, n = 4/4 = 1, and (1+2i)² = -3+4i.
    if (e1 >= 0) {
        n = big;
        k = e2 / (2 * big);
    } else {
        k = std::copysign(big, e2);
        n = e2 / (2 * k);
    }
    // The branch with k >= 0.
    if (k < 0) {
        n = -n;
        k = -k;
    }
    return {float(n), float(k)};
}

nv_dielectric_function::nv_dielectric_function(const QString& name) : nv_generic_complex_field(name)
{
    set_object_type(dielectric_function_type);
    spectral_unit = basics::unit_ev;
    axis_object& x = real_plot.x_axis;
    x.offset = 50;
    x.maximum = 1.0f;
    x.tick_spacing = 0.2f;
    x.decimals = 1;
    x.text_height = 7.0f;
    set_axis_texts_from_unit();
    axis_object& y = real_plot.y_axis;
    y.offset = 30;
    y.axis_text = QStringLiteral("Dielectric function");
    y.text_height = 7.0f;
    real_plot.title.clear();
    real_plot.pen_data = 1;
    imaginary_plot.pen_data = 2;
    imaginary_plot.line_mode = 1;
    // Restoring goes back to these defaults.
    saved_real_plot = real_plot;
    saved_imaginary_plot = imaginary_plot;
    // initial_plot is written to the configuration from the first generation threshold on.
    initial_plot = real_plot;
    const std::size_t n = real_part.size();
    // The view arrays take the length that the base constructor gave real_part.
    for (std::vector<float>* a : {&n_array, &k_array, &alpha_array, &loss_array})
        a->assign(n, 0.0f);
}

void nv_dielectric_function::set_number_of_points(int n)
{
    nv_generic_complex_field::set_number_of_points(n);
    const std::size_t size = real_part.size();
    // The view arrays stay as long as real_part, and new entries start at 0; apply_idf depends on
    // this when it sets the point count.
    for (std::vector<float>* a : {&n_array, &k_array, &alpha_array, &loss_array})
        a->resize(size, 0.0f);
}

QString nv_dielectric_function::window_kind() const { return QString::fromLatin1(dielectric_window_kind); }

void nv_dielectric_function::show_window() { nv_generic_complex_field::show_window(); }

// A view value outside 0..3, for example one read from a damaged configuration, is shown as the
// dielectric function.
int nv_dielectric_function::shown_view() const { return view >= 0 && view <= 3 ? view : view_dielectric_function; }

// ---- derived quantities -------------------------------------------------------------

n_k_value nv_dielectric_function::n_and_k_at(float wavenumber)
{
    const complex_value e = value_at_wavenumber(wavenumber);
    return complex_square_root(e.real, e.imaginary);
}

float nv_dielectric_function::alpha_at(float wavenumber)
{
    // For example, k = 0.1 at 1000 gives 4π·0.1·1000 ≈ 1257.
    return float(four_pi * n_and_k_at(wavenumber).k * wavenumber);
}

float nv_dielectric_function::energy_loss_at(float wavenumber)
{
    const complex_value e = value_at_wavenumber(wavenumber);
    // The squares are formed in double so that large float parts do not overflow. For eps = 3+4i
    // the loss is 4/25 = 0.16.
    const double denominator = double(e.real) * e.real + double(e.imaginary) * e.imaginary;
    // eps = 0 has no loss value; 0 stands in for it.
    if (denominator == 0)
        return 0.0f;
    return float(e.imaginary / denominator);
}

void nv_dielectric_function::compute_view_arrays()
{
    // Bounding by every array and by the point count keeps indexing in range; a negative count
    // gives no points.
    const int n = int(std::min({n_array.size(), k_array.size(), alpha_array.size(), loss_array.size(),
                                std::size_t(std::max(number_of_points, 0))}));
    for (int i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        const float w = wavenumber_at_index(i);
        switch (view) {
        case view_refractive_index: {
            const n_k_value v = n_and_k_at(w);
            n_array[k] = v.n;
            k_array[k] = v.k;
            break;
        }
        case view_absorption: alpha_array[k] = alpha_at(w); break;
        case view_loss: loss_array[k] = energy_loss_at(w); break;
        // The dielectric function view needs no derived arrays, so the loop ends at once and the
        // arrays keep their old contents.
        default: return;
        }
    }
}

bool nv_dielectric_function::convert_n_k_to_epsilon_if_finite()
{
    const std::size_t n = std::min(real_part.size(), imaginary_part.size());
    // Every row is checked before any is changed, so one row that would overflow leaves all the
    // data as it was.
    for (std::size_t i = 0; i < n; ++i) {
        const long double nv = real_part[i];
        const long double kv = imaginary_part[i];
        // The products are taken in long double so the float cast alone shows overflow; n = 2e19
        // gives n² = 4e38, beyond float, so false.
        if (!std::isfinite(float(nv * nv - kv * kv)) || !std::isfinite(float(2 * nv * kv)))
            return false;
    }
    convert_n_k_to_epsilon();
    return true;
}

void nv_dielectric_function::convert_n_k_to_epsilon()
{
    const std::size_t n = std::min(real_part.size(), imaginary_part.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long double nv = real_part[i];
        const long double kv = imaginary_part[i];
        // This is eps = (n + ik)²: n = 2 and k = 1 give 3 and 4.
        real_part[i] = float(nv * nv - kv * kv);
        imaginary_part[i] = float(2 * nv * kv);
    }
}

double nv_dielectric_function::resistivity()
{
    // Zero, negative or tiny conductivities give 1e20 instead of dividing.
    if (electrical_conductivity <= 1e-20f)
        return 1e20;
    return double(1.0L / electrical_conductivity);
}

float nv_dielectric_function::electrical_conductivity_value() { return electrical_conductivity; }

// ---- text queries and named quantities -----------------------------------------------

bool nv_dielectric_function::evaluate_property_text(const QString& text, double& out)
{
    enum { query_n, query_k, query_alpha } query;
    // The prefixes match in any case; the third and fourth words are read as the position and its
    // unit.
    if (text.left(4).toLower() == QLatin1String("n at"))
        query = query_n;
    else if (text.left(4).toLower() == QLatin1String("k at"))
        query = query_k;
    else if (text.left(8).toLower() == QLatin1String("alpha at"))
        query = query_alpha;
    else
        return false;
    float w = 0;
    // position_argument shows the number and unit messages.
    if (!basics::position_argument(basics::nth_word(text, 3), basics::nth_word(text, 4), w)) {
        ui::show_message(QStringLiteral("Error in function evaluation! Argument:") + text);
        // True means the text was a query of this kind, even when the argument failed; out is then
        // left unchanged. False means the text is not such a query.
        return true;
    }
    switch (query) {
    case query_n: out = n_and_k_at(w).n; break;
    case query_k: out = n_and_k_at(w).k; break;
    case query_alpha: out = alpha_at(w); break;
    }
    return true;
}

bool nv_dielectric_function::fill_field(const QString& name, int count, std::vector<float>& out, std::uint8_t unit,
                                        float from, float to)
{
    // The name must have the form object(quantity), compared without case and outer blanks; false
    // leaves the name to other objects.
    if (basics::text_before_parenthesis(name).trimmed().toUpper() != object_name.trimmed().toUpper())
        return false;
    const QString quantity = basics::text_in_parentheses(name).toLower();
    std::function<float(float)> value;
    if (quantity == QLatin1String("real part df"))
        value = [this](float w) { return value_at_wavenumber(w).real; };
    else if (quantity == QLatin1String("imaginary part df"))
        value = [this](float w) { return value_at_wavenumber(w).imaginary; };
    else if (quantity == QLatin1String("n"))
        value = [this](float w) { return n_and_k_at(w).n; };
    else if (quantity == QLatin1String("k"))
        value = [this](float w) { return n_and_k_at(w).k; };
    else if (quantity == QLatin1String("alpha"))
        value = [this](float w) { return alpha_at(w); };
    else if (quantity == QLatin1String("energy loss"))
        value = [this](float w) { return energy_loss_at(w); };
    else
        return true;
    // requested_wavenumbers turns count, unit and range into positions, and out gets one value for
    // each position.
    const std::vector<float> w = requested_wavenumbers(count, unit, from, to);
    out.assign(w.size(), 0.0f);
    for (std::size_t k = 0; k < w.size(); ++k)
        out[k] = value(w[k]);
    return true;
}

// ---- fit parameters -----------------------------------------------------------------

int nv_dielectric_function::no_of_fit_parameters()
{
    // With points as fit parameters, each point gives two, the real part and then the imaginary
    // part.
    return points_are_fit_parameters ? 2 * number_of_points : 0;
}

QString nv_dielectric_function::name_of_fit_parameter(int index)
{
    // Index / 2 is the point and the parity picks the part, so 5 is the imaginary part of point 2;
    // indices past the data go to the base class.
    if (index < 0 || index / 2 >= int(std::min(real_part.size(), imaginary_part.size())))
        return nv_generic_complex_field::name_of_fit_parameter(index);
    const QString part = index % 2 == 0 ? QStringLiteral(": Real part of data point ")
                                        : QStringLiteral(": Imaginary part of data point ");
    return object_name + part + QString::number(index / 2);
}

objects::fit_parameter nv_dielectric_function::get_fit_parameter(int index)
{
    if (index < 0 || index / 2 >= int(std::min(real_part.size(), imaginary_part.size())))
        return nv_generic_complex_field::get_fit_parameter(index);
    const float v = (index % 2 == 0 ? real_part : imaginary_part)[std::size_t(index / 2)];
    objects::fit_parameter p;
    p.kind = 8;
    // The float's bits travel in value unchanged; set_fit_parameter copies them back the same way.
    std::memcpy(&p.value, &v, sizeof v);
    return p;
}

void nv_dielectric_function::set_fit_parameter(int index, std::uint32_t value)
{
    if (index < 0 || index / 2 >= int(std::min(real_part.size(), imaginary_part.size())))
        return;
    float v;
    std::memcpy(&v, &value, sizeof v);
    (index % 2 == 0 ? real_part : imaginary_part)[std::size_t(index / 2)] = v;
    changed = 1;
}

// ---- plot -----------------------------------------------------------------------------

void nv_dielectric_function::do_plot(graphics::drawing_device&)
{
    compute_view_arrays();
    const basics::default_values_settings& d = basics::settings().defaults;
    // With this setting, the default pens replace the plots' own pens on every draw.
    if (d.always_use_default_pens) {
        real_plot.pen_data = std::int16_t(d.pen_optical_constants_real);
        real_plot.line_mode = std::int16_t(d.line_mode_optical_constants_real);
        imaginary_plot.pen_data = std::int16_t(d.pen_optical_constants_imaginary);
        imaginary_plot.line_mode = std::int16_t(d.line_mode_optical_constants_imaginary);
    }
    const bool own_scale = imaginary_has_own_scale();
    switch (shown_view()) {
    case view_refractive_index:
        real_plot.y_axis.axis_text = own_scale ? QStringLiteral("n") : QStringLiteral("Refractive index");
        imaginary_plot.y_axis.axis_text = own_scale ? QStringLiteral("k") : QStringLiteral("Refractive index");
        break;
    case view_absorption: real_plot.y_axis.axis_text = QStringLiteral("Absorption coefficient [1/cm]"); break;
    case view_loss: real_plot.y_axis.axis_text = QStringLiteral("Energy loss function"); break;
    default:
        real_plot.y_axis.axis_text = QStringLiteral("Dielectric function");
        imaginary_plot.y_axis.axis_text = QStringLiteral("Dielectric function");
        break;
    }
    // Translation comes after the texts are set, so the texts just chosen are the ones translated.
    if (basics::settings().translate_plot_texts && basics::sprachen()) {
        real_plot.translate();
        imaginary_plot.translate();
    }
    switch (shown_view()) {
    case view_refractive_index:
        draw_curve(n_array, real_plot);
        prepare_imaginary_plot();
        draw_curve(k_array, imaginary_plot);
        // Only the two-curve views get a legend.
        draw_legend({QStringLiteral("n"), {}}, n_array, {QStringLiteral("k"), {}}, k_array);
        break;
    case view_absorption: draw_curve(alpha_array, real_plot); break;
    case view_loss: draw_curve(loss_array, real_plot); break;
    default:
        draw_curve(real_part, real_plot);
        prepare_imaginary_plot();
        draw_curve(imaginary_part, imaginary_plot);
        draw_legend({QStringLiteral("\u03B5"), QStringLiteral("1")}, real_part,
                    {QStringLiteral("\u03B5"), QStringLiteral("2")}, imaginary_part);
        break;
    }
}

// The two curves of a view named in their own pens, inside the real plot's frame.
void nv_dielectric_function::draw_legend(const std::pair<QString, QString>& first, const std::vector<float>& first_values,
                                         const std::pair<QString, QString>& second,
                                         const std::vector<float>& second_values)
{
    const auto entry = [this](const std::pair<QString, QString>& label, const std::vector<float>& values,
                              const graphics::xy_plotparameter_object& plot) {
        // The entry points into values, which must outlive the legend drawing; the count is capped
        // by both the array and the point count.
        const int n = int(std::min(values.size(), std::size_t(std::max(number_of_points, 0))));
        return graphics::legend_entry{label.first, label.second, &plot, values.data(), n, x_min, x_max};
    };
    graphics::draw_legend(real_plot, {entry(first, first_values, real_plot), entry(second, second_values, imaginary_plot)});
}

void nv_dielectric_function::auto_scale_graphics()
{
    // Scaling reads the view arrays; they are brought up to date first, as drawing does.
    compute_view_arrays();
    spectra::set_with_margins(real_plot.x_axis, x_min, x_max);
    for (axis_object* a : {&real_plot.x_axis, &real_plot.y_axis})
        if (a->length < 5)
            a->length = 5;
    const int v = shown_view();
    const std::vector<float>& first = v == view_refractive_index ? n_array
                                      : v == view_absorption     ? alpha_array
                                      : v == view_loss           ? loss_array
                                                                 : real_part;
    const std::vector<float>& second = v == view_refractive_index ? k_array : imaginary_part;
    const bool two_curves = v == view_dielectric_function || v == view_refractive_index;
    // With its own scale, each curve gets its own y axis, and each axis frame uses the pen of its
    // curve. The imaginary plot then shares the real x axis.
    if (imaginary_has_own_scale()) {
        real_plot.pen_data = real_plot.pen_frame;
        imaginary_plot.pen_frame = imaginary_plot.pen_data;
        scale_y_axis(real_plot.y_axis, min_max({&first}));
        if (two_curves)
            scale_y_axis(imaginary_plot.y_axis, min_max({&second}));
        imaginary_plot.x_axis.copy(real_plot.x_axis);
    } else {
        // With a shared scale, eps1 in -3..5 and eps2 in 0..8 give -3..8 before margins.
        scale_y_axis(real_plot.y_axis, two_curves ? min_max({&first, &second}) : min_max({&first}));
        imaginary_follows_real();
    }
    update_plot();
}

// ---- files and configuration --------------------------------------------------------

bool nv_dielectric_function::load_configuration()
{
    // The second argument of the callback is ignored.
    return objects::load_through_local_copy(
        config_file_name, [this](const QByteArray& bytes, int) { return load_configuration_bytes(bytes); });
}

bool nv_dielectric_function::load_configuration_bytes(const QByteArray& bytes)
{
    // The old layout is recognised by its type text; any other bytes start with a generation
    // float.
    if (is_idf_layout(bytes)) {
        const std::optional<idf_content> c = read_idf(bytes);
        if (!c)
            return false;
        apply_idf(*this, *c);
        return true;
    }
    try {
        basics::byte_reader stream(bytes);
        const float head = stream.f32();
        if (std::isnan(head))
            return false;  // no generation at all: a damaged file
        basics::file_generation = head;
        // A file of a later generation is not parsed. True after the warning tells the caller the
        // file was handled.
        if (basics::file_generation > basics::program_generation) {
            ui::show_message(younger_file_warning);
            return true;
        }
        load_config(stream);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void nv_dielectric_function::load_config(basics::byte_reader& stream)
{
    nv_generic_complex_field::load_config(stream);
    const float g = basics::file_generation;
    // Each block is read only when the file's generation reaches it, in exactly the order
    // store_config writes them.
    if (basics::generation_at_least(g, g2_1)) {
        view = stream.i32();
        initial_plot.load(stream);
    }
    if (basics::generation_at_least(g, g2_11)) {
        thermal_conductivity = stream.f32();
        electrical_conductivity = stream.f32();
        etch_rate = stream.f32();
        deposition_rate = stream.f32();
    }
    if (basics::generation_at_least(g, g2_12)) {
        specific_heat = stream.f32();
        density = stream.f32();
        dynamic_viscosity = stream.f32();
    }
    // The window's view menu is updated to the view just read.
    if (auto* w = dynamic_cast<dielectric_window*>(window()))
        w->update_view_menu(view);
}

void nv_dielectric_function::store_config(basics::byte_writer& stream)
{
    nv_generic_complex_field::store_config(stream);
    // Writing uses the current generation, so every block up to it is written, and reading must
    // keep the same order.
    const float g = basics::current_generation;
    if (basics::generation_at_least(g, g2_1)) {
        stream.i32(view);
        initial_plot.store(stream);
    }
    if (basics::generation_at_least(g, g2_11)) {
        stream.f32(thermal_conductivity);
        stream.f32(electrical_conductivity);
        stream.f32(etch_rate);
        stream.f32(deposition_rate);
    }
    if (basics::generation_at_least(g, g2_12)) {
        stream.f32(specific_heat);
        stream.f32(density);
        stream.f32(dynamic_viscosity);
    }
}

// ---- n/k imports (answered by the formats) ------------------------------------------


}  // namespace optics
