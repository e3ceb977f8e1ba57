#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the program, the desktop entry and the icons
# land where freedesktop launchers look, and the entry says what the program is.
# Usage: install.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
build=$1

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
[ -x "$prefix/bin/vistrel" ] && ok "bin/vistrel" || fail "bin/vistrel is installed and executable"
entry="$prefix/share/applications/vistrel.desktop"
[ -f "$entry" ] && ok "the desktop entry" || fail "share/applications/vistrel.desktop"
for key in "Name=Vistrel" "Exec=vistrel" "Icon=vistrel" "Categories=Utility;" "StartupWMClass=Brivane.ScreenshotTool" \
  "Type=Application"; do
  grep -qx "$key" "$entry" 2>/dev/null && ok "$key" || fail "the entry says $key"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  out=$(desktop-file-validate "$entry" 2>&1) && ok "desktop-file-validate" || fail "desktop-file-validate: $out"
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
