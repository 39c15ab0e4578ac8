# Shared by run.sh, test.sh and the fuzz scripts: install what is missing (Debian 12),
# then configure and build with CMake + Ninja. Quick when nothing changed.

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl-dev qt6-pdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev libfast-float-dev
  libxlsxwriter-dev liborcus-dev libixion-dev libfreexl-dev
  libemf2svg-dev libyaml-cpp-dev zlib1g-dev
  pybind11-dev python3-dev python3-numpy python3-pytest python3-pandas
  fonts-liberation fontconfig
  libtesseract-dev tesseract-ocr-eng
  desktop-file-utils appstream shared-mime-info libglib2.0-bin qt6-translations-l10n
)

# The fuzz build: clang, its sanitizer and libFuzzer runtimes, llvm-symbolizer for the
# reports' stack traces.
FUZZ_PACKAGES=(clang libclang-rt-dev llvm)

# ensure_packages [EXTRA...]: the project's packages and any extra ones.
ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_project() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir"
}

ensure_fuzz_packages() {
  ensure_packages "${FUZZ_PACKAGES[@]}" "$@"
}

# The libFuzzer targets in build-fuzz/: clang, through ccache like the other builds; only
# the libraries the targets need are built.
build_fuzz_targets() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DTRACTO_FUZZ=ON -DBUILD_TESTING=OFF -DTRACTO_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_targets
}
