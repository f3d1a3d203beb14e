#!/usr/bin/env python3
"""Fails when a unit includes a header of a folder above its own, or when headers include each
other in a circle. The floors come from the command line, bottom up, as CMake states them."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def circles(edges):
    """One circle through each header that lies on one, found by depth-first search."""
    found, state = [], {}

    def visit(node, path):
        state[node] = 'open'
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 'open':
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, path)
        path.pop()
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    return found


def main():
    root, floors = sys.argv[1], sys.argv[2:]
    level = {f: i for i, f in enumerate(floors)}
    src = os.path.join(root, 'src')
    problems = []
    edges = {}
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in level:
            problems.append(f'src/{folder}: a folder that is no floor')
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith(('.cpp', '.h', '.inc')):
                continue
            unit = f'{folder}/{name}'
            with open(os.path.join(path, name), encoding='utf-8') as f:
                for inc in INCLUDE.findall(f.read()):
                    target = inc if '/' in inc else f'{folder}/{inc}'
                    top = target.split('/')[0]
                    if top not in level:
                        problems.append(f'src/{unit}: includes "{inc}", outside the floors')
                    elif level[top] > level[folder]:
                        problems.append(f'src/{unit}: includes "{inc}" from the floor above')
                    if name.endswith('.h'):
                        edges.setdefault(unit, set()).add(target)
    problems += [f'headers in a circle: {" -> ".join(c)}' for c in circles(edges)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
