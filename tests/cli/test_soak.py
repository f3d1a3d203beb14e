"""A long headless run of a drawing game keeps its memory: the peak of a run of 20,000 steps
stays within a few megabytes of the peak of a run of 2,000 steps.

The game clears the room, draws sprites, text and shapes and makes and destroys instances
every step. QUARROW must name the runner executable.
"""

import os
import subprocess
import tempfile
import unittest

import gamefile as gf

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")

# Far below what a frame's drawing kept for the run would add over 18,000 steps (tens of
# kilobytes a step are hundreds of megabytes), above what two runs differ by otherwise.
ALLOWED_GROWTH_KB = 8 * 1024


def code(text):
    return gf.Event([gf.Action(argument_texts=[text])])


def drawing_game():
    """Balls bouncing and sparks that live a few steps, drawn over the room's colour, under a
    line of text, a frame and a circle drawn by a counter."""
    img = [gf.Image(16, 16), gf.Image(16, 16)]
    ball = gf.Sprite(8, 8, img, False, [gf.Mask(16, 16, 0, 0, 15, 15)])
    bouncer = gf.Object(sprite=0, events={
        0: [(0, code("motion_set(random(360), 1 + random(3)); image_speed = 0.25"))],
        3: [(0, code("if (x < 0 || x > room_width) hspeed = -hspeed;"
                     "if (y < 0 || y > room_height) vspeed = -vspeed"))]})
    spark = gf.Object(sprite=0, depth=-1, events={
        0: [(0, code("alarm[0] = 5 + irandom(20); motion_set(random(360), 4);"
                     "image_blend = make_color_hsv(irandom(255), 255, 255)"))],
        2: [(0, code("instance_destroy()"))]})
    counter = gf.Object(depth=-2, events={
        0: [(0, code("n = 0"))],
        3: [(0, code("n += 1; repeat (2) instance_create(random(room_width), "
                     "random(room_height), spark)"))],
        8: [(0, code('draw_set_color(c_white); draw_text(8, 8, "step " + string(n) + '
                     '", sparks " + string(instance_number(spark)));'
                     "draw_rectangle(4, 4, 240, 28, true);"
                     "draw_circle(320, 240, 20 + n mod 60, false)"))]})
    room = gf.Room(colour=0x402010, instances=(
        [gf.Instance(40 + 30 * i, 60 + 20 * (i % 8), 0, 100001 + i) for i in range(20)]
        + [gf.Instance(0, 0, 2, 100100)]))
    return gf.Game(sprites=[("ball", ball)],
                   objects=[("bouncer", bouncer), ("spark", spark), ("counter", counter)],
                   rooms=[("rm", room)], last_instance_id=100100)


def child_env():
    env = dict(os.environ)
    # Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MB before they are
    # reused, which a longer run fills further; a small one keeps the peak the program's own.
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "quarantine_size_mb=4"
    return env


class Soak(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.game = os.path.join(self.dir.name, "soak.exe")
        with open(self.game, "wb") as f:
            f.write(gf.executable(drawing_game()))

    def peak_kb(self, steps):
        """Runs the game headless for `steps` steps; answers the run's peak resident memory."""
        out = os.path.join(self.dir.name, "out.txt")
        with open(out, "wb") as sink:
            child = subprocess.Popen(
                [QUARROW, "--headless", "--steps", str(steps), "--seed", "1", self.game],
                stdout=sink, stderr=subprocess.STDOUT, cwd=self.dir.name, env=child_env())
            _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        with open(out, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        self.assertEqual(child.returncode, 0, text)
        self.assertEqual(text, "")
        return usage.ru_maxrss

    def test_memory_does_not_grow_with_the_steps(self):
        short = self.peak_kb(2000)
        long = self.peak_kb(20000)
        self.assertLess(long - short, ALLOWED_GROWTH_KB,
                        f"peak {short} KB after 2,000 steps, {long} KB after 20,000")


if __name__ == "__main__":
    unittest.main()
