#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vistrel need.
# Packages already present are skipped; without root it goes through sudo.
set -euo pipefail

build_packages=(
  cmake g++ make pkg-config
  libcairo2-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev libx11-dev
  # pango: only the bare reference program that the benchmarks measure against draws with it
  libpango1.0-dev
  libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-x11-dev libxkbcommon-dev
  libsystemd-dev
  libwayland-dev libwayland-bin wayland-protocols
  fonts-open-sans fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb x11-utils x11-xserver-utils xdotool imagemagick
  icewm openbox trayer dbus systemd valgrind desktop-file-utils xsettingsd
  sway grim wtype waybar jq xwayland
  xfce4-panel lxqt-panel gnome-shell gnome-shell-extension-appindicator libglib2.0-bin
)

case "${1:-all}" in
  build) wanted=("${build_packages[@]}") ;;
  all) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: these packages are missing and neither root nor sudo is available to install them:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
