#pragma once
// A real spectrum: values on an equidistant grid from x_min to x_max in its spectral
// unit, with its own plot, view navigation, range dialog, text-export number formats
// and the file names its window last used. Imports resample foreign data onto the grid;
// other objects ask it for values at a wavenumber.

#include "graphics/plot_parameters.h"
#include "spectra/nv_generic_field.h"
#include "spectra/range_dialog_model.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace spectra {

// How an import ended.
enum class import_result {
    ok,            // imported
    problem,       // the import reported a problem with the content (its own message)
    unreadable,    // the file could not be opened or read; nothing reported (the window retries)
    unsupported,   // no reader for this format in this build; nothing changed
};

class nv_generic_y_field : public nv_generic_field {
public:
    static constexpr const char* spectrum_window_kind = "Tv_generic_y_field";

    explicit nv_generic_y_field(const QString& name);

    // Fields, in declaration order.
    float x_min = 1000.0f;
    float x_max = 5000.0f;
    std::vector<float> values;  // always number_of_points long
    graphics::xy_plotparameter_object plot_parameters;
    graphics::xy_plotparameter_object saved_plot_parameters;
    std::int16_t x_export_width = 10;
    std::int16_t x_export_decimals = 5;
    std::int16_t y_export_width = 10;
    std::int16_t y_export_decimals = 5;
    QString last_import_file;
    QString last_export_file;
    std::int32_t import_filter_index = 0;  // not stored
    std::int32_t export_filter_index = 0;  // not stored

    // Virtual operations, in slot order behind the field base's.
    // Imports from files (file name first).
    virtual import_result import_standard_file(const QString& file_name);
    virtual import_result import_hitachi(const QString& file_name);
    virtual import_result import_standard_file_column(const QString& file_name, int column);
    virtual import_result import_xy_file(const QString& file_name);
    // kind 1 transmission, 2 reflectance front, 3 reflectance back
    virtual import_result import_window_text_file(const QString& file_name, int kind);
    virtual import_result import_xy_memo(const QStringList& lines);
    virtual import_result import_xy_file_columns(const QString& file_name, int column);
    virtual import_result import_jcamp(const QString& file_name);
    // spectrum 0: ask when the file holds several
    virtual import_result import_minolta(const QString& file_name, int spectrum);
    virtual import_result import_jasco(const QString& file_name);
    virtual import_result import_spc(const QString& file_name);
    virtual import_result import_spc_subfile(const QString& file_name, int subfile);
    virtual import_result import_perkin_elmer(const QString& file_name);
    virtual import_result import_perkin_elmer_ascii(const QString& file_name);
    virtual import_result import_opus(const QString& file_name);
    virtual import_result import_zeiss(const QString& file_name);
    virtual import_result import_customer_1(const QString& file_name);
    virtual import_result import_customer_2(const QString& file_name);
    virtual import_result import_customer_3(const QString& file_name);
    virtual import_result import_nanospec(const QString& file_name);
    virtual import_result import_nanocalc(const QString& file_name);
    virtual import_result import_ultrascan(const QString& file_name, int spectrum);
    virtual import_result import_customer_4(const QString& file_name, int spectrum);
    virtual import_result import_customer_5(const QString& file_name, int spectrum);
    // spectrum_type empty: asked; angle negative: asked
    virtual import_result import_wvase32(const QString& file_name, const QString& spectrum_type,
                                         float angle);
    virtual import_result import_keyword_csv(const QString& file_name, const QString& keyword, int column);
    // Imports from the workbook's active sheet.
    virtual import_result import_xy_from_workbook();
    virtual import_result import_xy_from_workbook_column(int column_offset);
    virtual import_result import_xy_from_workbook_rows();
    // Exports to files; true when the file was written.
    virtual bool export_standard_file(const QString& file_name);
    virtual bool export_standard_file_silent(const QString& file_name);
    virtual bool export_xy_file(const QString& file_name);
    virtual bool export_xy_file_silent(const QString& file_name);
    virtual bool export_spc(const QString& file_name);
    virtual bool export_perkin_elmer(const QString& file_name);
    // Exports to the workbook's active sheet.
    virtual void export_xy_to_workbook();
    virtual void export_xy_to_workbook_rows();
    // The "Spectral range" dialog filled from the grid, unit and x axis decimals.
    virtual range_choice range_dialog(int mode);
    virtual void set_axis_texts_from_unit();
    // Grid access.
    virtual float x_at_index(int i);
    // x_at_index for i = 0 ... n - 1 at once, with the same values.
    std::vector<float> grid_positions(int n) const;
    virtual int index_of_x(float x);
    virtual float y_at_index(int i);
    virtual double integral(float lower, float upper);
    virtual void save_plot_parameters();
    virtual void smooth(int passes, float lower, float upper);

    // Overrides.
    void load_config(basics::byte_reader& stream) override;
    void store_config(basics::byte_writer& stream) override;
    void restore_graphics_parameters() override;
    void do_plot(graphics::drawing_device& canvas) override;
    void pan(int dx, int dy) override;
    void auto_scale_graphics() override;
    void key_zoom() override;
    void key_dezoom() override;
    void mouse_zoom(int x, int y, std::uint8_t shift) override;
    void mouse_dezoom(int x, int y, std::uint8_t shift) override;
    void rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre) override;
    void edit_plotparameters() override;
    void show_window() override;
    double reasonable_field_width() override;
    double reasonable_field_height() override;
    bool fill_field(const QString& name, int count, std::vector<float>& out, std::uint8_t unit,
                    float from, float to) override;
    QString window_kind() const override;
    void set_number_of_points(int n) override;
    bool edit_range(int mode) override;
    void set_grid(int n, std::uint8_t unit, float x_min, float x_max) override;
    float wavenumber_at_index(int i) override;
    void data_to_clipboard() override;
    void data_from_clipboard() override;

    // Non-virtual.
    // Linear interpolation at a wavenumber (1/cm) on the grid; the end values outside.
    float value_at_wavenumber(float wavenumber);
    // The import dispatch of the window's import dialog: format_index is the 1-based
    // type entry; the column goes to the imports that take a column or spectrum number.
    // Any other index does nothing (unsupported). Virtual so that a window can be tried
    // against a stand-in spectrum.
    virtual import_result import_file(const QString& file_name, int format_index, int column);
    // Every value 0.
    void set_values_to_zero();

private:
    // Points that have both a grid position and a value (the two agree unless someone
    // resized `values` by hand).
    int held_points() const;
};

}  // namespace spectra
