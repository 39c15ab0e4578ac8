#pragma once
// The number-format dialogs of the text exports without their windows: Tio_paras_1
// ("Standard data format parameters": width and decimals of the values) and Tio_paras_2
// ("x-y format (spreadsheet)": the same for x and y). The windows live in spectra/ui.

#include "platform/ui_services.h"

#include <QString>

#include <cstdint>

namespace spectra {

class Tio_paras_1_model : public ui::modal_dialog_model {
public:
    static constexpr const char* dialog_kind = "Tio_paras_1";
    const char* kind() const override { return dialog_kind; }

    QString caption = QStringLiteral("Standard data format parameters");
    QString explanation = QStringLiteral("Standard data format: one column of y-values");
    QString columnsize_label = QStringLiteral("size of column :");
    QString decimals_label = QStringLiteral("decimals :");

    // Edit texts, in and out.
    QString columnsize;
    QString decimals;

    void fill(int y_width, int y_decimals);
    // Converts every edit with text_to_int and stores each one that converts at once;
    // true when all converted. A number outside the 16-bit range counts as not converted.
    bool store(std::int16_t& y_width, std::int16_t& y_decimals) const;
};

class Tio_paras_2_model : public Tio_paras_1_model {
public:
    static constexpr const char* dialog_kind = "Tio_paras_2";
    const char* kind() const override { return dialog_kind; }

    Tio_paras_2_model();

    QString x_columnsize_label = QStringLiteral("size of x-column :");
    QString x_decimals_label = QStringLiteral("decimals of x-values :");

    QString x_columnsize;
    QString x_decimals;

    void fill(int x_width, int x_decimals_value, int y_width, int y_decimals);
    bool store(std::int16_t& x_width, std::int16_t& x_decimals_value, std::int16_t& y_width,
               std::int16_t& y_decimals) const;
};

// Runs the dialogs through ui::services().run_dialog, filled from and stored into the
// formats; true when closed with OK and every entry converted.
bool run_io_paras_1(std::int16_t& y_width, std::int16_t& y_decimals);
bool run_io_paras_2(std::int16_t& x_width, std::int16_t& x_decimals, std::int16_t& y_width,
                    std::int16_t& y_decimals);

}  // namespace spectra
