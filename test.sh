#!/usr/bin/env bash
# Installs what is missing, builds, runs every test headless.
# SANITIZE=1 ./test.sh builds with AddressSanitizer and UndefinedBehaviorSanitizer (any
# finding, a leak included, fails the test) and without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
if [ "${SANITIZE:-0}" = "1" ]; then
  build_project build-sanitize -DSANITIZE=ON -DTRACTO_BENCH=OFF
  dir=build-sanitize
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
else
  build_project build
  dir=build
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j2
