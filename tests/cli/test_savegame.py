"""Saved games through the runner: the F5 and F6 keys save and load at once, game_load
waits for the step's end, and a runner killed at random moments while it saves never leaves
a file that fails to load.

QUARROW names the runner. The games are project folders, built in memory by the runner.
"""

import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

QUARROW = os.environ["QUARROW"]

# With the argument "keys" the game only counts and moves (the keys of the input script save
# and load); with "save" it saves every step with a growing score; with "load" it loads that
# file in its first step and says what it found.
PROJECT = """
game:
  id: 321
settings:
  show_progress_bar: false
  key_f5_f6_save_load: true
objects:
  - name: obj_pad
    events:
      - type: create
        actions:
          - code: pad[20] = "padding"
  - name: obj_probe
    events:
      - type: create
        actions:
          - code: |
              global.n = 0; hspeed = 2
              if (parameter_string(1) == "save") repeat (2000) instance_create(random(500), random(500), obj_pad)
      - type: step
        actions:
          - code: |
              global.n += 1
              if (parameter_string(1) == "keys") show_debug_message(string(global.n) + " x" + string(x))
              if (parameter_string(1) == "save") { score = global.n; game_save("kept.sav") }
              if (parameter_string(1) == "load") {
                if (global.n == 1) game_load("kept.sav")
                else show_debug_message("loaded " + string(score) + " " + string(instance_number(obj_pad)) + " " + string(global.n))
              }
rooms:
  - name: rm_main
    width: 160
    height: 120
    speed: 30
    instances:
      - {object: obj_probe, x: 0, y: 0}
"""


def run(command, **kw):
    r = subprocess.run(command, capture_output=True, timeout=300, **kw)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


class SavedGames(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.game = os.path.join(self.dir, "game")
        os.makedirs(self.game)
        with open(os.path.join(self.game, "project.yaml"), "w") as f:
            f.write(PROJECT)

    def test_the_keys_save_and_load_at_once(self):
        script = os.path.join(self.dir, "in.txt")
        with open(script, "w") as f:
            f.write("3 key-down vk_f5\n3 key-up vk_f5\n6 key-down vk_f6\n6 key-up vk_f6\n")
        status, out, err = run([QUARROW, "--headless", "--steps", "7", "--input", script,
                                self.game, "keys"])
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        # F5 at the start of step 3 saves the game of step 2; F6 at the start of step 6 brings
        # it back before that step's events.
        self.assertEqual(out.splitlines(),
                         ["1 x0", "2 x2", "3 x4", "4 x6", "5 x8", "3 x4", "4 x6"])
        self.assertTrue(os.path.isfile(os.path.join(self.game, "_save321.sav")))

    def test_a_runner_killed_while_saving_leaves_a_save_that_loads(self):
        saved = os.path.join(self.game, "kept.sav")
        rng = random.Random(1214)
        for round in range(3):
            with self.subTest(round=round):
                runner = subprocess.Popen(
                    [QUARROW, "--headless", "--steps", "100000000", self.game, "save"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    deadline = time.monotonic() + 120
                    while (not os.path.exists(saved) or round > 0 and
                           os.path.getmtime(saved) <= started) and time.monotonic() < deadline:
                        time.sleep(0.01)
                    time.sleep(rng.uniform(0, 0.5))
                finally:
                    runner.send_signal(signal.SIGKILL)
                    runner.wait()
                started = os.path.getmtime(saved)
                status, out, err = run([QUARROW, "--headless", "--steps", "3", self.game, "load"])
                self.assertEqual(status, 0, err)
                self.assertEqual(err, "")
                lines = out.split()
                self.assertEqual(lines[0], "loaded", out)
                score, pads, n = int(lines[1]), int(lines[2]), int(lines[3])
                self.assertGreaterEqual(score, 1)
                self.assertEqual(pads, 2000)
                # The step after the load goes on from the saved count.
                self.assertEqual(n, score + 1)


if __name__ == "__main__":
    unittest.main()
