"""3D models through the scripts: recording, saving, loading back, and files a model cannot
be read from, run with `quarrow --run-script` as a user would.

QUARROW must name the runner executable.
"""

import os
import subprocess
import tempfile
import unittest

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")

RECORD = ("d3d_model_primitive_begin(m, 4.4);"
          "d3d_model_vertex(m, 1, 2.5, 3);"
          "d3d_model_vertex_color(m, 1, 2, 3, 255.6, 0.5);"
          "d3d_model_vertex_texture(m, 1, 2, 3, 0.25, 0.75);"
          "d3d_model_vertex_texture_color(m, 1, 2, 3, 4, 5, 65280, 1);"
          "d3d_model_vertex_normal(m, 1, 2, 3, 0, 0, -1);"
          "d3d_model_vertex_normal_color(m, 1, 2, 3, 0, 1, 0, 16711680, 0.1);"
          "d3d_model_vertex_normal_texture(m, 1, 2, 3, 1, 0, 0, 0.5, 0.5);"
          "d3d_model_vertex_normal_texture_color(m, -1, -2, -3, 0, 0, 1, 1, 1, 12, 0.3);"
          "d3d_model_primitive_end(m);"
          "d3d_model_block(m, 0, 0, 0, 10, 10, 10, 1, 2);"
          "d3d_model_cylinder(m, 0, 0, 0, 10, 10, 10, 1, 1, 0.7, 12.5);"
          "d3d_model_cone(m, 0, 0, 0, 10, 10, 10, 1, 1, 0.2, 7);"
          "d3d_model_ellipsoid(m, 0, 0, 0, 10, 10, 10, 1, 1, 24);"
          "d3d_model_wall(m, 0, 0, 0, 123456.78901, 10, 10, 1, 1);"
          "d3d_model_floor(m, 0, 0, 0, -0.00001, 12345678901.5, 10, 1, 1);")


def line(kind, *values):
    values = list(values) + [0] * (10 - len(values))
    return str(kind) + "".join(" " + v if isinstance(v, str) else " %.4f" % v
                               for v in values) + "\r\n"


EXPECTED = ("100\r\n16\r\n"
            + line(0, 4)
            + line(2, 1, 2.5, 3)
            + line(3, 1, 2, 3, 256, 0.5)
            + line(4, 1, 2, 3, 0.25, 0.75)
            + line(5, 1, 2, 3, 4, 5, 65280, 1)
            + line(6, 1, 2, 3, 0, 0, -1)
            + line(7, 1, 2, 3, 0, 1, 0, 16711680, 0.1)
            + line(8, 1, 2, 3, 1, 0, 0, 0.5, 0.5)
            + line(9, -1, -2, -3, 0, 0, 1, 1, 1, 12, 0.3)
            + line(1)
            + line(10, 0, 0, 0, 10, 10, 10, 1, 2)
            + line(11, 0, 0, 0, 10, 10, 10, 1, 1, 1, 12)
            + line(12, 0, 0, 0, 10, 10, 10, 1, 1, 0, 7)
            + line(13, 0, 0, 0, 10, 10, 10, 1, 1, 24)
            + line(14, 0, 0, 0, "123456.7890", 10, 10, 1, 1)
            + line(15, 0, 0, 0, "0.0000", "1.234567890e+10", 10, 1, 1))


