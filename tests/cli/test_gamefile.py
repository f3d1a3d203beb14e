"""Byte-level checks of the test encoder against layouts computed by hand."""

import struct
import unittest
import zlib

import gamefile as gf

SHIFTED = [(k + 255) % 256 for k in range(256)]  # T[0] = 255, T[k] = k - 1
REVERSED = [255 - k for k in range(256)]


def le(*values):
    return struct.pack("<%di" % len(values), *values)


def inflated_blocks(data, count):
    """Splits `count` compressed blocks off the front of data."""
    out, pos = [], 0
    for _ in range(count):
        (n,) = struct.unpack_from("<i", data, pos)
        out.append(zlib.decompress(data[pos + 4:pos + 4 + n]))
        pos += 4 + n
    return out, data[pos:]


class Primitives(unittest.TestCase):
    def test_booleans(self):
        cases = [(True, b"\x01\x00\x00\x00", True), (False, b"\x00\x00\x00\x00", False),
                 (gf.Raw(2), b"\x02\x00\x00\x00", True), (gf.Raw(-1), b"\xff\xff\xff\xff", False)]
        for value, stored, truth in cases:
            with self.subTest(value=value):
                self.assertEqual(gf.boolean(value), stored)
                self.assertEqual(gf.stored_truth(value), truth)

    def test_strings(self):
        self.assertEqual(gf.string("ab"), b"\x02\x00\x00\x00ab")
        self.assertEqual(gf.string("\u00e9"), b"\x01\x00\x00\x00\xe9")  # one byte, Windows-1252
        self.assertEqual(gf.string(gf.Raw(-5)), b"\xfb\xff\xff\xff")  # no text bytes follow

    def test_blocks(self):
        self.assertEqual(gf.raw_block(b"xyz"), b"\x03\x00\x00\x00xyz")
        block = gf.compressed_block(b"hello")
        (n,) = struct.unpack_from("<i", block)
        self.assertEqual(n, len(block) - 4)
        self.assertEqual(block[4] & 0x0F, 8)  # zlib header: deflate
        self.assertEqual(zlib.decompress(block[4:]), b"hello")
        self.assertEqual(gf.optional_image(None), b"\x00\x00\x00\x00")
        self.assertEqual(gf.optional_image(b"BM")[:4], b"\x01\x00\x00\x00")

    def test_bmp_of_two_by_one(self):
        bmp = gf.bmp_file(2, 1, lambda x, y: (0x10 + x, 0x20, 0x30))
        self.assertEqual(bmp[:2], b"BM")
        self.assertEqual(struct.unpack_from("<IHHI", bmp, 2), (62, 0, 0, 54))
        self.assertEqual(struct.unpack_from("<Iii", bmp, 14), (40, 2, 1))
        # blue, green, red per pixel, row padded to 8 bytes
        self.assertEqual(bmp[54:], bytes((0x30, 0x20, 0x10, 0x30, 0x20, 0x11, 0, 0)))


class Scrambling(unittest.TestCase):
    def test_single_byte_block(self):
        block = gf.scrambled_block(b"\x41", SHIFTED, [5], [6, 7])
        expected = le(1, 2, 5) + bytes(SHIFTED) + le(6, 7) + le(1) + b"\x41"
        self.assertEqual(block, expected)

    def test_hand_computed(self):
        cases = [
            # T[k] = k - 1: exchange at i = 2 with j = 1; then 30+10+1 = 41 -> 40, 20+40+2 = 62 -> 61
            (SHIFTED, b"\x0a\x14\x1e", b"\x0a\x28\x3d"),
            # the sum wraps: 100+200+1 = 301 = 45 (mod 256) -> 44
            (SHIFTED, b"\xc8\x64", b"\xc8\x2c"),
            # T[k] = 255 - k: every exchange clamps to j = 0: [1,2,3] -> [2,1,3] -> [3,1,2];
            # then 1+3+1 = 5 -> 250, 2+250+2 = 254 -> 1
            (REVERSED, b"\x01\x02\x03", b"\x03\xfa\x01"),
        ]
        for table, plain, stored in cases:
            with self.subTest(plain=plain):
                self.assertEqual(gf.scramble_bytes(plain, table), stored)
                self.assertEqual(gf.unscramble_bytes(stored, table), plain)

    def test_round_trip_across_table_wrap(self):
        data = bytes((i * 37 + 11) % 256 for i in range(1000))
        for seed in (1, 2):
            table = gf.permutation(seed)
            self.assertEqual(sorted(table), list(range(256)))
            for n in (0, 1, 2, 255, 256, 257, 1000):
                stored = gf.scramble_bytes(data[:n], table)
                self.assertEqual(gf.unscramble_bytes(stored, table), data[:n])


