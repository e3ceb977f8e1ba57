#!/usr/bin/env bash
# The fonts the demo asks for are missing: fontconfig is given a configuration that knows
# only the DejaVu fonts, so "Segoe UI" and every substitute before the last fallback are
# absent. The text is still drawn, in DejaVu Sans, and the program works as usual.
# Usage: faults_missing_font.sh VISTREL
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
source "$(dirname "$0")/faults_lib.sh"
binary=$1
e2e_begin faults-missing-font
dejavu=$(fc-list -f '%{file}\n' 'DejaVu Sans' 2>/dev/null | head -1)
[ -n "$dejavu" ] || { echo "FAIL: DejaVu Sans is not installed (fonts-dejavu-core)"; exit 1; }
mkdir -p "$E2E_TMP/fontconfig-cache"
cat >"$E2E_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$(dirname "$dejavu")</dir>
  <cachedir>$E2E_TMP/fontconfig-cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$E2E_TMP/fonts.conf
families=$(fc-list : family | tr ',' '\n' | sort -u | tr '\n' ' ')
grep -qv 'DejaVu' <<<"$(fc-list : family)" && fail "only DejaVu fonts are known: $families" ||
  ok "only DejaVu fonts are known: $families"

e2e_start_display 96 1920x1200
e2e_start_wm
e2e_start_app "$binary"
W=$(e2e_find_window Brivane.ScreenshotTool)
[ -n "$W" ] || { fail "the main window appears"; cat "$E2E_TMP/app.err"; e2e_finish; }
xdotool windowactivate --sync "$W" 2>/dev/null
win_geometry "$W"
for _ in $(seq 100); do
  [ "$(pixel "$(shot wait)" $((WIN_X + 5)) $((WIN_Y + 5)))" == f6f7fa ] && break
  sleep 0.05
done
# The capture button's label, "Take screenshot", is white text on the button's colour: a
# flat button would hold one or two colours, anti-aliased text many more.
image=$(shot frame)
colours=$(colours_in "$image" $((WIN_X + 150)) $((WIN_Y + 305)) 200 34)
[ "${colours:-0}" -gt 8 ] && ok "the capture button's label is drawn ($colours colours)" ||
  fail "the capture button's label is drawn: only ${colours:-no} colours in its middle"
colours=$(colours_in "$image" $((WIN_X + 24)) $((WIN_Y + 20)) 200 40)
[ "${colours:-0}" -gt 8 ] && ok "the header's title is drawn ($colours colours)" ||
  fail "the header's title is drawn: only ${colours:-no} colours"
faults_click_changes_pixels "$W" 250 322 && ok "a click on the capture button redraws" ||
  fail "a click on the capture button redraws"
[ ! -s "$E2E_TMP/app.err" ] && ok "nothing on stderr" || fail "stderr: $(cat "$E2E_TMP/app.err")"
I=$(tray_wait_icon vistrel)
[ -n "$I" ] || { fail "the icon docks"; e2e_finish; }
faults_exit_through_tray "$I"
e2e_finish
