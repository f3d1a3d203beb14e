#!/usr/bin/env python3
"""Generates src/script/Function_Table.inc, the table of every built-in function.

Run once, by hand, when the function reference changes:

    tools/gen_functions.py REFERENCE.md NAMES.txt > src/script/Function_Table.inc

REFERENCE.md is the Markdown description of the system: one heading per section
("# <word> <number>: <title>"), function tables whose first header cell is "Function",
"Function (arguments)" or "Script function", and a family table (header cells "unit",
"functions", "content" and the sections each family covers). NAMES.txt lists the built-in
function names, one a line.

Each function's argument count comes from its table row: a parenthesised list after the name
in the first cell, or an "Arguments" column. Where the wording rather than a list gives the
count (shared lists, variants named by suffix, "the same ... exist for"), the count is
inferred by the rules below; every such name is printed to standard error so that it can be
checked by hand. The script fails when a name is defined twice with different counts, when
a name is missing, or when a family's size differs from the family table.
"""

import re
import sys

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
ELLIPSIS = ("…", "...")

# Counts the table rows do not give literally, each with the wording it was read from.
OVERRIDES = {
    # Getters listed before a setter that carries the only argument list of the row.
    "display_mouse_get_x": (0, "cursor getter listed before display_mouse_set (x,y)"),
    "display_mouse_get_y": (0, "cursor getter listed before display_mouse_set (x,y)"),
    "window_mouse_get_x": (0, "cursor getter listed before window_mouse_set (x,y)"),
    "window_mouse_get_y": (0, "cursor getter listed before window_mouse_set (x,y)"),
    "window_views_mouse_get_x": (0, "cursor getter listed before window_views_mouse_set (x,y)"),
    "window_views_mouse_get_y": (0, "cursor getter listed before window_views_mouse_set (x,y)"),
    # Creators listed before destroy (ind): they make a new id from nothing.
    "part_type_create": (0, "creator listed before part_type_destroy (ind)"),
    "part_system_create": (0, "creator listed before part_system_destroy (ind)"),
    # The tile field getters follow tile_get_x (id), tile_get_y (id) without their own list.
    **{
        "tile_get_" + f: (1, "tile field getter, as tile_get_x (id)")
        for f in ("left", "top", "width", "height", "depth", "visible", "xscale", "yscale",
                  "blend", "alpha")
    },
    # "the same with a colour gradient": the plain function's list plus c1..c4 and alpha.
    "draw_text_ext_color": (10, "draw_text_ext (5) plus c1, c2, c3, c4, alpha"),
    "draw_text_transformed_color": (11, "draw_text_transformed (6) plus c1, c2, c3, c4, alpha"),
    "draw_text_ext_transformed_color":
        (13, "draw_text_ext_transformed (8) plus c1, c2, c3, c4, alpha"),
    # "(same arguments)" as the d3d_transform_set_ row before.
    "d3d_transform_add_translation": (3, "same arguments as d3d_transform_set_translation"),
    "d3d_transform_add_scaling": (3, "same arguments as d3d_transform_set_scaling"),
    "d3d_transform_add_rotation_x": (1, "same arguments as d3d_transform_set_rotation_x"),
    "d3d_transform_add_rotation_y": (1, "same arguments as d3d_transform_set_rotation_y"),
    "d3d_transform_add_rotation_z": (1, "same arguments as d3d_transform_set_rotation_z"),
    "d3d_transform_add_rotation_axis": (4, "same arguments as d3d_transform_set_rotation_axis"),
    # "(…)": the rounded arguments of the matching date_create_ function.
    "date_valid_datetime": (6, "the arguments of date_create_datetime"),
    "date_valid_date": (3, "the arguments of date_create_date"),
    "date_valid_time": (3, "the arguments of date_create_time"),
    # "coordinates, obj, precise, not-me" with the coordinates of each shape test.
    "collision_point": (5, "x, y, obj, precise, not-me"),
    "collision_rectangle": (7, "x1, y1, x2, y2, obj, precise, not-me"),
    "collision_circle": (6, "x, y, r, obj, precise, not-me"),
    "collision_ellipse": (7, "x1, y1, x2, y2, obj, precise, not-me"),
    "collision_line": (7, "x1, y1, x2, y2, obj, precise, not-me"),
    # "script and five arguments".
    "action_execute_script": (6, "script and five arguments"),
    # Kept for old games, "any" arguments, doing nothing: the count of the old action.
    "action_path_old": (3, "old path action: path, speed, end action"),
    "action_draw_font": (1, "old font action: font"),
    "action_draw_font_old": (6, "old font action: name, size, colour, bold, italic, underline"),
    "action_fill_color": (1, "old fill colour action: colour"),
    "action_line_color": (1, "old line colour action: colour"),
    "action_highscore": (0, "old highscore action without settings"),
}