class Records(unittest.TestCase):
    def test_empty_slot_with_trailing_bytes(self):
        chunk = gf.slot_chunk(800, [gf.Slot(exists=False, extra=b"junk"), ("a", gf.Script("x"))],
                              gf.script_record)
        self.assertEqual(chunk[:8], le(800, 2))
        blocks, rest = inflated_blocks(chunk[8:], 2)
        self.assertEqual(rest, b"")
        self.assertEqual(blocks[0], le(0) + b"junk")
        self.assertEqual(blocks[1], le(1) + le(1) + b"a" + le(800) + le(1) + b"x")

    def test_exists_flag_two_counts_as_existing(self):
        content = gf.slot_content(gf.Slot("b", gf.Script(""), exists=gf.Raw(2)), gf.script_record)
        self.assertEqual(content, le(2, 1) + b"b" + le(800, 0))
        content = gf.slot_content(gf.Slot("b", gf.Script(""), exists=gf.Raw(-1)), gf.script_record)
        self.assertEqual(content, le(-1))

    def test_settings_without_bar_images(self):
        values = gf.default_settings()
        values["ShowProgressBar"] = False
        values["ProgressBackImage"] = b"never written"
        fields = gf.settings_fields(values)
        # 23 four-byte fields, the bar flag, then straight to the loading image's flag
        self.assertEqual(len(fields), 24 * 4 + 4 + 7 * 4)
        self.assertEqual(fields[92:100], le(0, 0))
        self.assertEqual(fields[100:], le(0, 255, 1, 1, 0, 0, 0))
        values["ShowProgressBar"] = True
        values["ProgressBackImage"] = None
        self.assertEqual(fields[:92], gf.settings_fields(values)[:92])
        self.assertEqual(gf.settings_fields(values)[92:108], le(1, 0, 0, 0))

    def test_mask_box_order(self):
        mask = gf.Mask(2, 1, left=0, top=0, right=1, bottom=0, bits=[1, 0])
        self.assertEqual(gf.mask_record(mask), le(800, 2, 1, 0, 1, 0, 0, 1, 0))

    def test_sound_without_data(self):
        rec = gf.sound_record(gf.Sound(kind=1, file_type=".mid", file_name="m", data=None,
                                       effects=3, volume=0.5, pan=-1.0, preload=False))
        expected = (le(800, 1, 4) + b".mid" + le(1) + b"m" + le(0) + le(3)
                    + struct.pack("<dd", 0.5, -1.0) + le(0))
        self.assertEqual(rec, expected)

    def test_object_event_lists(self):
        obj = gf.Object(events={0: [(0, gf.Event()), (3, gf.Event())]}, highest_type=1)
        rec = gf.object_record(obj)
        self.assertEqual(rec, le(430, -1, 0, 1, 0, 0, -1, -1, 1, 0, 400, 0, 3, 400, 0, -1, -1))

    def test_package_of_kind_three_files_stores_only_the_seed(self):
        pkg = gf.ExtensionPackage(name="p", folder="f", files=[gf.ExtensionFile(file_name="a")],
                                  seed=99)
        rec = gf.extension_package_record(pkg)
        self.assertTrue(rec.endswith(le(4, 99)))

    def test_rooms_chunk_ends_with_the_counters(self):
        g = gf.Game(rooms=[("r", gf.Room())], last_instance_id=100005, last_tile_id=10000003)
        rooms = gf.chunks(g)[11]
        self.assertTrue(rooms.endswith(le(100005, 10000003)))


class Container(unittest.TestCase):
    def test_header(self):
        g = gf.Game()
        data = gf.game_data(g)
        self.assertEqual(data[:16], le(1234321, 800, 0, 800))
        (n,) = struct.unpack_from("<i", data, 16)
        settings = zlib.decompress(data[20:20 + n])
        self.assertEqual(settings, gf.settings_fields(g.settings))
        pos = 20 + n
        self.assertEqual(data[pos:pos + 13], le(9) + b"D3DX8.dll")

    def test_body_unscrambles(self):
        g = gf.Game(room_order=[0, 1])
        data = gf.game_data(g)
        body = gf.resource_body(g)
        stored = data[-len(body):]
        self.assertEqual(data[-len(body) - 4:-len(body)], le(len(body)))
        self.assertEqual(gf.unscramble_bytes(stored, gf.permutation(g.table_seed)), body)
        self.assertEqual(body[:24], le(3, 7, -1, 1234321, 0, 4711))
        self.assertTrue(body.endswith(le(700, 2, 0, 1)))

    def test_probe_offsets(self):
        exe = gf.executable(gf.Game(), k=3)
        hits = [k for k in range(4)
                if struct.unpack_from("<i", exe, gf.probe_offset(k))[0] == gf.SIGNATURE]
        self.assertEqual(hits, [3])
        self.assertEqual(gf.probe_offset(3), 727344)
        self.assertGreater(exe.count(le(gf.SIGNATURE)), 1)  # off-grid decoys exist


if __name__ == "__main__":
    unittest.main()
