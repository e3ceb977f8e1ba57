#!/usr/bin/env bash
# Draws the PNG icons in packaging/icons/ from the same shapes as vistrel.svg, for
# launchers that do not read SVG. Run by hand after changing the icon; the PNGs are kept
# in the repository so that building needs no image tools.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
for size in 16 24 32 48 64 128 256; do
  # The SVG's 128-unit grid, scaled to the size.
  s() { awk -v v="$1" -v size="$size" 'BEGIN { printf "%.2f", v * size / 128 }'; }
  /usr/bin/convert -size "${size}x${size}" xc:none \
    -fill '#7c4dff' -draw "roundrectangle $(s 8),$(s 8) $(s 119.5),$(s 119.5) $(s 28),$(s 28)" \
    -fill '#ffffff' -draw "roundrectangle $(s 56),$(s 32) $(s 71.5),$(s 95.5) $(s 4),$(s 4)" \
    -fill '#ffffff' -draw "roundrectangle $(s 32),$(s 56) $(s 95.5),$(s 71.5) $(s 4),$(s 4)" \
    "PNG32:icons/vistrel-$size.png"
done
