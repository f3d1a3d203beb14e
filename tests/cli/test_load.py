"""Loads game files made by the test encoder with `quarrow --headless --info`.

QUARROW must name the runner executable.
"""

import concurrent.futures
import os
import re
import subprocess
import tempfile
import unittest

import gamefile as gf
from gamefile import Raw

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")

NOT_VALID = "Error: Not a valid game file."
WRONG_VERSION = "Error: Wrong version number."
RESOURCE_DATA = "Error: Error in resource data."
CORRUPTED = "Failed to load the game data. File seems corrupted."
EXTENSION_FAILED = "Error in loading extension packages."

# Game list attribute -> kind word of the listing.
KINDS = [("sounds", "sound"), ("sprites", "sprite"), ("backgrounds", "background"),
         ("paths", "path"), ("scripts", "script"), ("fonts", "font"),
         ("timelines", "timeline"), ("objects", "object"), ("rooms", "room")]


def bmp(width, height):
    return gf.bmp_file(width, height, lambda x, y: (x * 40 % 256, y * 40 % 256, 90))


def code_action(text):
    return gf.Action(kind=7, execution_type=2, argument_count=1, argument_kinds=[1],
                     argument_texts=[text])


def rich_settings():
    s = gf.default_settings()
    s.update({
        "FullScreen": Raw(2), "Interpolate": True, "ShowCursor": Raw(-1), "Scaling": 150,
        "Sizeable": True, "WindowColor": 0x123456, "ChangeResolution": True, "ColorDepth": 2,
        "Resolution": 4, "Frequency": 3, "VSync": True, "KeyF1Info": False, "KeyEscEnds": Raw(0),
        "KeyF9Screenshot": False, "Priority": 1, "FreezeOnLostFocus": True,
        "ShowProgressBar": True, "ProgressBackImage": bmp(8, 2),
        "ProgressFrontImage": b"not a bitmap", "LoadingImage": bmp(5, 3),
        "LoadingImageTransparent": True, "LoadingImageAlpha": 200, "ScaleProgressBar": False,
        "WriteErrors": True, "UninitializedAsZero": True,
    })
    return s


