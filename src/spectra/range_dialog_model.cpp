#include "spectra/range_dialog_model.h"

namespace spectra {

QStringList range_dialog_model::unit_items()
{
    return {QStringLiteral("1/cm"), QStringLiteral("nm"), QStringLiteral("eV"), QStringLiteral("micron"),
            QStringLiteral("THz"), QStringLiteral("None")};
}

void range_dialog_model::fill(int, float, float, int, std::uint8_t, int) {}

range_choice range_dialog_model::validate() const { return filled_; }

range_choice run_range_dialog(int, float, float, int, std::uint8_t, int) { return {}; }

}  // namespace spectra
