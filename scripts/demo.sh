#!/usr/bin/env bash
# Builds the runner and the build tool (release), builds the demo project and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quarrow quarrow-build
"$build/tools/quarrow-build" examples/demo -o "$build/demo.qgame"
"$build/quarrow" --info "$build/demo.qgame"