def rich_game():
    img = [gf.Image(4, 3), gf.Image(4, 3)]
    box = gf.Mask(4, 3, left=1, top=0, right=2, bottom=2)
    moments = [(0, gf.Event([code_action("a = 1;")])), (30, gf.Event())]
    obj_events = {
        0: [(0, gf.Event([code_action("hp = 3;"),
                          gf.Action(kind=6, execution_type=0, argument_count=2,
                                    argument_kinds=[1, 0], argument_texts=["speed", "3*4"],
                                    relative=True)])),
            (3, gf.Event())],
        3: [(0, gf.Event([gf.Action(kind=0, execution_type=1, function_name="scr_move",
                                    argument_count=2, argument_kinds=[0, 2],
                                    argument_texts=["1", "'text'"], applies_to=-2)]))],
        8: [(0, gf.Event([gf.Action(kind=0, execution_type=0, is_question=True, not_flag=True,
                                    argument_count=0, argument_kinds=[], argument_texts=[])]))],
        11: [(10, gf.Event())],
    }
    start = gf.Room(
        caption="Start", width=800, height=600, speed=60, persistent=True, colour=0x00FF00,
        show_colour=False, code="global.entered = 1;", views_enabled=True,
        instances=[gf.Instance(32, 48, 0, 100001, "hp = 9;"), gf.Instance(0, 0, 7, 100002)],
        tiles=[gf.Tile(16, 16, 0, 0, 0, 2, 2, 1000, 10000001),
               gf.Tile(-8, 4, 0, 2, 2, 2, 1, -5, 10000002)])
    start.layers[0] = gf.Layer(visible=True, background=0, x=3, y=-4, hspeed=1, vspeed=-2)
    start.layers[2] = gf.Layer(visible=True, foreground=Raw(2), background=0, stretch=True)
    start.layers[3] = gf.Layer(background=5, stretch=True)
    start.views[0] = gf.View(visible=True, view_x=10, port_width=320, follow=0)
    return gf.Game(
        settings=rich_settings(),
        game_id=123456,
        extensions=[
            gf.ExtensionPackage(name="Actions", folder="actions", seed=1234, files=[
                gf.ExtensionFile(file_name="act.lib", kind=3, init_function="ini",
                                 functions=[gf.ExtensionFunction(name=" ext_a ", id=0),
                                            gf.ExtensionFunction(name="ext_b", id=1,
                                                                 argument_count=5,
                                                                 result_type=0)],
                                 constants=[gf.ExtensionConstant("EXT_ONE", "1")]),
                gf.ExtensionFile(file_name="more.lib", kind=3)]),
            gf.ExtensionPackage(name="Empty", folder="empty")],
        triggers=[gf.Trigger("trg_a", "return x > 3;", 1, "TRG_A"), None,
                  gf.Slot(record=gf.Trigger("trg_c"), exists=Raw(2))],
        constants=[("C_ONE", "1"), ("C_TEXT", '"text"')],
        sounds=[("snd_a", gf.Sound(data=b"RIFF....WAVE", effects=5, volume=0.25, pan=-0.5)),
                None,
                ("snd_file", gf.Sound(kind=3, file_type=".mp3", file_name="x.mp3",
                                      preload=False))],
        sprites=[
            ("spr_a", gf.Sprite(2, 1, img, True, [box, gf.Mask(4, 3, 0, 1, 3, 1)])),
            None,
            ("spr_shared", gf.Sprite(0, 0, img, False, [box])),
            gf.Slot(exists=False, extra=b"bytes after an empty flag"),
            ("spr_none", gf.Sprite(0, 0, [], Raw(2), [])),
            gf.Slot("spr_exists2", gf.Sprite(), exists=Raw(2)),
            gf.Slot("spr_existsneg", gf.Sprite(), exists=Raw(-1)),
            ("spr_sep2", gf.Sprite(0, 0, img, Raw(2), [box, box])),
            ("spr_sepneg", gf.Sprite(0, 0, img, Raw(-1), [box])),
            gf.Slot(Raw(-4), gf.Sprite()),
        ],
        backgrounds=[("bck_a", gf.Background(gf.Image(200, 2))), None,
                     ("bck_empty", gf.Background(gf.Image(0, 5)))],
        paths=[("pth_a", gf.Path(1, False, 8, [(0, 0, 100), (64.5, 32, 50)])),
               ("pth_none", gf.Path())],
        scripts=[("scr_move", gf.Script("x += argument0;")), None,
                 ("scr_empty", gf.Script(""))],
        fonts=[None, ("fnt_a", gf.Font(bold=True, first=0, last=255))],
        timelines=[("tl_a", gf.TimeLine(moments))],
        objects=[("obj_a", gf.Object(sprite=0, solid=True, depth=-10, events=obj_events)),
                 None,
                 ("obj_child", gf.Object(parent=0, mask=2, visible=False, persistent=True))],
        rooms=[("rm_start", start), None, ("rm_b", gf.Room(caption=Raw(-1)))],
        last_instance_id=100002,
        last_tile_id=10000002,
        included=[gf.IncludedFile("a.txt", stored=True, size=5, data=b"hello", export_mode=0),
                  gf.IncludedFile("b.txt", stored=True, size=3, data=None, export_mode=0),
                  gf.IncludedFile("c.txt", stored=False, export_mode=0)],
        library_code=["global.lib = 1;", ""],
        room_order=[0, 2],
    )


def expected_setting(values, name, encoding):
    v = values[name]
    return "1" if encoding == "boolean" and gf.stored_truth(v) else (
        "0" if encoding == "boolean" else str(int(v)))


class LoadTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_info(self, data, name="game.exe"):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        env = dict(os.environ, TMPDIR=self.dir.name, LIBGL_ALWAYS_SOFTWARE="1")
        return subprocess.run([QUARROW, "--headless", "--info", path], capture_output=True,
                              env=env, cwd=self.dir.name, timeout=120)

    def run_table(self, cases):
        """Runs {label: file bytes} two at a time; returns {label: result}."""
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            futures = {label: pool.submit(self.run_info, data, "case%d.exe" % i)
                       for i, (label, data) in enumerate(cases.items())}
            return {label: f.result() for label, f in futures.items()}

    def assert_fail_table(self, cases, *messages):
        for label, r in self.run_table(cases).items():
            with self.subTest(label):
                self.assert_failed(r, *messages)

    def assert_failed(self, r, *messages):
        self.assertEqual(r.stderr.decode(), "".join(m + "\n\n" for m in messages))
        self.assertEqual(r.returncode, 1)

    def assert_loads(self, data):
        r = self.run_info(data)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r.stdout.decode()

    def assert_fails(self, data, *messages):
        self.assert_failed(self.run_info(data), *messages)

    def lines_of(self, listing, kind):
        # "extension 0 file 1 ..." lines describe a package's files, not a slot
        return [l for l in listing.splitlines()
                if re.match(r"%s \d+ (\"|<empty>)" % kind, l)]

    def assert_slots(self, listing, kind, names):
        """names: one entry per slot, None for a hole."""
        lines = self.lines_of(listing, kind)
        self.assertEqual(len(lines), len(names), "\n".join(lines))
        for i, (line, name) in enumerate(zip(lines, names)):
            shown = "<empty>" if name is None else '"%s"' % name
            self.assertRegex(line, "^%s %d %s( |$)" % (kind, i, re.escape(shown)))

    def expected_names(self, entries):
        names = []
        for e in entries:
            slot = gf.as_slot(e)
            if not gf.stored_truth(slot.exists):
                names.append(None)
            else:
                names.append("" if isinstance(slot.name, Raw) else slot.name)
        return names


class RichGame(LoadTest):
    def check_listing(self, game, listing):
        for attr, kind in KINDS:
            with self.subTest(kind=kind):
                self.assert_slots(listing, kind, self.expected_names(getattr(game, attr)))
        # triggers keep their names inside the record
        slots = [gf.as_slot(t) for t in game.triggers]
        triggers = [s.record.name if gf.stored_truth(s.exists) else None for s in slots]
        self.assert_slots(listing, "trigger", triggers)
        self.assert_slots(listing, "constant", [name for name, _ in game.constants])
        self.assert_slots(listing, "extension", [p.name for p in game.extensions])

    def check_settings(self, values, listing):
        for name, encoding, _ in gf.SETTING_FIELDS:
            if encoding == "image":
                continue
            with self.subTest(setting=name):
                self.assertIn("setting %s: %s" % (name, expected_setting(values, name, encoding)),
                              listing.splitlines())

    def test_rich_game_lists_every_slot_and_setting(self):
        game = rich_game()
        listing = self.assert_loads(gf.executable(game, k=0))
        self.check_listing(game, listing)
        self.check_settings(game.settings, listing)
        # the hand-chosen names of the fixture, as a second view on the same facts
        self.assert_slots(listing, "sprite", ["spr_a", None, "spr_shared", None, "spr_none",
                                              "spr_exists2", None, "spr_sep2", "spr_sepneg", ""])
        self.assert_slots(listing, "room", ["rm_start", None, "rm_b"])

    def test_settings_without_progress_bar(self):
        game = rich_game()
        for flag in (False, Raw(-1)):
            with self.subTest(flag=flag):
                game.settings["ShowProgressBar"] = flag
                # would be stored if the flag were read as true; the stream would then be out of step
                game.settings["ProgressBackImage"] = bmp(2, 2)
                listing = self.assert_loads(gf.executable(game))
                self.check_settings(game.settings, listing)
                self.check_listing(game, listing)

    def test_default_settings_and_minimal_game(self):
        game = gf.Game(rooms=[("only", gf.Room())])
        game.settings["ShowProgressBar"] = Raw(2)
        listing = self.assert_loads(gf.executable(game))
        self.check_settings(game.settings, listing)
        self.assert_slots(listing, "room", ["only"])
        self.assert_slots(listing, "sprite", [])

    def test_padding_choices_do_not_matter(self):
        game = gf.Game(rooms=[("r", gf.Room())], body_padding=[], first_padding=[],
                       second_padding=list(range(300)), table_seed=99)
        self.assert_slots(self.assert_loads(gf.executable(game)), "room", ["r"])

    def test_kind_three_package_data_after_the_seed_is_ignored(self):
        game = gf.Game(rooms=[("r", gf.Room())], extensions=[
            gf.ExtensionPackage(files=[gf.ExtensionFile(kind=3)], seed=-77,
                                after_seed=b"\x00 never decoded into a file")])
        self.assert_slots(self.assert_loads(gf.executable(game)), "room", ["r"])

    def test_unknown_action_function_is_reported_and_loading_goes_on(self):
        game = gf.Game(rooms=[("r", gf.Room())], objects=[("o", gf.Object(events={
            3: [(0, gf.Event([gf.Action(kind=0, execution_type=1, function_name="no_such_fn",
                                        argument_count=0, argument_kinds=[],
                                        argument_texts=[])]))]}))])
        r = self.run_info(gf.executable(game))
        self.assertEqual(r.stderr.decode(), "Failed to locate action function no_such_fn\n\n")
        self.assertEqual(r.returncode, 0)
        self.assert_slots(r.stdout.decode(), "object", ["o"])


