#!/usr/bin/env bash
# Builds the runner and the build tool (release), builds the game examples/collector, lists it
# and runs it: in a window when there is a display (arrow keys, Space and the left mouse button
# play; R restarts; Esc or the close button ends it), otherwise headless for 300 steps, steered
# by the recorded play in examples/collector/play.input, saving the last frame as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarrow quarrow-build
"$build/tools/quarrow-build" examples/collector -o "$build/collector.qgame"
"$build/quarrow" --info "$build/collector.qgame" | sed -n 1,3p
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/quarrow" "$build/collector.qgame"
else
  # Ten seconds of play without a window: the debug messages are its output.
  "$build/quarrow" --headless --steps 300 --seed 1 --input examples/collector/play.input \
    --capture "300:$build/collector.png" "$build/collector.qgame"
  echo "No display: the game ran headless on a recorded play; its last frame is $build/collector.png"
fi
