#!/usr/bin/env bash
# Runs every fuzz target of a build for a few seconds each, seeded from its corpus folder.
set -euo pipefail
build=$1; secs=${2:-5}
for t in "$build"/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$build/fuzz/corpus_${name#fuzz_}"
  mkdir -p "$corpus"
  [ -x "$build/fuzz/seed_${name#fuzz_}" ] && "$build/fuzz/seed_${name#fuzz_}" "$corpus"
  echo "fuzzing $name for ${secs}s"
  "$t" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "$corpus" 2>"$build/fuzz/$name.log" \
    || { tail -50 "$build/fuzz/$name.log"; exit 1; }
done