class Locating(LoadTest):
    def test_signature_on_the_fourth_probe(self):
        game = rich_game()
        exe = gf.executable(game, k=3)
        listing = self.assert_loads(exe)
        self.assert_slots(listing, "room", ["rm_start", None, "rm_b"])

    def test_first_probe_holding_the_signature_wins(self):
        first = gf.Game(rooms=[("first", gf.Room())])
        second = gf.Game(rooms=[("second", gf.Room())])
        head = gf.executable(first, k=1)
        exe = head + bytes(gf.probe_offset(3) - len(head)) + gf.game_data(second)
        self.assert_slots(self.assert_loads(exe), "room", ["first"])

    def test_short_executables_are_not_game_files(self):
        data = gf.game_data(gf.Game(rooms=[("r", gf.Room())]))
        cases = {
            "tiny": b"MZ",
            "game data at offset 0": data + bytes(1000),
            "one byte short of the first probe": data + bytes(gf.FIRST_PROBE - 1 - len(data)),
            # the first probe holds only part of an integer
            "partial integer at the first probe":
                bytes(gf.FIRST_PROBE) + gf.integer(gf.SIGNATURE)[:2],
        }
        self.assert_fail_table(cases, NOT_VALID)

    def test_signature_only_off_the_probe_grid(self):
        data = gf.game_data(gf.Game(rooms=[("r", gf.Room())]))
        exe = bytes(gf.FIRST_PROBE + 4) + data + bytes(20000)
        self.assert_fails(exe, NOT_VALID)


