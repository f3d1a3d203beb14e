"""Games run headless as a user would: `quarrow --headless --steps N --seed S GAME`.

The games are made by the test encoder. QUARROW must name the runner executable.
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


def code(text):
    return gf.Event([gf.Action(argument_texts=[text])])


def events(**by_name):
    """Event lists by short names: create, step, begin, end, draw, gameend, roomstart."""
    where = {"create": (0, 0), "step": (3, 0), "begin": (3, 1), "end": (3, 2), "draw": (8, 0),
             "alarm0": (2, 0), "gameend": (7, 3), "roomstart": (7, 4), "roomend": (7, 5)}
    out = {}
    for name, text in by_name.items():
        etype, number = where[name]
        out.setdefault(etype, []).append((number, code(text)))
    return out


def wandering_game():
    """Instances that move in random directions and print where they are."""
    walker = gf.Object(events=events(
        create="motion_set(random(360), 1 + irandom(3)); alarm[0] = 1 + irandom(4)",
        alarm0="direction += random_range(-90, 90); alarm[0] = 1 + irandom(4)",
        end='show_debug_message(string(id) + " " + string(x) + " " + string(y))',
        gameend='show_debug_message("end at " + string(current_time))'))
    room = gf.Room(code='show_debug_message("room " + string(irandom(1000000)))',
                   instances=[gf.Instance(100 + 10 * i, 100, 0, 100001 + i) for i in range(5)])
    return gf.Game(objects=[("walker", walker)], rooms=[("rm", room)], last_instance_id=100010)


class RunGame(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_game(self, game, *options, name="game.exe"):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(gf.executable(game))
        r = subprocess.run([QUARROW, "--headless", *options, path], capture_output=True,
                           cwd=self.dir.name, env=dict(os.environ, TMPDIR=self.dir.name),
                           timeout=300)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_same_seed_same_output(self):
        game = wandering_game()
        first = self.run_game(game, "--steps", "60", "--seed", "12345")
        second = self.run_game(game, "--steps", "60", "--seed", "12345")
        other = self.run_game(game, "--steps", "60", "--seed", "54321")
        self.assertEqual(first[0], 0)
        self.assertEqual(first, second)
        self.assertNotEqual(first[1], other[1])
        lines = first[1].splitlines()
        # The room's creation code, five instances in each of 60 steps, then the game end of
        # each, at the virtual time of 60 frames of a 30-step room.
        self.assertEqual(len(lines), 1 + 5 * 60 + 5)
        self.assertTrue(lines[0].startswith("room "))
        self.assertEqual(lines[-1], "end at 1999")
        self.assertEqual(first[2], "")

    def test_game_end_and_escape_end_with_status_zero(self):
        ender = gf.Object(events=events(
            step="n += 1; show_debug_message(n); if (n == 3) game_end()",
            create="n = 0", gameend='show_debug_message("bye")'))
        game = gf.Game(objects=[("o", ender)],
                       rooms=[("rm", gf.Room(instances=[gf.Instance(0, 0, 0, 100001)]))])
        self.assertEqual(self.run_game(game), (0, "1\n2\n3\nbye\n", ""))
        escaper = gf.Object(events=events(
            step='show_debug_message("step"); keyboard_lastkey = 27',
            gameend='show_debug_message("bye")'))
        game.objects = [("o", escaper)]
        self.assertEqual(self.run_game(game, "--steps", "50"), (0, "step\nbye\n", ""))

    def test_built_in_and_game_constants(self):
        game = gf.Game(objects=[("o", gf.Object(events=events(
                           create="show_debug_message(string(c_red) + \" \" + string(vk_escape) + "
                                  "\" \" + string(ev_step) + \" \" + string(c_blue))")))],
                       rooms=[("rm", gf.Room(instances=[gf.Instance(0, 0, 0, 100001)]))],
                       constants=[("c_blue", "7")])
        self.assertEqual(self.run_game(game, "--steps", "1"), (0, "255 27 3 7\n", ""))

    def test_fatal_error_ends_with_status_three(self):
        game = gf.Game(objects=[("o", gf.Object(events=events(step="room_goto(7)")))],
                       rooms=[("rm", gf.Room(instances=[gf.Instance(0, 0, 0, 100001)]))])
        status, out, err = self.run_game(game, "--steps", "5")
        self.assertEqual((status, out), (3, ""))
        self.assertEqual(err, "FATAL ERROR in\naction number 1\nof  Step Event\nfor object o:\n"
                              "\nUnexisting room number: 7\n\n")

    def test_failed_preparation_ends_with_status_one(self):
        game = gf.Game(rooms=[("rm", gf.Room())],
                       triggers=[gf.Trigger("broken", "return (", 0, "")])
        status, out, err = self.run_game(game, "--steps", "5")
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("COMPILATION ERROR in condition of trigger broken\n"), err)
        self.assertTrue(err.endswith("\n\nFailed to prepare triggers.\n\n"), err)

    def test_errors_follow_the_display_setting(self):
        game = gf.Game(objects=[("o", gf.Object(events=events(
                           step='show_debug_message("s"); x = undefined_one')))],
                       rooms=[("rm", gf.Room(instances=[gf.Instance(0, 0, 0, 100001)]))])
        status, out, err = self.run_game(game, "--steps", "2")
        self.assertEqual((status, out), (0, "s\ns\n"))
        self.assertEqual(err.count("Unknown variable undefined_one"), 2, err)
        game.settings["DisplayErrors"] = False
        self.assertEqual(self.run_game(game, "--steps", "2"), (0, "s\ns\n", ""))

    def test_included_files_of_the_user_survive_the_game(self):
        with open(os.path.join(self.dir.name, "mine.txt"), "wb") as f:
            f.write(b"the user's own")
        game = gf.Game(rooms=[("rm", gf.Room())], included=[
            gf.IncludedFile(file_name="mine.txt", stored=True, data=b"from the game"),
            gf.IncludedFile(file_name="made.txt", stored=True, data=b"from the game"),
        ])
        self.assertEqual(self.run_game(game, "--steps", "1")[0], 0)
        with open(os.path.join(self.dir.name, "mine.txt"), "rb") as f:
            self.assertEqual(f.read(), b"the user's own")
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "made.txt")))

    def test_particle_systems_update_each_step_and_draw_at_their_depth(self):
        # One system updated by the loop after each end step, one left to the game; a white
        # square particle at (100, 100) on a black room, drawn under a red instance's sprite
        # only where the system lies deeper.
        emitter = gf.Object(events=events(
            create="ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 4, 4);"
                   "part_particles_create(ps, 10, 0, pt, 1); ps2 = part_system_create();"
                   "part_system_automatic_update(ps2, 0); part_system_depth(ps2, 5);"
                   "part_particles_create(ps2, 10, 0, pt, 1); sq = part_type_create();"
                   "part_type_shape(sq, pt_shape_square); part_type_life(sq, 1000, 1000);"
                   "part_particles_create(ps2, 100, 100, sq, 1)",
            end='show_debug_message(string(part_particles_count(ps)) + " "'
                ' + string(part_particles_count(ps2)))',
            draw="draw_set_color(c_red); draw_rectangle(90, 90, 95, 95, 0)"))
        room = gf.Room(show_colour=True, colour=0,
                       instances=[gf.Instance(0, 0, 0, 100001)])
        game = gf.Game(objects=[("emitter", emitter)], rooms=[("rm", room)],
                       last_instance_id=100001)
        status, out, err = self.run_game(game, "--steps", "6", "--seed", "3",
                                         "--capture", "2:frame.png")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines(), ["1 2"] * 4 + ["0 2"] * 2)
        width, height, rows = read_png(os.path.join(self.dir.name, "frame.png"))
        # The instance (depth 0) draws over the system of depth 5.
        self.assertEqual(rows[92][92][:3], (255, 0, 0))
        self.assertEqual(rows[100][100][:3], (255, 255, 255))
        self.assertEqual(rows[77][77][:3], (255, 255, 255))
        self.assertEqual(rows[75][75][:3], (0, 0, 0))

    def test_info_lists_unimplemented_functions_the_game_calls(self):
        caller = gf.Object(events={
            3: [(0, gf.Event([
                gf.Action(argument_texts=["surface_create(8, 8); surface_create(4, 4);"
                                          "instance_create(0, 0, 0); my_helper(1)"]),
                gf.Action(kind=0, execution_type=1, function_name="action_show_video",
                          argument_count=3, argument_kinds=[1, 0, 0],
                          argument_texts=["v.avi", "0", "0"]),
            ]))]})
        game = gf.Game(objects=[("o", caller)], rooms=[("rm", gf.Room(code="mplay_session_end()"))],
                       scripts=[("my_helper", gf.Script("mplay_init_ipx()")),
                                ("draw_text", gf.Script("return 0"))],
                       triggers=[gf.Trigger("t", "return mplay_player_find()", 0, "")])
        path = os.path.join(self.dir.name, "info.exe")
        with open(path, "wb") as f:
            f.write(gf.executable(game))
        r = subprocess.run([QUARROW, "--headless", "--info", path], capture_output=True,
                           timeout=120)
        self.assertEqual(r.returncode, 0)
        listed = [line for line in r.stdout.decode().splitlines()
                  if line.startswith("function_not_implemented ")]
        # By name; instance_create and surface_create are implemented, my_helper and
        # draw_text are scripts.
        self.assertEqual(listed, [
            "function_not_implemented action_show_video 1",
            "function_not_implemented mplay_init_ipx 1",
            "function_not_implemented mplay_player_find 1",
            "function_not_implemented mplay_session_end 1",
        ])

    def test_room_change_with_a_transition(self):
        # A transition defined by a script: it sees the last image of the old room (red)
        # and the first of the new one (blue) in its two surfaces, over steps + 1 frames,
        # and draws the old one until half way. The frame after step 1, which asked for the
        # change, is the transition's first.
        tr = gf.Script("show_debug_message(string(argument4) + \" \" + string(argument2) + "
                       "\"x\" + string(argument3) + \" \" + "
                       "string(surface_getpixel(argument0, 5, 5)) + \" \" + "
                       "string(surface_getpixel(argument1, 5, 5)));"
                       "if (argument4 < 0.5) draw_surface(argument0, 0, 0) "
                       "else draw_surface(argument1, 0, 0)")
        changer = gf.Object(events=events(
            create='show_debug_message(transition_define(30, "tr"))',
            step="transition_kind = 30; transition_steps = 2; room_goto_next()"))
        game = gf.Game(objects=[("o", changer)], scripts=[("tr", tr)],
                       rooms=[("red", gf.Room(width=64, height=48, colour=0x0000FF,
                                              instances=[gf.Instance(0, 0, 0, 100001)])),
                              ("blue", gf.Room(width=64, height=48, colour=0xFF0000))],
                       room_order=[0, 1])
        status, out, err = self.run_game(game, "--steps", "2", "--capture", "1:one.png",
                                         "--capture", "2:two.png")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, "1\n0 64x48 255 16711680\n0.50 64x48 255 16711680\n"
                              "1 64x48 255 16711680\n")
        for name, colour in (("one.png", (255, 0, 0, 255)), ("two.png", (0, 0, 255, 255))):
            w, h, rows = read_png(os.path.join(self.dir.name, name))
            self.assertEqual((w, h), (64, 48))
            self.assertEqual({p for row in rows for p in row}, {colour}, name)


if __name__ == "__main__":
    unittest.main()
