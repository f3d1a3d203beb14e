#!/bin/sh
# Runs every program of bench/programs in this language and in Lua 5.4 and prints the time
# ratio (ours / Lua) of each: the fastest of ROUNDS whole-process runs on each side.
# usage: bench/compare.sh BUILD_DIR [ROUNDS]   (BUILD_DIR configured with -DQUARROW_BENCH=ON)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [ROUNDS]}
rounds=${2:-5}
here=$(dirname "$0")
bench="$build/bench/quarrow_bench"
lua=${LUA:-lua5.4}

now() { date +%s%N; }

# Fastest of $rounds runs of the command, in microseconds; its output goes to $out.
fastest() {
    best=0
    i=0
    while [ "$i" -lt "$rounds" ]; do
        t0=$(now)
        "$@" >"$out" 2>/dev/null
        t1=$(now)
        t=$(((t1 - t0) / 1000))
        if [ "$i" -eq 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%-10s %12s %12s %8s  %s\n' program "ours (ms)" "lua (ms)" ratio result
for gml in "$here"/programs/*.gml; do
    name=$(basename "$gml" .gml)
    ours=$(fastest "$bench" "$gml")
    ours_out=$(cat "$out")
    theirs=$(fastest "$lua" "$here/programs/$name.lua")
    lua_out=$(cat "$out")
    same="same"
    [ "$ours_out" = "$lua_out" ] || same="DIFFERENT: $ours_out / $lua_out"
    printf '%-10s %12s %12s %8s  %s\n' "$name" "$((ours / 1000)).$(((ours % 1000) / 100))" \
        "$((theirs / 1000)).$(((theirs % 1000) / 100))" \
        "$(awk "BEGIN { printf \"%.2f\", $ours / $theirs }")" "$same"
done
