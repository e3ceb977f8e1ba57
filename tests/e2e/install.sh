#!/usr/bin/env bash
# `cmake --install --strip` into a scratch prefix: the program, stripped, the desktop entry
# and the icons land where freedesktop launchers look, and Debian's validator finds nothing
# to say about the entry. The build's own install manifest, which a user needs to
# uninstall what they installed from it, is left as it was.
# Usage: install.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
build=$1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-install.XXXXXX")
prefix=$scratch/prefix
# A plain `cmake --install` writes install_manifest.txt; one component at a time writes a
# manifest named after it instead. Every rule is in CMake's default component, and that
# component's manifest is put back as it was afterwards.
component=Unspecified
manifest=$build/install_manifest.txt
own_manifest=$build/install_manifest_$component.txt
[ -e "$own_manifest" ] && cp -p "$own_manifest" "$scratch/own_manifest"
restore() {
  if [ -e "$scratch/own_manifest" ]; then cp -p "$scratch/own_manifest" "$own_manifest"; else rm -f "$own_manifest"; fi
  rm -rf "$scratch"
}
trap restore EXIT
checksum() { if [ -e "$1" ]; then sha256sum <"$1"; else echo "no manifest"; fi; }
before=$(checksum "$manifest")

cmake --install "$build" --prefix "$prefix" --strip --component "$component" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log"; exit 1; }
check_eq "the build's install manifest is untouched" "$before" "$(checksum "$manifest")"
grep -qx "$prefix/bin/vistrel" "$own_manifest" && ok "the component's manifest lists the program" ||
  fail "the component's manifest lists the program"
[ -x "$prefix/bin/vistrel" ] && ok "bin/vistrel" || fail "bin/vistrel is installed and executable"
check_eq "no debug information in the installed program" 0 \
  "$(readelf -S "$prefix/bin/vistrel" 2>/dev/null | grep -c '\.debug_')"
# The stripped program still runs: on the headless screen it starts and says why it ends.
W32_DRIVER=headless "$prefix/bin/vistrel" 2>"$scratch/run.err"
check_eq "the installed program runs (exit status on the headless screen)" 1 "$?"
grep -q "the headless display has no more input" "$scratch/run.err" && ok "it says why it ends" ||
  fail "it says why it ends: $(cat "$scratch/run.err")"
entry="$prefix/share/applications/vistrel.desktop"
[ -f "$entry" ] && ok "the desktop entry" || fail "share/applications/vistrel.desktop"
for key in "Name=Vistrel" "Exec=vistrel" "Icon=vistrel" "Categories=Utility;" "StartupWMClass=Brivane.ScreenshotTool" \
  "Type=Application"; do
  grep -qx "$key" "$entry" 2>/dev/null && ok "$key" || fail "the entry says $key"
done
# The validator is a test package (scripts/install-deps.sh installs desktop-file-utils), so
# its absence is a failure, not a skip; it must have nothing at all to say.
if command -v desktop-file-validate >/dev/null 2>&1; then
  out=$(desktop-file-validate "$entry" 2>&1)
  status=$?
  check_eq "desktop-file-validate's verdict on the entry" "0:" "$status:$out"
else
  fail "desktop-file-validate is installed (desktop-file-utils)"
fi
[ -f "$prefix/share/icons/hicolor/scalable/apps/vistrel.svg" ] && ok "the scalable icon" || fail "the scalable icon"
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/vistrel.png"
  if [ -f "$png" ]; then
    check_eq "the ${size}px icon's size" "${size}x${size}" "$(/usr/bin/identify -format '%wx%h' "$png" 2>/dev/null)"
  else
    fail "the ${size}px icon"
  fi
done
[ "$E2E_FAILURES" -eq 0 ] && { echo PASS; exit 0; }
echo "FAILED: $E2E_FAILURES check(s)"
exit 1
