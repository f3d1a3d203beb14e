#!/usr/bin/env bash
# Builds the runner and the build tool (release), builds the demo project, lists it and runs
# it headless for 150 steps.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarrow quarrow-build
"$build/tools/quarrow-build" examples/demo -o "$build/demo.qgame"
"$build/quarrow" --info "$build/demo.qgame"
# Five seconds of the game without a window: the debug messages are its output.
"$build/quarrow" --headless --steps 150 --seed 1 "$build/demo.qgame"
