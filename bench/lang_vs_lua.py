#!/usr/bin/env python3
"""The language against Lua 5.4 on the same programs, two ways: inside the process (each side's
own processor time of the fastest of RUNS runs, start-up and library loading left out) and as a
user runs it (the fastest of ROUNDS whole-process runs, `quarrow --run-script` beside `lua5.4`,
also net of each side's time for an empty program). Prints the ratio ours / Lua of each.

    bench/lang_vs_lua.py [--build DIR] [--rounds N] [--runs N] [--no-build]

Each program is bench/programs/NAME.qs (one file is one script, named after the file, so the
recursive ones call the file's own name; run with the argument "main") beside NAME.lua. Both
print the same result, which is checked. DIR (default build/rel, or $BUILD_DIR) is configured
as a release build with the benchmarks, and quarrow and quarrow_bench are built first unless
--no-build is given.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PROGRAMS = ["fib", "loop", "strings", "arrays", "calls"]


def build(folder):
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DQUARROW_BENCH=ON"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "--target", "quarrow", "quarrow_bench"],
                   check=True, stdout=subprocess.DEVNULL)


def run(command):
    r = subprocess.run(command, capture_output=True)
    if r.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(command), r.returncode,
                                         r.stderr.decode(errors="replace")))
    return r


def fastest(command, rounds):
    """The shortest wall time of `rounds` runs, in seconds, and the output of the last."""
    best, out = None, b""
    for _ in range(rounds):
        start = time.perf_counter()
        out = run(command).stdout
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best, out.decode().strip()


def inside(command):
    """The fastest run's processor time that a runner reports ("run: N us"), and its output."""
    r = run(command)
    m = re.search(rb"^run: (\d+) us$", r.stderr, re.M)
    if not m:
        sys.exit("%s printed no time" % " ".join(command))
    return int(m.group(1)) / 1e6, r.stdout.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", "build/rel"))
    parser.add_argument("--rounds", type=int, default=5, help="whole-process runs")
    parser.add_argument("--runs", type=int, default=5, help="runs inside one process")
    parser.add_argument("--no-build", action="store_true")
    args = parser.parse_args()
    folder = os.path.join(ROOT, args.build) if not os.path.isabs(args.build) else args.build
    lua = shutil.which(os.environ.get("LUA", "lua5.4"))
    if not lua:
        sys.exit("lua5.4 not found (scripts/deps.sh installs it)")
    if not args.no_build:
        build(folder)
    quarrow = os.path.join(folder, "quarrow")
    bench = os.path.join(folder, "bench", "quarrow_bench")

    with tempfile.NamedTemporaryFile("w", suffix=".qs") as empty:
        empty.write("exit")
        empty.flush()
        ours_start, _ = fastest([quarrow, "--run-script", empty.name, "main"], args.rounds)
    lua_start, _ = fastest([lua, "-e", ""], args.rounds)
    print("start-up: ours %.1f ms, lua %.1f ms" % (ours_start * 1000, lua_start * 1000))

    print("%-8s | %9s %9s %6s | %9s %9s %6s %6s | %s" % (
        "program", "in (ms)", "lua (ms)", "ratio", "run (ms)", "lua (ms)", "ratio", "net",
        "result"))
    for name in PROGRAMS:
        qs = os.path.join(HERE, "programs", name + ".qs")
        lua_file = os.path.join(HERE, "programs", name + ".lua")
        ours_in, ours_out = inside([bench, qs, str(args.runs)])
        lua_in, lua_out = inside([lua, os.path.join(HERE, "run_lua.lua"), lua_file,
                                  str(args.runs)])
        ours, run_out = fastest([quarrow, "--run-script", qs, "main"], args.rounds)
        theirs, _ = fastest([lua, lua_file], args.rounds)
        net = max(ours - ours_start, 1e-6) / max(theirs - lua_start, 1e-6)
        outputs = {ours_out, lua_out, run_out}
        same = "same" if len(outputs) == 1 else "DIFFERENT: %r" % sorted(outputs)
        print("%-8s | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f %6.2f | %s" % (
            name, ours_in * 1000, lua_in * 1000, ours_in / max(lua_in, 1e-9), ours * 1000,
            theirs * 1000, ours / theirs, net, same))


if __name__ == "__main__":
    main()
