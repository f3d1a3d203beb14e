"""Input scripts and records through the runner: `quarrow --input FILE` feeds key, mouse,
joystick and window events at given steps, `--record FILE` writes what a run received so that
the same seed and the record replay it. A window under a virtual X server, driven by xdotool,
is recorded and replayed headless with the same output.

QUARROW names the runner. The games are project folders, built in memory by the runner.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

QUARROW = os.environ["QUARROW"]
UNDER_CI = os.environ.get("CI") == "true"

# Prints, step by step, what the keyboard, the mouse and the joystick did.
PROJECT = """
settings:
  show_progress_bar: false
  close_as_esc: {close_as_esc}
objects:
  - name: obj_probe
    events:
      - type: create
        actions:
          - code: global.n = 0
      - type: step
        number: begin
        actions:
          - code: global.n += 1
      - type: keypress
        number: 1
        actions:
          - code: show_debug_message(string(global.n) + " press " + string(keyboard_lastkey))
      - type: keyrelease
        number: 1
        actions:
          - code: show_debug_message(string(global.n) + " release " + string(keyboard_lastkey))
      - type: keyboard
        number: vk_left
        actions:
          - code: show_debug_message(string(global.n) + " left held")
      - type: mouse
        number: ev_global_press
        actions:
          - code: show_debug_message(string(global.n) + " click " + string(mouse_lastbutton) + " at " + string(mouse_x) + "," + string(mouse_y))
      - type: mouse
        number: ev_global_release
        actions:
          - code: show_debug_message(string(global.n) + " unclick")
      - type: mouse
        number: ev_mouse_wheel_down
        actions:
          - code: show_debug_message(string(global.n) + " wheel down")
      - type: mouse
        number: ev_joystick2_button3
        actions:
          - code: show_debug_message(string(global.n) + " joy " + string(joystick_ypos(2)) + " " + string(joystick_pov(2)) + " " + string(joystick_exists(1)))
      - type: other
        number: ev_close_button
        actions:
          - code: show_debug_message(string(global.n) + " close button")
      - type: step
        actions:
          - code: |
              if (keyboard_string != "") {{ show_debug_message(string(global.n) + " typed " + keyboard_string); keyboard_string = "" }}
              if (global.n == {wait_at}) {{ keyboard_wait(); show_debug_message(string(global.n) + " waited " + string(keyboard_lastkey)) }}
              if (global.n == {press_at}) keyboard_key_press(ord("Z"))
      - type: other
        number: ev_game_end
        actions:
          - code: show_debug_message(string(global.n) + " end")
rooms:
  - name: rm_main
    caption: "input record test"
    width: 160
    height: 120
    speed: 30
    instances:
      - {{object: obj_probe, x: 0, y: 0}}