# Names whose count comes from a rule of the wording, applied in generate().
#   "the same five operations exist for attractors, destroyers, deflectors and changers"
SAME_OPERATIONS = {
    "part_emitter_": ("part_attractor_", "part_destroyer_", "part_deflector_", "part_changer_"),
}
#   "the same with a fixed number of arguments (0 to 8)": external_defineN takes the five
#   leading arguments and N argument types, external_callN the id and N arguments.
FIXED_COUNT_RANGES = {"external_define": 5, "external_call": 1}
#   draw_background and draw_surface variants: "as for sprites, with no subimage", so one
#   argument fewer than the draw_sprite variant with the same suffix.
VARIANT_BASE = {"draw_background": "draw_sprite", "draw_surface": "draw_background"}


def fail(message):
    sys.stderr.write("gen_functions: " + message + "\n")
    sys.exit(1)


def split_cells(line):
    cells = line.strip().split("|")
    return [c.strip() for c in cells[1:-1]]


def arg_items(text):
    return [a.strip() for a in text.split(",") if a.strip()]


class Entry:
    def __init__(self, name, argc, section, line, inferred=None, args=None):
        self.name = name
        self.argc = argc
        self.section = section
        self.line = line
        self.inferred = inferred
        self.args = args
        self.weak = False  # from a settings table: counts only without a function row
        self.base = None  # variants: the function with one argument more


def resolve_suffix(prev, suffix, names):
    """`_right` after `sprite_get_bbox_left` or `_pressed` after `mouse_check_button`."""
    candidates = {prev + suffix}
    if "_" in prev:
        candidates.add(prev[: prev.rfind("_")] + suffix)
    found = sorted(c for c in candidates if c in names)
    if len(found) != 1:
        fail("cannot resolve %s after %s: %s" % (suffix, prev, found))
    return found[0]


def count_of_group(group, previous, earlier):
    """Argument count and names of a parenthesised list; `previous` is the last function of
    the same cell with its argument names. Returns (argc, args, inferred reason or None)."""
    g = group.strip()
    if g == "":
        return 0, [], None
    if g in ELLIPSIS:
        if previous is None or previous.argc == -1:
            return -1, None, None
        return previous.argc, previous.args, "same arguments as " + previous.name
    if g == "same":
        return previous.argc, previous.args, "same arguments as " + previous.name
    m = re.fullmatch(r"same arguments as the (\w+)", g)
    if m:
        # "(same arguments as the cylinder)": the function of that shape listed before.
        shapes = [e for e in earlier if e.name.endswith("_" + m.group(1))]
        if len(shapes) != 1:
            fail("no single function for the %s" % m.group(1))
        return shapes[0].argc, shapes[0].args, "same arguments as " + shapes[0].name
    if g.startswith("the same, then "):
        extra = arg_items(g[len("the same, then "):])
        return (previous.argc + len(extra), (previous.args or []) + extra,
                "arguments of %s, then %s" % (previous.name, ", ".join(extra)))
    if g.startswith("[") and g.endswith("]"):
        return -1, None, None
    items = arg_items(g)
    if items and items[-1].endswith(ELLIPSIS):
        return -1, None, None  # "(id, a1, …)", "(ind, arguments...)"
    if items and items[0] in ELLIPSIS:
        # "(…, c1, c2)": the previous list, less the trailing names that come back, then these.
        tail = items[1:]
        base = list(previous.args)
        while base and base[-1] in tail:
            base.pop()
        args = base + tail
        return len(args), args, "arguments of %s before %s" % (previous.name, ", ".join(tail))
    return len(items), items, None


