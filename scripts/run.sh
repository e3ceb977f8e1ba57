#!/usr/bin/env bash
# Builds Vistrel and starts it: on the user's desktop when there is one, otherwise on a
# private virtual display with a short guided tour whose screenshots it keeps.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh all
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target vistrel

binary=build/default/app/vistrel
if [ -n "${DISPLAY:-}" ]; then
  exec "$binary"
fi
exec bash scripts/tour.sh "$binary"
