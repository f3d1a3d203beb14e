"""A game in a real window (on the X server in DISPLAY, a virtual one in the tests) ends
by Esc and by the close button, or hears the close button as its own event.

QUARROW names the runner. xdotool finds the window and types; the close request is the
message a desktop's close button sends, made with Xlib.
"""

import ctypes
import os
import shutil
import subprocess
import tempfile
import time
import unittest

QUARROW = os.environ["QUARROW"]
UNDER_CI = os.environ.get("CI") == "true"

PROJECT = """
settings:
  close_as_esc: {close_as_esc}
  show_progress_bar: false
objects:
  - name: obj_listener
    events:
      - type: other
        number: ev_close_button
        actions:
          - code: show_debug_message("close button"); game_end()
      - type: other
        number: ev_game_end
        actions:
          - code: show_debug_message("game end")
rooms:
  - name: rm_main
    caption: "window input test"
    width: 64
    height: 48
    instances:
      - {{object: obj_listener, x: 0, y: 0}}
"""


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(window):
    """WM_DELETE_WINDOW, as a window manager sends it for the close button."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


class WindowInput(unittest.TestCase):
    def setUp(self):
        missing = [t for t in ("xdotool",) if not shutil.which(t)]
        if not os.environ.get("DISPLAY"):
            missing.append("an X display")
        if missing:
            if UNDER_CI:
                self.fail("missing: " + ", ".join(missing))
            self.skipTest("missing: " + ", ".join(missing))
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, close_as_esc):
        """The game in its window, and the window's id once it shows."""
        folder = os.path.join(self.dir, "game")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "project.yaml"), "w") as f:
            f.write(PROJECT.format(close_as_esc="true" if close_as_esc else "false"))
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        # The desktop libraries keep a few blocks in modules unloaded before the leak check,
        # whose stacks no suppression can name; the headless runs check our own leaks.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        game = subprocess.Popen([QUARROW, folder], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "window input test"], capture_output=True, text=True,
                               timeout=120)
        self.assertTrue(found.stdout.split(), "the window did not show")
        time.sleep(0.5)
        return game, int(found.stdout.split()[0])

    def finish(self, game):
        try:
            out, err = game.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            game.kill()
            game.communicate()
            self.fail("the game did not end")
        self.assertEqual(game.returncode, 0, err)
        return out.splitlines()

    def test_escape_ends_the_game(self):
        game, window = self.start(close_as_esc=True)
        subprocess.run(["xdotool", "key", "--window", str(window), "Escape"], check=True)
        self.assertEqual(self.finish(game), ["game end"])

    def test_close_button_acts_as_escape(self):
        game, window = self.start(close_as_esc=True)
        send_close_request(window)
        self.assertEqual(self.finish(game), ["game end"])

    def test_close_button_event_when_it_is_not_escape(self):
        game, window = self.start(close_as_esc=False)
        send_close_request(window)
        self.assertEqual(self.finish(game), ["close button", "game end"])


if __name__ == "__main__":
    unittest.main()
