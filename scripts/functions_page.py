#!/usr/bin/env python3
"""Writes the page of built-in functions from what the runner registers.

  scripts/functions_page.py QUARROW [PAGE]

Without PAGE the page goes to standard output. With --check PAGE it compares instead and
fails, saying how to regenerate it, when PAGE is stale.
"""
import subprocess
import sys


def page(quarrow):
    listing = subprocess.run([quarrow, "--list-functions"], check=True, capture_output=True,
                             text=True).stdout
    rows = []
    for line in listing.splitlines():
        name, argc, state = line.split(" ", 2)
        rows.append((name, "any number" if argc == "any" else argc, state == "implemented"))
    built = sum(1 for r in rows if r[2])
    out = ["# Built-in functions", "",
           "Every function a game's code can call, with the number of arguments it takes and",
           "whether this runner has it yet. A function that is not built yet stops with the",
           "error \"... is not implemented\" when it is called.", "",
           "This page is made from the runner itself by `scripts/functions_page.py`; a test",
           "fails when it is out of date.", "",
           "%d functions, %d built, %d not built yet." % (len(rows), built, len(rows) - built),
           "", "| function | arguments | built |", "|---|---|---|"]
    for name, argc, implemented in sorted(rows):
        out.append("| `%s` | %s | %s |" % (name, argc, "yes" if implemented else "not yet"))
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if not args:
        sys.exit(__doc__)
    text = page(args[0])
    if len(args) < 2:
        sys.stdout.write(text)
    elif check:
        with open(args[1], encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is out of date: run scripts/functions_page.py %s %s"
                         % (args[1], args[0], args[1]))
    else:
        with open(args[1], "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