def parse_signature_cell(cell, section, line, names, entries):
    """First cells such as "`a`, `b` (x, y), `c`(…), `_suffix`(b) and the variants `_ext`"."""
    pos = 0
    pending = []  # names waiting for a following list
    previous = None  # last entry with a list, in this cell
    last_full = None
    tokens = []
    # Tokenize: names, groups, range markers and the variants phrase.
    rx = re.compile(r"`(%s)`|\(|(…|\.\.\.)|variants with|the variants" % NAME)
    while pos < len(cell):
        m = rx.search(cell, pos)
        if not m:
            break
        if m.group(1):
            tokens.append(("name", m.group(1)))
            pos = m.end()
        elif m.group(0) == "(":
            depth, i = 0, m.start()
            while i < len(cell):
                if cell[i] == "(":
                    depth += 1
                elif cell[i] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            group = cell[m.start() + 1: i]
            # A reference to another section (a section number in brackets) is no list.
            if not re.search(r"\b\d+\.\d+\b", group):
                tokens.append(("group", group))
            pos = i + 1
        elif m.group(2):
            tokens.append(("range", None))
            pos = m.end()
        else:
            tokens.append(("variants", None))
            pos = m.end()

    i = 0
    while i < len(tokens):
        kind, value = tokens[i]
        if kind == "range":
            # `a` … `b`: numbered names (expanded), or a reference to a list defined elsewhere
            # ("(21 functions)"), which defines nothing here.
            first = pending.pop()[0] if pending else None
            nxt = tokens[i + 1][1] if i + 1 < len(tokens) and tokens[i + 1][0] == "name" else None
            if first is None or nxt is None:
                fail("line %d: range without both ends" % line)
            ma, mb = re.fullmatch(r"(.*?)(\d+)", first), re.fullmatch(r"(.*?)(\d+)", nxt)
            if ma and mb and ma.group(1) == mb.group(1):
                stem = ma.group(1)
                if stem not in FIXED_COUNT_RANGES:
                    fail("line %d: no rule for the numbered names %s" % (line, stem))
                for n in range(int(ma.group(2)), int(mb.group(2)) + 1):
                    entries.append(Entry(stem + str(n), FIXED_COUNT_RANGES[stem] + n, section,
                                         line, "%s with %d fixed arguments" % (stem, n)))
                i += 2
                continue
            if i + 2 < len(tokens) and tokens[i + 2][0] == "group" and \
                    re.fullmatch(r"\d+ functions", tokens[i + 2][1]):
                i += 3
                continue
            fail("line %d: unknown range" % line)
        if kind == "variants":
            base = last_full
            variant_of = VARIANT_BASE.get(base)
            if variant_of is None:
                fail("line %d: no rule for the variants of %s" % (line, base))
            i += 1
            while i < len(tokens) and tokens[i][0] == "name" and tokens[i][1].startswith("_"):
                name = base + tokens[i][1]
                if name not in names:
                    fail("line %d: variant %s is not a function" % (line, name))
                e = Entry(name, None, section, line,
                          "as %s%s without the subimage" % (variant_of, tokens[i][1]))
                e.base = variant_of + tokens[i][1]
                entries.append(e)
                i += 1
            continue
        if kind == "name":
            name = value
            if name.startswith("_"):
                name = resolve_suffix(last_full, name, names)
            else:
                last_full = name
            if name not in names:
                fail("line %d: %s is not a function name" % (line, name))
            if i + 1 < len(tokens) and tokens[i + 1][0] == "group" and \
                    not re.fullmatch(r"\d+ functions", tokens[i + 1][1]):
                argc, args, reason = count_of_group(tokens[i + 1][1], previous, entries)
                if value.startswith("_"):
                    reason = reason or "suffix of %s" % last_full
                e = Entry(name, argc, section, line, reason, args)
                entries.append(e)
                # Names listed before this one without their own list share it.
                for p, why in pending:
                    entries.append(Entry(p, argc, section, line, why, args))
                pending = []
                previous = e
                i += 2
                continue
            pending.append((name, "suffix of %s" % last_full if value.startswith("_") else None))
            i += 1
            continue
        i += 1
    # Names after the last list of the cell take no arguments.
    for p, why in pending:
        entries.append(Entry(p, 0, section, line, why))


