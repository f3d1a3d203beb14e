"""Dialogs of a headless run answered from --answers: each kind with its answer and its
default, a line that does not fit its dialog (FILE:LINE, exit status 2), a capture that shows
the dialog, and the highscore table kept by the settings store from one run to the next.

QUARROW names the runner executable.
"""

import os
import subprocess
import tempfile
import unittest

import gamefile as gf
from pngread import read_png

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")


def game_with_room_code(text):
    room = gf.Room(code=text)
    return gf.Game(rooms=[("rm", room)])


class Dialogs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.env = dict(os.environ, TMPDIR=self.dir.name,
                        QUARROW_REGISTRY=os.path.join(self.dir.name, "registry.db"))

    def run_game(self, code, *options, answers=None):
        path = os.path.join(self.dir.name, "game.exe")
        with open(path, "wb") as f:
            f.write(gf.executable(game_with_room_code(code)))
        if answers is not None:
            with open(os.path.join(self.dir.name, "answers.txt"), "w") as f:
                f.write(answers)
            options = ("--answers", "answers.txt") + options
        r = subprocess.run([QUARROW, "--headless", "--steps", "2", *options, path],
                           capture_output=True, cwd=self.dir.name, env=self.env, timeout=300)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_each_kind_answered_and_by_default(self):
        code = "\n".join([
            "show_debug_message(show_question('Go on?'))",
            "show_debug_message(show_message_ext('Pick', '&Abort', '&Retry', 'Fail'))",
            "show_debug_message(get_integer('Number?', 7.6))",
            "show_debug_message(get_string('Name?', 'anon'))",
            "show_debug_message(show_menu('Open|-|Save|Quit', 'none'))",
            "show_debug_message(show_message('done'))",
        ])
        status, out, err = self.run_game(code, answers="# answers\nno\n\nfail\nabc\nAnn Lee\n2\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["0", "3", "8", "Ann Lee", "2", "0"])
        status, out, err = self.run_game(code)
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["1", "1", "8", "anon", "none", "0"])
        # Fewer lines than dialogs: the rest take their defaults.
        status, out, err = self.run_game(code, answers="No\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["0", "1", "8", "anon", "none", "0"])

    def test_a_line_that_does_not_fit_stops_the_run(self):
        code = "show_question('a'); show_debug_message('after'); show_question('b')"
        status, out, err = self.run_game(code, answers="# first\nyes\nMaybe\n")
        self.assertEqual(status, 2)
        self.assertIn('answers.txt:3: no button "Maybe" in this message', err)
        status, out, err = self.run_game("show_message('x')", answers="")
        self.assertEqual(status, 0, err)
        status, out, err = self.run_game("show_message('x')", "--answers", "missing.txt")
        self.assertEqual(status, 2)
        self.assertIn("missing.txt", err)

    def test_the_error_form_answers_from_the_file(self):
        status, out, err = self.run_game("show_error('first', 0); show_error('second', 0)",
                                         answers="Ignore\nAbort\n")
        self.assertEqual(status, 3)
        self.assertIn("first", err)
        self.assertIn("second", err)
        status, out, err = self.run_game("show_error('only', 0); show_debug_message('on')")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "on\n")

    def test_a_capture_shows_the_dialog(self):
        shot = os.path.join(self.dir.name, "dialog.png")
        status, out, err = self.run_game("show_message('Hello')", "--capture", "1:" + shot)
        self.assertEqual(status, 0, err)
        width, height, pixels = read_png(shot)
        self.assertEqual((width, height), (640, 480))
        # The form's panel, 10 pixels inside its left edge, on the 640 x 480 room.
        self.assertEqual(pixels[240][150][:3], (0x30, 0x38, 0x48))
        shot2 = os.path.join(self.dir.name, "room.png")
        status, out, err = self.run_game("", "--capture", "1:" + shot2)
        _, _, room = read_png(shot2)
        self.assertEqual(room[240][150][:3], (0xC0, 0xC0, 0xC0))

    def test_highscores_survive_a_new_run(self):
        status, out, err = self.run_game("highscore_add('Ann', 50); highscore_add('Bo', 70)")
        self.assertEqual(status, 0, err)
        status, out, err = self.run_game(
            "show_debug_message(highscore_name(1) + ' ' + string(highscore_value(1)));"
            "show_debug_message(highscore_name(2) + ' ' + string(highscore_value(2)));"
            "show_debug_message(highscore_name(3))")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["Bo 70", "Ann 50", "<nobody>"])


if __name__ == "__main__":
    unittest.main()
