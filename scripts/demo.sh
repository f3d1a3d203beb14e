#!/usr/bin/env bash
# Builds the runner and the build tool (release), builds the demo project, lists it and runs
# it: in a window when there is a display (Esc or the close button ends it), otherwise
# headless for 150 steps, saving the last frame as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarrow quarrow-build
"$build/tools/quarrow-build" examples/demo -o "$build/demo.qgame"
"$build/quarrow" --info "$build/demo.qgame"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/quarrow" "$build/demo.qgame"
else
  # Five seconds of the game without a window: the debug messages are its output.
  "$build/quarrow" --headless --steps 150 --seed 1 --capture "150:$build/demo.png" \
    "$build/demo.qgame"
  echo "No display: the demo ran headless; its last frame is $build/demo.png"
fi