def parse_args_column(cell0, cell1, section, line, names, entries):
    """Tables with an "Arguments" column: "x, y", "none", or one list per name after ";"."""
    found = re.findall(r"`(%s)`" % NAME, cell0)
    if "…" in cell0 or "..." in cell0:
        return  # a reference to a list of functions defined elsewhere
    found = [n for n in found if n in names]
    text = re.sub(r"\([^)]*\)", "", cell1).strip()
    lists = [t.strip() for t in text.split(";")] if ";" in text else [text] * len(found)
    if len(lists) != len(found):
        fail("line %d: %d names but %d argument lists" % (line, len(found), len(lists)))
    for name, args in zip(found, lists):
        if args == "none":
            entries.append(Entry(name, 0, section, line, None, []))
        elif all(re.fullmatch(NAME, a) for a in arg_items(args)):
            items = arg_items(args)
            entries.append(Entry(name, len(items), section, line, None, items))
        else:
            entries.append(Entry(name, None, section, line, "wording: " + args))


def parse_reference(text, names):
    lines = text.split("\n")
    section = None
    families = []  # (unit, count, sections)
    entries = []
    header = None
    for no, raw in enumerate(lines, 1):
        m = re.match(r"^# \w+ (\d+\.\d+): ", raw)
        if m:
            section = m.group(1)
            header = None
            continue
        if not raw.startswith("|"):
            header = None
            continue
        cells = split_cells(raw)
        if header is None:
            header = [c.lower() for c in cells]
            continue
        if all(re.fullmatch(r"-+", c) for c in cells):
            continue
        if header[:3] == ["unit", "functions", "content"]:
            unit = re.fullmatch(r"`(\w+)`", cells[0]).group(1)
            covered = []
            for item in cells[3].split(","):
                item = item.strip()
                r = re.fullmatch(r"(\d+)\.(\d+)[–-](\d+)\.(\d+)", item)
                if r:
                    covered += ["%s.%d" % (r.group(1), k)
                                for k in range(int(r.group(2)), int(r.group(4)) + 1)]
                else:
                    covered.append(item)
            families.append((unit, int(cells[1]), covered))
            continue
        first = header[0]
        # Tables of settings or records that name the function setting each one.
        setters = [k for k, h in enumerate(header) if h in ("appended by", "set by")]
        if setters:
            k = setters[0]
            start = len(entries)
            if any(n in names for n in re.findall(r"`(%s)`" % NAME, cells[k])):
                parse_signature_cell(cells[k], section, no, names, entries)
            # A name there without an argument list only refers to its definition; the others
            # count only for functions that have no row in a function table.
            entries[start:] = [e for e in entries[start:] if e.args is not None or e.argc == -1]
            for e in entries[start:]:
                e.weak = True
            continue
        if first not in ("function", "function (arguments)", "script function"):
            continue
        if not any(n in names for n in re.findall(r"`(%s)`" % NAME, cells[0])):
            continue
        if len(header) > 1 and header[1] == "arguments":
            parse_args_column(cells[0], cells[1], section, no, names, entries)
        else:
            parse_signature_cell(cells[0], section, no, names, entries)
    return families, entries