class Failures(LoadTest):
    def small_game(self, **changes):
        game = gf.Game(
            sprites=[("s", gf.Sprite(0, 0, [gf.Image(2, 2)], False, [gf.Mask(2, 2, 0, 0, 1, 1)]))],
            backgrounds=[("b", gf.Background(gf.Image(2, 2)))],
            sounds=[("snd", gf.Sound())], paths=[("p", gf.Path())],
            scripts=[("scr", gf.Script("a = 1;"))], fonts=[("f", gf.Font())],
            timelines=[("t", gf.TimeLine([(1, gf.Event())]))],
            objects=[("o", gf.Object())], rooms=[("r", gf.Room())],
            triggers=[gf.Trigger("t")], constants=[("K", "1")],
            included=[gf.IncludedFile()], library_code=["x = 1;"],
            extensions=[gf.ExtensionPackage(files=[gf.ExtensionFile()])])
        for key, value in changes.items():
            setattr(game, key, value)
        return game

    def test_the_unchanged_small_game_loads(self):
        self.assert_loads(gf.executable(self.small_game()))

    def test_unreadable_file_is_named_with_the_reason(self):
        env = dict(os.environ, TMPDIR=self.dir.name)
        path = os.path.join(self.dir.name, "no_such_game.exe")
        r = subprocess.run([QUARROW, "--headless", "--info", path],
                           capture_output=True, env=env, cwd=self.dir.name, timeout=120)
        self.assertEqual(r.stderr.decode(), "Error: Cannot read the game file.\n\n"
                         "quarrow: %s: No such file or directory\n" % path)
        self.assertEqual(r.returncode, 1)

    def test_wrong_header_version(self):
        self.assert_fail_table({v: gf.executable(self.small_game(version=v))
                                for v in (799, 801, 0)}, WRONG_VERSION)

    def test_wrong_settings_version(self):
        self.assert_fails(gf.executable(self.small_game(settings_version=810)), RESOURCE_DATA)

    def test_wrong_chunk_versions(self):
        versions = [("triggers", 700), ("constants", 801), ("sounds", 700), ("sprites", 801),
                    ("backgrounds", 710), ("rooms", 541), ("objects", 430), ("included", 700),
                    ("info", 801), ("library", 800), ("order", 800)]
        self.assert_fail_table({chunk: gf.executable(self.small_game(chunk_versions={chunk: v}))
                                for chunk, v in versions}, RESOURCE_DATA)

    def test_wrong_record_versions(self):
        def sprite(v):
            return [("s", gf.Sprite(version=v))]
        cases = {
            "sprite": dict(sprites=sprite(810)),
            "background": dict(backgrounds=[("b", gf.Background(version=800))]),
            "sound": dict(sounds=[("s", gf.Sound(version=710))]),
            "path": dict(paths=[("p", gf.Path(version=800))]),
            "script": dict(scripts=[("s", gf.Script(version=400))]),
            "font": dict(fonts=[("f", gf.Font(version=700))]),
            "time line": dict(timelines=[("t", gf.TimeLine(version=400))]),
            "object": dict(objects=[("o", gf.Object(version=800))]),
            "room": dict(rooms=[("r", gf.Room(version=540))]),
            "trigger": dict(triggers=[gf.Trigger(version=700)]),
            "included file": dict(included=[gf.IncludedFile(version=810)]),
            "room order without rooms": dict(room_order=[]),
        }
        self.assert_fail_table({label: gf.executable(self.small_game(**changes))
                                for label, changes in cases.items()}, RESOURCE_DATA)

    def test_wrong_extension_versions(self):
        cases = {
            "package 699": gf.ExtensionPackage(version=699),
            "package 701": gf.ExtensionPackage(version=701),
            "file": gf.ExtensionPackage(files=[gf.ExtensionFile(version=800)]),
            "function": gf.ExtensionPackage(files=[gf.ExtensionFile(
                functions=[gf.ExtensionFunction(version=600)])]),
            "constant": gf.ExtensionPackage(files=[gf.ExtensionFile(
                constants=[gf.ExtensionConstant(version=701)])]),
        }
        self.assert_fail_table(
            {label: gf.executable(self.small_game(extensions=[gf.ExtensionPackage(), package]))
             for label, package in cases.items()}, EXTENSION_FAILED, RESOURCE_DATA)

    def test_truncated_or_damaged_data(self):
        game = self.small_game()
        whole = gf.executable(game)
        body = gf.resource_body(game)
        order = gf.chunks(game)[-1]
        cases = {
            "file cut inside the scrambled body": whole[:-40],
            "file cut inside the header": whole[:gf.FIRST_PROBE + 30],
            "body ends before the room order": gf.executable(
                game, data=gf.game_data(game, body=body[:-len(order)])),
            "body ends inside the room order": gf.executable(
                game, data=gf.game_data(game, body=body[:-2])),
            "slot that does not inflate": gf.executable(self.small_game(
                sprites=[gf.StoredBlock(b"\x78\x9c not deflate data")])),
            "slot cut short": gf.executable(self.small_game(
                scripts=[gf.StoredBlock(gf.compressed_block(b"\x01\x00\x00\x00\x05")[4:])])),
            "name longer than its block": gf.executable(self.small_game(
                sprites=[gf.Slot(Raw(0x7FFFFFFF), gf.Sprite())])),
            "image count beyond the data": gf.executable(self.small_game(
                sprites=[gf.StoredBlock(gf.compressed_block(
                    gf.integer(1) + gf.string("s") + gf.integer(800) + gf.integer(0)
                    + gf.integer(0) + gf.integer(0x7FFFFFFF))[4:])])),
        }
        self.assert_fail_table(cases, CORRUPTED)


if __name__ == "__main__":
    unittest.main()