"""

SCRIPT = """# a script exercising every kind of event
2 key-down vk_left
3 key-down vk_left
4 key-up vk_left
5 text "h\u00e9 \\"q\\" \\\\"
6 mouse-move 30 40
6 button-down right
7 button-up right
7 wheel down
8 joystick-axis 2 y 0
8 joystick-pov 2 90
8 joystick-button 2 3
9 joystick-release 2 3
9 key-down A
9 key-up A
10 close
12 key-down vk_space
"""


def run_headless(game, *options):
    """Status, standard output and standard error of a headless run with seed 5."""
    command = [QUARROW, "--headless", "--seed", "5", *options, game]
    r = subprocess.run(command, capture_output=True, timeout=300)
    if r.returncode != 0 and b"Tracer caught signal" in r.stderr:
        # The leak checker itself failed (its thread scan can fault on a dynamic-TLS entry
        # that the GL libraries leave, depending on the process layout): the same run again
        # without it.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        r = subprocess.run(command, capture_output=True, timeout=300, env=env)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


class InputScripts(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def game(self, close_as_esc=False, wait_at=-1, press_at=-1):
        folder = os.path.join(self.dir, "game")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "project.yaml"), "w") as f:
            f.write(PROJECT.format(close_as_esc="true" if close_as_esc else "false",
                                   wait_at=wait_at, press_at=press_at))
        return folder

    def file(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_headless(self, game, *options, steps=14):
        return run_headless(game, "--steps", str(steps), *options)

    def test_every_event_reaches_the_game_at_its_step(self):
        status, out, err = self.run_headless(self.game(), "--input",
                                             self.file("in.txt", SCRIPT))
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), [
            "2 left held", "2 press 37", "3 left held", "4 release 37",
            '5 typed h\u00e9 "q" \\',
            "6 click 2 at 30,40", "7 unclick", "7 wheel down",
            "8 joy -1 90 0",
            "9 press 65", "9 release 65",
            # the close button's event runs as its message arrives, before step 10
            "9 close button",
            "12 press 32", "14 end"])

    def test_the_close_button_as_escape_ends_the_game(self):
        status, out, err = self.run_headless(self.game(close_as_esc=True), "--input",
                                             self.file("in.txt", "3 close\n"))
        self.assertEqual(status, 0, err)
        # The close button holds Esc; the special keys, checked first in step 3, end the game
        # before its events run.
        self.assertEqual(out.splitlines(), ["2 end"])

    def test_waiting_takes_the_next_events_at_once(self):
        script = self.file("in.txt", "2 key-down B\n5 key-down C\n5 text \"c\"\n7 key-down D\n")
        status, out, err = self.run_headless(self.game(wait_at=3), "--input", script, steps=8)
        self.assertEqual(status, 0, err)
        # The wait in step 3 takes step 5's events at once; C went down during step 3, so the
        # end of that step clears its press. Without a script there is nothing to wait for,
        # and the wait returns at once.
        self.assertEqual(out.splitlines(), [
            "2 press 66", "3 waited 67", "4 typed c", "7 press 68", "8 end"])
        status, out, err = self.run_headless(self.game(wait_at=3), steps=4)
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["3 waited 0", "4 end"])

    def test_a_record_replays_the_run(self):
        game = self.game(wait_at=11, press_at=12)
        record = os.path.join(self.dir, "record.txt")
        status, first, err = self.run_headless(game, "--input", self.file("in.txt", SCRIPT),
                                               "--record", record)
        self.assertEqual(status, 0, err)
        status, again, err = self.run_headless(game, "--input", record)
        self.assertEqual(status, 0, err)
        self.assertEqual(again, first)
        self.assertIn("11 waited 32", first.splitlines())
        # The key the game simulates arrives with the next messages, and is not recorded: the
        # replay makes it again.
        self.assertIn("13 press 90", first.splitlines())
        with open(record, encoding="utf-8") as f:
            lines = [l for l in f.read().splitlines() if not l.startswith("#")]
        # Step 12's key was taken by the wait in step 11, and is recorded for step 12.
        self.assertEqual(lines[0], "2 key-down vk_left")
        self.assertEqual(lines[-1], "12 key-down vk_space")
        self.assertFalse([l for l in lines if " Z" in l])

    def test_scripts_that_do_not_parse_stop_before_the_game(self):
        cases = [
            ("1 key-down A\n\n# fine so far\n3 key-dwn B\n", "4: unknown event 'key-dwn'"),
            ('1 text "open\n', "1: the text has no closing quote"),
            ("1 joystick-axis 1 x 70000\n",
             "1: the axis value must be a whole number from 0 to 65535, not '70000'"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                script = self.file("bad.txt", text)
                status, out, err = self.run_headless(self.game(), "--input", script)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertEqual(err.strip(), script + ":" + message)
        status, out, err = self.run_headless(self.game(), "--input",
                                             os.path.join(self.dir, "missing.txt"))
        self.assertEqual(status, 2)
        self.assertIn("missing.txt: cannot read the file", err)


class WindowRecord(unittest.TestCase):
    """A run in a real window, driven by xdotool and recorded, replays headless."""

    def setUp(self):
        if not shutil.which("xdotool") or not os.environ.get("DISPLAY"):
            if UNDER_CI:
                self.fail("no X display or no xdotool")
            self.skipTest("no X display or no xdotool")
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, timeout=60)
        # Each action gets steps of its own.
        time.sleep(0.3)

    def test_recorded_window_replays_headless(self):
        folder = os.path.join(self.dir, "game")
        os.makedirs(folder)
        with open(os.path.join(folder, "project.yaml"), "w") as f:
            f.write(PROJECT.format(close_as_esc="true", wait_at=-1, press_at=-1))
        record = os.path.join(self.dir, "record.txt")
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        game = subprocess.Popen([QUARROW, "--seed", "5", "--record", record, folder],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=env)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "input record test"], capture_output=True, text=True,
                                   timeout=120)
            windows = found.stdout.split()
            self.assertTrue(windows, "the window did not show")
            w = windows[0]
            time.sleep(0.5)
            self.xdotool("mousemove", "--window", w, "20", "30")
            self.xdotool("click", "--window", w, "1")
            self.xdotool("key", "--window", w, "Left")
            self.xdotool("type", "--window", w, "ab")
            self.xdotool("mousemove", "--window", w, "50", "60")
            self.xdotool("click", "--window", w, "3")
            self.xdotool("key", "--window", w, "Escape")
            out, err = game.communicate(timeout=60)
        except BaseException:
            game.kill()
            game.communicate()
            raise
        self.assertEqual(game.returncode, 0, err)
        lines = out.splitlines()
        self.assertTrue(any(" click 1 at 20,30" in l for l in lines), out)
        self.assertTrue(any(" click 2 at 50,60" in l for l in lines), out)
        # The letters may come in one step or in two.
        typed = "".join(l.split(" typed ", 1)[1] for l in lines if " typed " in l)
        self.assertEqual(typed, "ab", out)
        self.assertTrue(any(" press 37" in l for l in lines), out)
        self.assertTrue(lines[-1].endswith(" end"), out)
        status, replayed, err = run_headless(folder, "--input", record)
        self.assertEqual(status, 0, err)
        self.assertEqual(replayed, out)


if __name__ == "__main__":
    unittest.main()
