#!/bin/sh
# Runs every program of bench/programs in this language and in Lua 5.4 and prints the time
# ratio (ours / Lua) of each. Both sides time the program inside their own process (processor
# time, the fastest of RUNS runs), so start-up and library loading are left out on both.
# usage: bench/compare.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DQUARROW_BENCH=ON)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [RUNS]}
runs=${2:-5}
here=$(dirname "$0")
bench="$build/bench/quarrow_bench"
lua=${LUA:-lua5.4}
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# The microseconds of the "run: N us" line a runner wrote to $err.
took() { sed -n 's/^run: \([0-9]*\) us$/\1/p' "$err"; }

printf '%-10s %12s %12s %8s  %s\n' program "ours (ms)" "lua (ms)" ratio result
for prog in "$here"/programs/*.qs; do
    name=$(basename "$prog" .qs)
    ours_out=$("$bench" "$prog" "$runs" 2>"$err")
    ours=$(took)
    lua_out=$("$lua" "$here/run_lua.lua" "$here/programs/$name.lua" "$runs" 2>"$err")
    theirs=$(took)
    same="same"
    [ "$ours_out" = "$lua_out" ] || same="DIFFERENT: $ours_out / $lua_out"
    printf '%-10s %12s %12s %8s  %s\n' "$name" "$((ours / 1000)).$(((ours % 1000) / 100))" \
        "$((theirs / 1000)).$(((theirs % 1000) / 100))" \
        "$(awk "BEGIN { printf \"%.2f\", $ours / $theirs }")" "$same"
done
