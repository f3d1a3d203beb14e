#!/usr/bin/env bash
# Builds every target twice, with clang (AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer
# targets, benchmarks) and with GCC (release), runs every test on the sanitizer build, then each
# fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build/test}
gcc_build=${GCC_BUILD_DIR:-build/gcc}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARROW_SANITIZE=ON -DQUARROW_FUZZ=ON -DQUARROW_BENCH=ON >/dev/null
cmake --build "$build"
# GCC sees other faults than clang: every target must build with both.
cmake -S . -B "$gcc_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DQUARROW_BENCH=ON >/dev/null
cmake --build "$gcc_build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2
scripts/fuzz.sh "$build" "${FUZZ_SECONDS:-5}"
