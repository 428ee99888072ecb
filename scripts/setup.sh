# Shared set-up of ./scripts/run and ./scripts/test: installs the missing Debian
# packages, then configures and builds VESKAN in $BUILD_DIR.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core locales
  xplanet-images
)

sudo_if_needed() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

install_missing_packages() {
  install_debian_packages
  # The file tests check number conversions under the C library's French locale.
  if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; then
    echo "Génération de la locale fr_FR.UTF-8"
    sudo_if_needed localedef -i fr_FR -c -f UTF-8 fr_FR.UTF-8
  fi
}

install_debian_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installation des paquets manquants : ${missing[*]}"
  sudo_if_needed apt-get update -q
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@"
}

# Every file the configure step found must come from a package of the list above (or one of
# their dependencies), so a fresh machine finds it too.
check_installed_packages() {
  "$ROOT/scripts/check_packages.sh" "$BUILD_DIR/CMakeCache.txt" "${PACKAGES[@]}"
}

build() {
  cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
}
