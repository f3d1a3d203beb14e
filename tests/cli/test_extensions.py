"""Extension packages in a game run from a project folder, as a user would run it:
`quarrow --headless --steps N FOLDER`. The packages' initialisation and finalisation functions
run in order around the game, and their functions (script code and a native library) are
called from code and from actions.

QUARROW must name the runner executable, QUARROW_TEST_NATIVE the tests' native library.
"""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

QUARROW = os.environ.get("QUARROW")
NATIVE = os.environ.get("QUARROW_TEST_NATIVE")
if not QUARROW or not NATIVE:
    raise RuntimeError("set QUARROW and QUARROW_TEST_NATIVE")

MANIFEST = """\
game:
  id: 77
extensions:
  - name: Greeter
    folder: greeter
    files:
      - file: greeter.qs
        kind: script
        init: greeter_init
        final: greeter_final
        functions:
          - {name: greeter_init}
          - {name: greeter_final}
          - {name: greet, argument_count: 1}
        constants:
          - {name: GREETING, value: '"Hello"'}
      - file: native.so
        name: native.dll
        kind: library
        functions:
          - {name: native_add, external_name: quarrow_test_add, convention: cdecl,
             argument_count: 2, argument_types: [real, real]}
  - name: Second
    files:
      - file: second.qs
        kind: script
        init: second_init
        final: second_final
        functions:
          - {name: second_init}
          - {name: second_final}
objects:
  - name: obj_main
    events:
      - type: create
        actions:
          - code: show_debug_message(greet("create") + " " + string(native_add(2, 3)))
          - function: greet
            arguments: ['"action"']
      - type: other
        number: ev_game_end
        actions:
          - code: show_debug_message("game end")
rooms:
  - name: rm
    instances:
      - {object: obj_main, x: 0, y: 0}
"""

GREETER = """\
#define greeter_init
show_debug_message("greeter init " + GREETING)
#define greeter_final
show_debug_message("greeter final")
#define greet
show_debug_message("greet " + argument0)
return GREETING + ", " + argument0
"""

SECOND = """\
#define second_init
show_debug_message("second init")
#define second_final
show_debug_message("second final")
"""


class Extensions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.project = os.path.join(self.dir.name, "project")
        os.mkdir(self.project)
        for name, text in (("project.yaml", MANIFEST), ("greeter.qs", GREETER),
                           ("second.qs", SECOND)):
            with open(os.path.join(self.project, name), "w") as f:
                f.write(text)
        shutil.copy(NATIVE, os.path.join(self.project, "native.so"))

    def run_game(self, **env):
        r = subprocess.run([QUARROW, "--headless", "--steps", "3", self.project],
                           capture_output=True, cwd=self.dir.name, timeout=300,
                           env=dict(os.environ, TMPDIR=self.dir.name, **env))
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_packages_start_and_end_in_order_around_the_game(self):
        self.assertEqual(self.run_game(), (0, textwrap.dedent("""\
            greeter init Hello
            second init
            greet create
            Hello, create 5
            greet action
            game end
            greeter final
            second final
            """), ""))

    def test_secure_mode_refuses_the_packages(self):
        status, out, err = self.run_game(QUARROW_SECURE="1")
        # Without its initialisation the game never starts: no room, no instance, no events.
        self.assertEqual((status, out), (0, ""))
        refusal = "In secure mode you cannot use extension packages."
        self.assertEqual(err.count(refusal), 2, err)


if __name__ == "__main__":
    unittest.main()
