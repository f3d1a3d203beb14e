"""`quarrow --run-script FILE [ARGS...]` and `quarrow --list-functions`, run as a user would.

QUARROW must name the runner executable.
"""

import os
import subprocess
import tempfile
import unittest

import gamefile as gf

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")


class RunScript(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_code(self, code, *args, name="main.qs"):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(code.encode("utf-8") if isinstance(code, str) else code)
        return self.run_quarrow("--run-script", path, *args)

    def run_quarrow(self, *args):
        r = subprocess.run([QUARROW, *args], capture_output=True, cwd=self.dir.name,
                           env=dict(os.environ, TMPDIR=self.dir.name), timeout=120)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_arguments_are_strings_and_messages_are_lines(self):
        code = ('show_debug_message("Hello " + argument0);\n'
                'show_debug_message(string(is_string(argument1)) + argument2);\n'
                'show_debug_message(argument1 + "|" + argument[3]);\n')
        self.assertEqual(self.run_code(code, "Grüße", "7", "", "€"),
                         (0, "Hello Grüße\n1\n7|€\n", ""))

    def test_missing_arguments_are_the_real_zero(self):
        self.assertEqual(self.run_code("show_debug_message(argument0 + argument15)"),
                         (0, "0\n", ""))

    def test_values_are_written_as_string_writes_them(self):
        code = ("show_debug_message(2); show_debug_message(0.5); show_debug_message(-1/3);"
                "show_debug_message(string_format(pi, 8, 3));"
                'show_debug_message("a" + chr(13) + chr(10) + "b" + chr(13) + "c");'
                "show_debug_message(chr(233))")
        self.assertEqual(self.run_code(code), (0, "2\n0.50\n-0.33\n   3.142\na\nb\nc\né\n", ""))

    def test_the_script_is_named_after_its_file_and_can_call_itself(self):
        code = ("if (is_string(argument0)) { show_debug_message(fact(real(argument0))); exit; }\n"
                "if (argument0 <= 1) return 1;\n"
                "return argument0 * fact(argument0 - 1);\n")
        self.assertEqual(self.run_code(code, "10", name="fact.qs"), (0, "3628800\n", ""))

    def test_data_structures_keep_their_contents_between_calls(self):
        code = ("var m, g, s; m = ds_map_create(); ds_map_add(m, \"b\", 2); ds_map_add(m, 1, \"a\");"
                "show_debug_message(ds_map_find_first(m));"
                "show_debug_message(ds_map_find_value(m, \"b\"));"
                "s = ds_stack_create(); show_debug_message(ds_stack_write(s));"
                "g = ds_grid_create(2, 2); ds_grid_set_region(g, 0, 0, 1, 1, 3);"
                "show_debug_message(ds_grid_get_sum(g, 0, 0, 1, 1));"
                "show_debug_message(ds_list_size(7));")
        status, out, err = self.run_code(code)
        self.assertEqual((status, out), (0, "1\n2\n6500000000000000\n12\n0\n"))
        self.assertIn("Data structure with index does not exist.", err)

    def test_the_temporary_instance_has_the_instance_variables_of_a_game(self):
        # Built-in instance variables read and write as on any instance (speed and direction
        # give vspeed), and its own variables and arrays are the instance's.
        code = ("x = 5; y = -7.5; direction = 90; speed = 3;\n"
                "a[2] = 11; a[0] = 4;\n"
                "show_debug_message(string(x) + ' ' + string(y) + ' ' + string(speed)"
                " + ' ' + string(vspeed) + ' ' + string(a[2] + a[0]));\n"
                "show_debug_message(self.x + other.y)")
        self.assertEqual(self.run_code(code), (0, "5 -7.50 3 -3 15\n-2.50\n", ""))

    def test_seed_option(self):
        code = 's = ""; repeat (8) s += string(irandom(9)); show_debug_message(s)'
        path = os.path.join(self.dir.name, "seed.qs")
        with open(path, "w") as f:
            f.write(code)
        self.assertEqual(self.run_quarrow("--seed", "1", "--run-script", path),
                         (0, "08226313\n", ""))
        self.assertEqual(self.run_quarrow("--seed", "4294967297", "--run-script", path),
                         (0, "08226313\n", ""))

    def test_compile_error(self):
        status, out, err = self.run_code("show_debug_message(1);\nx = ;", name="bad.qs")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "COMPILATION ERROR in Script: bad\nError in code at line 2:\n"
                              "   x = ;\n       ^\nat position 29: "
                              "Unexpected symbol in expression.\n\n")

    def test_run_time_error_stops_the_script(self):
        code = 'show_debug_message("before");\na = 1;\nb = a + "x";\nshow_debug_message("after");'
        status, out, err = self.run_code(code, name="rt.qs")
        self.assertEqual((status, out), (3, "before\n"))
        self.assertEqual(err, 'ERROR in\naction number 1\nof script rt\nfor object <undefined>:\n'
                              '\nIn script rt:\nError in code at line 3:\n   b = a + "x";\n'
                              '         ^\nat position 46: Wrong type of arguments to +.\n\n')

    def test_function_errors_are_reported_and_the_script_goes_on(self):
        code = 'show_debug_message(sqrt(-1)); show_debug_message(mplay_init_ipx() + 1);'
        status, out, err = self.run_code(code, name="go.qs")
        self.assertEqual((status, out), (0, "0\n1\n"))
        header = "ERROR in\naction number 1\nof script go\nfor object <undefined>:\n\n"
        self.assertEqual(err, header + "Cannot apply sqrt to negative number.\n\n" + header +
                         "Function mplay_init_ipx is not implemented.\n\n")

    def test_show_error(self):
        code = ('show_error("first", 0); show_debug_message("on");'
                'show_error("second", 1); show_debug_message("end"); show_error("third", 0);')
        status, out, err = self.run_code(code, name="se.qs")
        self.assertEqual((status, out), (3, "on\nend\n"))
        header = "ERROR in\naction number 1\nof script se\nfor object <undefined>:\n\n"
        # After a fatal error nothing more is displayed.
        self.assertEqual(err, header + "first\n\nFATAL " + header + "second\n\n")

    def test_unreadable_files(self):
        status, out, err = self.run_quarrow("--run-script",
                                            os.path.join(self.dir.name, "none.qs"))
        self.assertEqual((status, out), (1, ""))
        self.assertIn("cannot read", err)
        status, out, err = self.run_code(b"a = 1;\nb = '\xff';", name="latin.qs")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("latin.qs:2: text is not valid UTF-8", err)
        status, out, err = self.run_code('s = "\u4e00";', name="cjk.qs")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("U+4E00 has no Windows-1252 form", err)

    def test_argument_limits(self):
        status, out, err = self.run_code("exit", *[str(i) for i in range(17)])
        self.assertEqual((status, out), (2, ""))
        self.assertIn("at most 16 arguments", err)
        self.assertEqual(self.run_code("show_debug_message(argument15)",
                                       *[str(i) for i in range(16)])[:2], (0, "15\n"))
        status, out, err = self.run_code("exit", "\u4e00")
        self.assertEqual(status, 2)


