#!/usr/bin/env bash
# Makes the manual's pictures with the screenshot programs and the tests' screenshot mode
# and copies them into docs/manual/images/. Offscreen by default; for a look under a real
# X server run it as
#   QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1400x1000x24" docs/manual/make_screenshots.sh
# Usage: docs/manual/make_screenshots.sh [BUILD_DIR]   (default: build)
# The capture tour reads docs/manual/figure/figure.png; make_figure.py there remakes it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
images="$root/docs/manual/images"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --build "$build" -j2 --target capture_tour_shot handoff_shot optical_constants_shot spectrum_window_shot \
  workbook_window_tests setup_ui_tests optics_windows_tests

"$build/tests/capture/capture_tour_shot" "$work/tour" >/dev/null
"$build/tests/capture/handoff_shot" "$work/handoff" >/dev/null
"$build/tests/optics_ui/optical_constants_shot" "$work/optics" >/dev/null
"$build/tests/spectra_ui/spectrum_window_shot" "$work/spectrum" >/dev/null
for t in workbook_ui/workbook_window_tests setup/setup_ui_tests optics_ui/optics_windows_tests; do
  mkdir -p "$work/$(basename "$t")"
  TRACTO_SCREENSHOT_DIR="$work/$(basename "$t")" "$build/tests/$t" >/dev/null
done

mkdir -p "$images"
copy() { cp "$work/$1" "$images/$2"; }
copy tour/2_placing_p1_with_loupe.png capture-loupe.png
copy tour/3_calibrated_log_y.png capture-calibrated-log-y.png
copy tour/5_curve_colour_preview.png capture-curve-colour-preview.png
copy tour/7_processed.png capture-processed.png
copy tour/8_output_spectrum.png capture-output-spectrum.png
copy tour/11_optical_constants.png capture-optical-constants.png
copy handoff/5_field_1_formula.png formula-field-1.png
copy spectrum/spectrum_window.png spectrum-window.png
copy spectrum/plot_parameters.png spectrum-plot-parameters.png
copy optics/2_range_dialog.png optics-range-dialog.png
copy optics/3_dielectric_function.png optics-dielectric-function.png
copy optics/4_refractive_index.png optics-refractive-index.png
copy optics/5_absorption_coefficient.png optics-absorption-coefficient.png
copy optics/6_energy_loss_function.png optics-energy-loss-function.png
copy optics/7_specific_heat.png optics-specific-heat.png
copy workbook_window_tests/workbook.png workbook.png
copy workbook_window_tests/workbook-format-dialog.png workbook-format-dialog.png
copy setup_ui_tests/agreement_page.png instalo-agreement.png
copy setup_ui_tests/main_page_after_full_run.png instalo-main-page.png

# Each picture stays small enough for the repository.
large=$(find "$images" -name '*.png' -size +150k)
if [ -n "$large" ]; then
  echo "Larger than 150 KB: $large" >&2
  exit 1
fi
echo "Pictures in $images"
