"""What the command line says: usage, unreadable games, captures that fail, a missing display,
options of a bundled game, output that survives a killed run, a bounded traceback.

QUARROW and QUARROW_BUILD name the executables.
"""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

QUARROW = os.environ["QUARROW"]
QUARROW_BUILD = os.environ["QUARROW_BUILD"]

# A room that prints a line at start and then runs until stopped.
PROJECT = """rooms:
  - name: rm
    creation_code: "show_debug_message(\\"started \\" + parameter_string(1))"
"""


class CommandLine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        project = os.path.join(cls.dir, "project")
        os.mkdir(project)
        with open(os.path.join(project, "project.yaml"), "w") as f:
            f.write(PROJECT)
        cls.game = os.path.join(cls.dir, "game.qgame")
        subprocess.run([QUARROW_BUILD, project, "-o", cls.game], check=True)
        cls.bundle = os.path.join(cls.dir, "bundle")
        subprocess.run([QUARROW_BUILD, "--bundle", "--runner", QUARROW, project, "-o",
                        cls.bundle], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def run_quarrow(self, args, env=None, program=QUARROW):
        return subprocess.run([program] + args, capture_output=True, text=True, timeout=300,
                              env=env, cwd=self.dir)

    def test_usage_and_short_options(self):
        r = self.run_quarrow([])
        self.assertEqual(r.returncode, 2)
        self.assertTrue(r.stderr.startswith("Usage: quarrow"), r.stderr)
        for flag in ("-h", "--help"):
            r = self.run_quarrow([flag])
            self.assertEqual((r.returncode, r.stdout.split("\n")[0]),
                             (0, "Usage: quarrow [OPTIONS] [GAME [GAME_ARGS...]]"))
        for flag in ("-V", "--version"):
            r = self.run_quarrow([flag])
            self.assertEqual(r.returncode, 0)
            self.assertRegex(r.stdout, r"^quarrow \d+\.\d+\.\d+\n$")
        r = self.run_quarrow(["--headless", "--steps", "3"])
        self.assertEqual((r.returncode, r.stderr.split("\n")[0]), (2, "quarrow: no GAME given"))

    def test_captures_that_fail_fail_the_run(self):
        cases = [
            (["--capture", "2:" + os.path.join(self.dir, "no_folder", "a.png")],
             "quarrow: cannot write the capture %s\n"
             % os.path.join(self.dir, "no_folder", "a.png")),
            (["--capture", "9:late.png"],
             "quarrow: the run ended before step 9; %s was not written\n"
             % os.path.join(self.dir, "late.png")),
        ]
        for extra, complaint in cases:
            r = self.run_quarrow(["--headless", "--steps", "5"] + extra + [self.game])
            self.assertEqual((r.returncode, r.stderr), (1, complaint), extra)
        ok = self.run_quarrow(["--headless", "--steps", "5", "--capture", "5:ok.png",
                               self.game])
        self.assertEqual((ok.returncode, ok.stderr), (0, ""))
        self.assertTrue(os.path.exists(os.path.join(self.dir, "ok.png")))

    def test_no_display_without_headless(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        r = self.run_quarrow(["--steps", "5", self.game], env=env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no display", r.stderr)
        self.assertIn("--headless", r.stderr)

    def test_bundle_takes_its_options_from_the_environment(self):
        frame = os.path.join(self.dir, "bundle.png")
        env = dict(os.environ, QUARROW_OPTIONS="--headless --steps 3 --capture 2:" + frame)
        r = self.run_quarrow(["--steps", "hello"], env=env, program=self.bundle)
        # Its own arguments all go to the game, options or not.
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "started --steps\n", ""))
        self.assertTrue(os.path.exists(frame))
        for bad, complaint in [("--steps x", "quarrow: QUARROW_OPTIONS: option --steps needs"),
                               ("--headless other.qgame", "quarrow: QUARROW_OPTIONS: a runner")]:
            r = self.run_quarrow([], env=dict(os.environ, QUARROW_OPTIONS=bad),
                                 program=self.bundle)
            self.assertEqual(r.returncode, 2, bad)
            self.assertTrue(r.stderr.startswith(complaint), r.stderr)

    def test_output_survives_a_killed_run(self):
        p = subprocess.Popen([QUARROW, "--headless", self.game, "x"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, cwd=self.dir)
        try:
            ready, _, _ = select.select([p.stdout], [], [], 120)
            self.assertTrue(ready, "nothing printed while the game ran")
            line = p.stdout.readline()
        finally:
            p.send_signal(signal.SIGKILL)
            p.wait()
        self.assertEqual(line, b"started x\n")

    def test_runaway_recursion_has_a_bounded_traceback(self):
        script = os.path.join(self.dir, "deep.qs")
        with open(script, "w") as f:
            f.write("return deep();\n")
        r = self.run_quarrow(["--run-script", script])
        self.assertNotEqual(r.returncode, 0)
        lines = r.stderr.splitlines()
        self.assertLess(len(lines), 60, r.stderr[:2000])
        self.assertEqual(sum(1 for l in lines if l.startswith("In script")), 20, r.stderr)
        self.assertRegex(r.stderr, r"\(\.\.\. \d+ more calls \.\.\.\)")
        self.assertIn("Recursion too deep.", r.stderr)


if __name__ == "__main__":
    unittest.main()
