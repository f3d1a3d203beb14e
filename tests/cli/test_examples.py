"""The sample games of examples/ build and play: collector, steered by its recorded play.

QUARROW and QUARROW_BUILD name the executables; EXAMPLES names the examples folder.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from pngread import read_png

QUARROW = os.environ["QUARROW"]
QUARROW_BUILD = os.environ["QUARROW_BUILD"]
EXAMPLES = os.environ["EXAMPLES"]


class Collector(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.game = os.path.join(cls.dir, "collector.qgame")
        subprocess.run([QUARROW_BUILD, os.path.join(EXAMPLES, "collector"), "-o", cls.game],
                       check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def play(self, script, steps):
        path = os.path.join(self.dir, "play.input")
        with open(path, "w") as f:
            f.write(script)
        return self.play_file(path, steps)

    def play_file(self, path, steps):
        return subprocess.run([QUARROW, "--headless", "--steps", str(steps), "--seed", "1",
                               "--input", path, self.game],
                              capture_output=True, text=True, timeout=300)

    def test_recorded_play(self):
        r = self.play_file(os.path.join(EXAMPLES, "collector", "play.input"), 300)
        # Every action the game uses is built: nothing is reported.
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        # The ship runs into a roller twice on its way and is sent back to its start.
        self.assertEqual(r.stdout.splitlines(),
                         ["room start", "hit at 148,100", "hit at 61,39"])

    def test_ship_stops_at_the_wall(self):
        # Right along the top corridor: the wall's collision event moves the ship into contact
        # with the wall, so in the row of its tip the ship's last pixel is next to the wall's
        # first one.
        frame = os.path.join(self.dir, "wall.png")
        path = os.path.join(self.dir, "right.input")
        with open(path, "w") as f:
            f.write("1 key-down vk_right\n")
        r = subprocess.run([QUARROW, "--headless", "--steps", "150", "--seed", "1", "--input",
                            path, "--capture", "150:" + frame, self.game],
                           capture_output=True, text=True, timeout=300)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        _, _, rows = read_png(frame)
        tip_row = rows[(40 - 8 + 7) * 2]  # the view doubles every pixel
        green = [x for x in range(560, 640) if tip_row[x][1] > 100 and tip_row[x][0] < 100]
        grey = [x for x in range(560, 640) if tip_row[x][0] == tip_row[x][1] > 60]
        self.assertEqual(max(green) + 1, min(grey))

    def test_r_restarts_the_game(self):
        r = self.play("5 key-down R\n6 key-up R\n", 20)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(r.stdout.splitlines(), ["room start", "room start"])


if __name__ == "__main__":
    unittest.main()
