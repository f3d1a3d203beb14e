#!/usr/bin/env bash
# Builds the sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer
# targets) and runs every test, then each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARROW_SANITIZE=ON -DQUARROW_FUZZ=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2
scripts/fuzz.sh "$build" "${FUZZ_SECONDS:-5}"