class Models(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_code(self, code):
        path = os.path.join(self.dir.name, "main.qs")
        with open(path, "w") as f:
            f.write(code)
        r = subprocess.run([QUARROW, "--run-script", path], capture_output=True,
                           cwd=self.dir.name, env=dict(os.environ, TMPDIR=self.dir.name),
                           timeout=120)
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    def path(self, *parts):
        return os.path.join(self.dir.name, *parts)

    def test_a_saved_model_reads_back_the_same(self):
        os.mkdir(self.path("sub"))
        code = ("var m, n; m = d3d_model_create();" + RECORD +
                'show_debug_message(d3d_model_save(m, "sub\\\\first.d3d"));'
                # Read through the path mapper: other letter case, the other separator.
                'n = d3d_model_create(); show_debug_message(n);'
                'show_debug_message(d3d_model_load(n, "SUB/First.D3D"));'
                'show_debug_message(d3d_model_save(n, "second.d3d"));'
                # A destroyed slot is the next one made; functions on it do nothing.
                'd3d_model_destroy(m); show_debug_message(d3d_model_save(m, "third.d3d"));'
                'show_debug_message(d3d_model_create());'
                'd3d_model_clear(n); show_debug_message(d3d_model_save(n, "empty.d3d"));')
        self.assertEqual(self.run_code(code), (0, "1\n1\n1\n1\n0\n0\n1\n", ""))
        with open(self.path("sub", "first.d3d"), "rb") as f:
            first = f.read().decode()
        self.assertEqual(first, EXPECTED)
        with open(self.path("second.d3d"), "rb") as f:
            self.assertEqual(f.read().decode(), EXPECTED)
        self.assertFalse(os.path.exists(self.path("third.d3d")))
        with open(self.path("empty.d3d"), "rb") as f:
            self.assertEqual(f.read(), b"100\r\n0\r\n")

    def test_files_a_model_cannot_be_read_from(self):
        good = "100\n1\n2 1 2 3 0 0 0 0 0 0 0\n"
        cases = [
            ("good, lines ended by LF, a plus sign", "100\n1\n+2 1 2 3 0 0 0 0 0 0 0", 1),
            ("good, more after the records", good + "junk\n", 1),
            ("empty", "", 0),
            ("another version", good.replace("100", "101", 1), 0),
            ("version with decimals", good.replace("100", "100.0", 1), 0),
            ("negative count", "100\n-1\n", 0),
            ("fewer records than counted", "100\n3\n" + good[6:], 0),
            ("a record cut short", "100\n1\n2 1 2 3\n", 0),
            ("a word for a number", good.replace(" 3 ", " x "), 0),
            ("not a number", good.replace(" 3 ", " nan "), 0),
            ("infinite", good.replace(" 3 ", " inf "), 0),
            ("kind beyond the shapes", good.replace("\n2 ", "\n16 "), 0),
            ("negative kind", good.replace("\n2 ", "\n-1 "), 0),
            ("count beyond what a model holds", "100\n1000001\n", 0),
            ("count beyond any integer", "100\n99999999999999999999999\n", 0),
            ("binary", "\x00\xff\x10", 0),
        ]
        code = ""
        for i, (name, text, _) in enumerate(cases):
            with open(self.path("case%d.d3d" % i), "w", encoding="latin-1", newline="") as f:
                f.write(text)
            code += 'show_debug_message(d3d_model_load(m, "case%d.d3d"));' % i
            code += 'show_debug_message(d3d_model_save(m, "out%d.d3d"));' % i
        code += 'show_debug_message(d3d_model_load(m, "missing.d3d"));'
        status, out, err = self.run_code("var m; m = d3d_model_create();" + code)
        self.assertEqual(status, 0)
        lines = out.splitlines()
        for i, (name, _, want) in enumerate(cases):
            self.assertEqual(lines[2 * i], str(want), name)
            # A failed load leaves the model empty.
            with open(self.path("out%d.d3d" % i), "rb") as f:
                saved = f.read()
            self.assertEqual(saved.startswith(b"100\r\n1\r\n2 1.0000 2.0000 3.0000"), want == 1,
                             name)
            if want == 0:
                self.assertEqual(saved, b"100\r\n0\r\n", name)
        self.assertEqual(lines[-1], "0")
        # Only the count beyond the bound is reported; the other failures just give 0.
        self.assertEqual(err.count("more records than a model can"), 1, err)


if __name__ == "__main__":
    unittest.main()
