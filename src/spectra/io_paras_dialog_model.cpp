/*
 * Dialog models for the number formats of the text exports. run_io_paras_1 and run_io_paras_2 fill
 * a model's edit texts from the current widths and decimals, run it modally through the UI
 * services and, only after OK, convert the texts back. Tio_paras_2_model adds x fields on top of
 * Tio_paras_1_model, reuses its y handling and relabels it. Each edit is converted and stored on
 * its own, so one bad entry can sit next to others that were already stored.
 */
#include "spectra/io_paras_dialog_model.h"

#include "basics/number_text.h"

#include <limits>

namespace spectra {

namespace {

// Text that does not parse, or a number outside the int16 range such as "40000", returns false and
// leaves target as it was.
bool store_int16(const QString& text, std::int16_t& target)
{
    int status = 0;
    const int v = basics::text_to_int(text, status);
    if (status != 0 || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return false;
    target = std::int16_t(v);
    return true;
}

}  // namespace

void Tio_paras_1_model::fill(int y_width, int y_decimals)
{
    columnsize = QString::number(y_width);
    decimals = QString::number(y_decimals);
}

bool Tio_paras_1_model::store(std::int16_t& y_width, std::int16_t& y_decimals) const
{
    // Both conversions run even when the first one fails, so a valid decimals value is stored next
    // to a rejected width.
    const bool width_ok = store_int16(columnsize, y_width);
    const bool decimals_ok = store_int16(decimals, y_decimals);
    return width_ok && decimals_ok;
}

Tio_paras_2_model::Tio_paras_2_model()
{
    caption = QStringLiteral("x-y format (spreadsheet)");
    columnsize_label = QStringLiteral("size of y-column");
    decimals_label = QStringLiteral("decimals of y-values :");
}

void Tio_paras_2_model::fill(int x_width, int x_decimals_value, int y_width, int y_decimals)
{
    Tio_paras_1_model::fill(y_width, y_decimals);
    x_columnsize = QString::number(x_width);
    x_decimals = QString::number(x_decimals_value);
}

bool Tio_paras_2_model::store(std::int16_t& x_width, std::int16_t& x_decimals_value, std::int16_t& y_width,
                              std::int16_t& y_decimals) const
{
    const bool y_ok = Tio_paras_1_model::store(y_width, y_decimals);
    const bool width_ok = store_int16(x_columnsize, x_width);
    const bool decimals_ok = store_int16(x_decimals, x_decimals_value);
    return y_ok && width_ok && decimals_ok;
}

bool run_io_paras_1(std::int16_t& y_width, std::int16_t& y_decimals)
{
    Tio_paras_1_model model;
    model.fill(y_width, y_decimals);
    // On Cancel no edit is converted and the caller's values stay as they were.
    if (!ui::services().run_dialog(model))
        return false;
    return model.store(y_width, y_decimals);
}

bool run_io_paras_2(std::int16_t& x_width, std::int16_t& x_decimals, std::int16_t& y_width,
                    std::int16_t& y_decimals)
{
    Tio_paras_2_model model;
    model.fill(x_width, x_decimals, y_width, y_decimals);
    if (!ui::services().run_dialog(model))
        return false;
    return model.store(x_width, x_decimals, y_width, y_decimals);
}

}  // namespace spectra
