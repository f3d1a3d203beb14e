"""Frames saved with --capture: headless, and in a real window on a virtual X server, where
the window's pixels must equal the offscreen frame of the same step.

QUARROW and QUARROW_BUILD name the executables; DEMO names the demo project folder.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from pngread import read_png

QUARROW = os.environ["QUARROW"]
QUARROW_BUILD = os.environ["QUARROW_BUILD"]
DEMO = os.environ["DEMO"]
UNDER_CI = os.environ.get("CI") == "true"


class Capture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.game = os.path.join(cls.dir, "demo.qgame")
        subprocess.run([QUARROW_BUILD, DEMO, "-o", cls.game], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def run_game(self, extra, env=None, prefix=()):
        return subprocess.run(list(prefix) + [QUARROW] + extra + ["--seed", "1", self.game],
                              capture_output=True, text=True, timeout=300, env=env)

    def test_headless_capture_is_the_frame_of_that_step(self):
        a, b = os.path.join(self.dir, "a.png"), os.path.join(self.dir, "b.png")
        # A relative name is taken from where the runner started, not the game's folder.
        r = subprocess.run([QUARROW, "--headless", "--steps", "20", "--seed", "1",
                            "--capture", "10:a.png", "--capture", "20:" + b, self.game],
                           capture_output=True, text=True, timeout=300, cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        wa, ha, rows_a = read_png(a)
        wb, hb, rows_b = read_png(b)
        # The demo's one view has a 640 x 480 port: the region is that size.
        self.assertEqual((wa, ha, wb, hb), (640, 480, 640, 480))
        self.assertTrue(rows_a != rows_b, "the ball moved between steps 10 and 20")
        self.assertGreater(len({p for row in rows_a for p in row}), 3)
        # The same step of a second run gives the same pixels.
        c = os.path.join(self.dir, "c.png")
        r = self.run_game(["--headless", "--steps", "10", "--capture", "10:" + c])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(read_png(c) == (wa, ha, rows_a), "a second run differs")

    def test_window_frame_equals_headless_frame(self):
        xvfb = shutil.which("xvfb-run")
        if not xvfb:
            if UNDER_CI:
                self.fail("xvfb-run is missing")
            self.skipTest("xvfb-run is missing")
        h, w = os.path.join(self.dir, "h.png"), os.path.join(self.dir, "w.png")
        r = self.run_game(["--headless", "--steps", "25", "--capture", "25:" + h])
        self.assertEqual(r.returncode, 0, r.stderr)
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        # The desktop libraries keep a few blocks in modules unloaded before the leak check,
        # whose stacks no suppression can name; the headless runs check our own leaks.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        env.pop("WAYLAND_DISPLAY", None)
        r = self.run_game(["--steps", "25", "--capture", "25:" + w], env=env,
                          prefix=[xvfb, "-a", "-s", "-screen 0 1024x768x24"])
        self.assertEqual(r.returncode, 0, r.stderr)
        ww, hw, rows_w = read_png(w)
        wh, hh, rows_h = read_png(h)
        self.assertEqual((ww, hw), (wh, hh))
        differing = sum(1 for a, b in zip(rows_w, rows_h) for p, q in zip(a, b) if p != q)
        self.assertEqual(differing, 0, "pixels that differ between window and headless")


if __name__ == "__main__":
    unittest.main()
