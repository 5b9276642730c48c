#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing.
# Sourced by the other scripts. As root it runs apt-get; otherwise it prints the
# apt-get line to run and stops.

TATEBON_PACKAGES=(
  cmake ninja-build g++ pkg-config          # the toolchain
  libfreetype-dev libfontconfig-dev         # glyphs, font lookup and fallback
  fonts-ipaexfont-mincho fonts-ipaexfont-gothic
  fonts-dejavu-core                         # the tests' face without kanji
  libpng-dev                                # page images
  qt6-base-dev                              # the reader's window
  xvfb                                      # the window's screenshot check on a virtual X server
  libcli11-dev nlohmann-json3-dev           # tatebon-cli
  libgtest-dev libbenchmark-dev             # tests and benchmarks
)

tatebon_install_deps() {
  local missing=()
  local p
  for p in "${TATEBON_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# tatebon_build DIR [cmake options...]: configures (once) and builds with Ninja.
tatebon_build() {
  local dir=$1
  shift
  cmake -S "$TATEBON_ROOT" -B "$dir" -G Ninja -DTATEBON_WERROR=ON "$@" >/dev/null
  cmake --build "$dir"
}