def generate(reference, names_file):
    names = [l.strip() for l in open(names_file, encoding="utf-8")
             if l.strip() and not l.startswith("#")]
    name_set = set(names)
    families, entries = parse_reference(open(reference, encoding="utf-8").read(), name_set)
    if not families:
        fail("no family table")
    family_of_section = {}
    for unit, _, sections in families:
        for s in sections:
            family_of_section[s] = unit

    inferred = {}
    by_name = {}
    for e in entries:
        if e.name in OVERRIDES:
            argc, reason = OVERRIDES[e.name]
            e.argc, e.inferred = argc, reason
        by_name.setdefault(e.name, []).append(e)

    # "The same five operations exist for ...": the operations of the row that says so.
    for source, targets in SAME_OPERATIONS.items():
        row = by_name[source + "create"][0].line
        ops = {e.name[len(source):]: e for e in entries if e.line == row}
        for target in targets:
            for op, e in ops.items():
                name = target + op
                if name not in name_set or name in by_name:
                    fail("%s is not one of the same operations" % name)
                ne = Entry(name, e.argc, e.section, e.line, "as %s (the same operations)" % e.name)
                entries.append(ne)
                by_name[name] = [ne]

    # Variants counted from their base function (which may be a variant itself).
    variants = [e for e in entries if e.base]
    while variants:
        ready = [e for e in variants if e.base in by_name and by_name[e.base][0].argc is not None]
        if not ready:
            fail("no base for the variants %s" % [e.name for e in variants])
        for e in ready:
            e.argc = by_name[e.base][0].argc - 1
            variants.remove(e)

    table = {}
    for name in names:
        defs = by_name.get(name)
        if not defs:
            fail("%s is defined nowhere" % name)
        if any(not d.weak for d in defs):
            defs = [d for d in defs if not d.weak]
        counts = {d.argc for d in defs}
        if len(counts) != 1 or None in counts:
            fail("%s: counts %s on lines %s" % (name, counts, [d.line for d in defs]))
        in_family = [d for d in defs if d.section in family_of_section]
        if name == "show_debug_message":
            # Its family says the debug message function is described with the error reporting.
            fam, sec = "Function_Misc", defs[0].section
        elif len({d.section for d in in_family}) == 1:
            fam, sec = family_of_section[in_family[0].section], in_family[0].section
        else:
            fail("%s: no single family among sections %s" % (name, [d.section for d in defs]))
        reasons = [d.inferred for d in defs if d.inferred]
        if reasons and all(d.inferred for d in defs):
            inferred[name] = reasons[0]
        table[name] = (defs[0].argc, fam, sec)

    sizes = {}
    for name, (_, fam, _) in table.items():
        sizes[fam] = sizes.get(fam, 0) + 1
    for unit, count, _ in families:
        if sizes.get(unit) != count:
            fail("family %s has %s functions, the family table says %d" %
                 (unit, sizes.get(unit), count))
    if len(table) != sum(c for _, c, _ in families):
        fail("%d functions, families add up to %d" % (len(table), sum(c for _, c, _ in families)))

    for name in sorted(inferred):
        sys.stderr.write("inferred %-36s %3d  %s\n" % (name, table[name][0], inferred[name]))
    sys.stderr.write("%d functions, %d inferred, %d with any number of arguments\n" %
                     (len(table), len(inferred), sum(1 for v in table.values() if v[0] < 0)))

    out = ["// Generated by tools/gen_functions.py; do not edit by hand.",
           "// name, argument count (-1: any number), family, section"]
    for name in sorted(table, key=lambda n: n.encode()):
        argc, fam, sec = table[name]
        out.append('{"%s", %d, "%s", "%s"},' % (name, argc, fam, sec))
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        fail("usage: gen_functions.py REFERENCE.md NAMES.txt > Function_Table.inc")
    sys.stdout.write(generate(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