class ListFunctions(unittest.TestCase):
    def test_every_function_with_its_count(self):
        r = subprocess.run([QUARROW, "--list-functions"], capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0)
        lines = r.stdout.decode().splitlines()
        self.assertEqual(len(lines), 1252)
        rows = {}
        for line in lines:
            name, argc, state = line.split(" ", 2)
            rows[name] = (argc, state)
        self.assertEqual(len(rows), 1252)
        self.assertEqual(list(rows), sorted(rows, key=str.encode))
        self.assertEqual(rows["abs"], ("1", "implemented"))
        self.assertEqual(rows["choose"], ("any", "implemented"))
        self.assertEqual(rows["string_format"], ("3", "implemented"))
        self.assertEqual(rows["show_debug_message"], ("1", "implemented"))
        self.assertEqual(rows["instance_create"], ("3", "implemented"))
        self.assertEqual(rows["room_goto"], ("1", "implemented"))
        self.assertEqual(rows["mplay_init_ipx"], ("0", "not implemented"))
        self.assertEqual(rows["draw_sprite_general"], ("16", "implemented"))
        self.assertEqual(rows["d3d_draw_block"], ("9", "implemented"))
        self.assertEqual(rows["script_execute"], ("any", "implemented"))
        self.assertEqual(rows["action_move"], ("2", "implemented"))
        self.assertEqual(rows["mp_grid_path"], ("7", "implemented"))
        self.assertEqual(rows["action_message"], ("1", "implemented"))
        self.assertEqual(rows["splash_show_video"], ("2", "not implemented"))
        self.assertEqual(rows["keyboard_check"], ("1", "implemented"))
        self.assertEqual(rows["place_meeting"], ("3", "implemented"))
        self.assertEqual(rows["game_save"], ("1", "implemented"))
        self.assertEqual(sum(1 for a, s in rows.values() if s == "implemented"), 1211)
        self.assertEqual(sum(1 for a, s in rows.values() if a == "any"), 12)


class ActionFunctions(unittest.TestCase):
    def test_action_functions_resolve_to_built_in_functions(self):
        def action(name):
            return gf.Action(kind=0, execution_type=1, function_name=name, argument_count=0,
                             argument_kinds=[], argument_texts=[])
        game = gf.Game(rooms=[("r", gf.Room())], objects=[("o", gf.Object(events={
            3: [(0, gf.Event([action("action_move"), action("abs"), action("not_built_in")]))]}))])
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "game.exe")
            with open(path, "wb") as f:
                f.write(gf.executable(game))
            r = subprocess.run([QUARROW, "--headless", "--info", path], capture_output=True,
                               env=dict(os.environ, TMPDIR=d), cwd=d, timeout=120)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr.decode(), "Failed to locate action function not_built_in\n\n")


if __name__ == "__main__":
    unittest.main()
