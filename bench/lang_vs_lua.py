#!/usr/bin/env python3
"""Runs each benchmark program as a user would, `quarrow --run-script` on a release build
beside `lua5.4` on the same program, and prints the time ratio of each (ours / Lua): the
fastest of ROUNDS whole-process runs on each side, start-up included, and the ratio net of
start-up (each side's time for an empty program taken off).

    bench/lang_vs_lua.py [--build DIR] [--rounds N] [--no-build]

The programs of this language are bench/run_script/NAME.qs (one file is one script, so the
recursive ones call the file's own name); the Lua programs are bench/programs/NAME.lua. Both
print the same result, which is checked. DIR (default build/rel, or $BUILD_DIR) is configured
as a release build and its runner built first unless --no-build is given.
"""

import argparse
import os
import tempfile
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PROGRAMS = ["fib", "loop", "strings", "arrays", "calls"]


def build(folder):
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "--target", "quarrow"], check=True,
                   stdout=subprocess.DEVNULL)


def fastest(command, rounds):
    """The shortest wall time of `rounds` runs, in seconds, and the output of the last."""
    best, out = None, b""
    for _ in range(rounds):
        start = time.perf_counter()
        r = subprocess.run(command, capture_output=True)
        took = time.perf_counter() - start
        if r.returncode != 0:
            sys.exit("%s failed (%d): %s" % (" ".join(command), r.returncode,
                                             r.stderr.decode(errors="replace")))
        out = r.stdout
        best = took if best is None else min(best, took)
    return best, out.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", "build/rel"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-build", action="store_true")
    args = parser.parse_args()
    folder = os.path.join(ROOT, args.build) if not os.path.isabs(args.build) else args.build
    lua = shutil.which(os.environ.get("LUA", "lua5.4"))
    if not lua:
        sys.exit("lua5.4 not found (scripts/deps.sh installs it)")
    if not args.no_build:
        build(folder)
    quarrow = os.path.join(folder, "quarrow")

    with tempfile.NamedTemporaryFile("w", suffix=".qs") as empty:
        empty.write("exit")
        empty.flush()
        ours_start, _ = fastest([quarrow, "--run-script", empty.name, "main"], args.rounds)
    lua_start, _ = fastest([lua, "-e", ""], args.rounds)
    print("start-up: ours %.1f ms, lua %.1f ms" % (ours_start * 1000, lua_start * 1000))

    print("%-10s %10s %10s %7s %7s  %s" % ("program", "ours (ms)", "lua (ms)", "ratio", "net",
                                          "result"))
    for name in PROGRAMS:
        ours, ours_out = fastest(
            [quarrow, "--run-script", os.path.join(HERE, "run_script", name + ".qs"), "main"],
            args.rounds)
        theirs, lua_out = fastest([lua, os.path.join(HERE, "programs", name + ".lua")],
                                  args.rounds)
        net = max(ours - ours_start, 1e-6) / max(theirs - lua_start, 1e-6)
        same = "same" if ours_out == lua_out else "DIFFERENT: %r / %r" % (ours_out, lua_out)
        print("%-10s %10.1f %10.1f %7.2f %7.2f  %s" % (name, ours * 1000, theirs * 1000,
                                                        ours / theirs, net, same))

if __name__ == "__main__":
    main()
