"""Sound from the command line: `--audio-out` of a headless game run, and the sound functions'
messages on missing and deleted sounds, and the resource functions, in a game's create event.

QUARROW must name the runner executable.
"""

import math
import os
import struct
import subprocess
import tempfile
import unittest
import wave

import gamefile as gf

QUARROW = os.environ.get("QUARROW")
if not QUARROW:
    raise RuntimeError("set QUARROW to the path of the quarrow executable")

RATE = 44100


def wav_bytes(seconds, hz=441, amplitude=0.5):
    """A mono 16-bit WAV file of a sine."""
    path = tempfile.mktemp(suffix=".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = int(seconds * RATE)
        w.writeframes(b"".join(struct.pack("<h", round(amplitude * 32767 * math.sin(
            2 * math.pi * hz * i / RATE))) for i in range(frames)))
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def code(text):
    return gf.Event([gf.Action(argument_texts=[text])])


class Sound(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_quarrow(self, *args):
        r = subprocess.run([QUARROW, *args], capture_output=True, cwd=self.dir.name,
                           env=dict(os.environ, TMPDIR=self.dir.name), timeout=300)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_audio_out_has_each_sound_where_the_game_started_it(self):
        # Three sounds: one started by the create event (before the first step), one in step
        # 3 and one, panned right, in step 10 of a room of 30 steps a second.
        sounds = [(name, gf.Sound(kind=0, data=wav_bytes(0.05, hz), file_name=name + ".wav"))
                  for name, hz in (("start", 441), ("third", 882), ("tenth", 1323))]
        player = gf.Object(events={
            0: [(0, code("n = 0; sound_play(start)"))],
            3: [(0, code("n += 1; if (n == 3) sound_play(third);"
                         "if (n == 10) { sound_pan(tenth, 1); sound_play(tenth) }"))]})
        room = gf.Room(speed=30, instances=[gf.Instance(0, 0, 0, 100001)])
        game = gf.Game(sounds=sounds, objects=[("player", player)], rooms=[("rm", room)],
                       last_instance_id=100001)
        path = os.path.join(self.dir.name, "game.exe")
        with open(path, "wb") as f:
            f.write(gf.executable(game))
        out = os.path.join(self.dir.name, "mix.wav")
        status, stdout, stderr = self.run_quarrow("--headless", "--steps", "20",
                                                  "--audio-out", "mix.wav", path)
        self.assertEqual((status, stderr), (0, ""))
        with wave.open(out, "rb") as w:
            self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (2, 2, RATE))
            self.assertEqual(w.getnframes(), 20 * 1470)
            raw = w.readframes(w.getnframes())
        samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
        left, right = samples[0::2], samples[1::2]
        step = RATE // 30
        length = int(0.05 * RATE)
        spans = [(0, length), (2 * step, 2 * step + length), (9 * step, 9 * step + length)]

        def inside(i):
            return any(a <= i < b for a, b in spans)
        # Silence everywhere else, on both channels.
        self.assertEqual([i for i in range(len(left)) if not inside(i) and (left[i] or right[i])],
                         [])
        for n, (a, b) in enumerate(spans):
            # Each sound starts on its first sample: a sine from 0 rising.
            self.assertEqual(left[a] if n < 2 else right[a], 0)
            self.assertGreater(right[a + 1], 0)
            peak = max(abs(x) for x in right[a:b])
            self.assertAlmostEqual(peak / 32767, 0.5, delta=0.01)
        # The panned one is silent on the left.
        self.assertEqual(max(abs(x) for x in left[spans[2][0]:spans[2][1]]), 0)

    def test_audio_out_needs_headless(self):
        status, _, stderr = self.run_quarrow("--audio-out", "mix.wav", "game.exe")
        self.assertEqual(status, 2)
        self.assertIn("--audio-out needs --headless", stderr)

    def test_functions_on_missing_and_deleted_sounds(self):
        with open(os.path.join(self.dir.name, "a.wav"), "wb") as f:
            f.write(wav_bytes(0.1))
        missing = "Sound does not exist."
        calls = [
            ("sound_play(s)", missing), ("sound_loop(s)", missing), ("sound_stop(s)", missing),
            ("sound_volume(s, 1)", missing), ("sound_fade(s, 0, 100)", missing),
            ("sound_pan(s, 0)", missing), ("sound_effect_set(s, 2)", missing),
            ("sound_effect_chorus(s, 50, 10, 25, 1.1, 1, 16, 3)", missing),
            ("sound_effect_echo(s, 50, 50, 500, 500, 0)", missing),
            ("sound_effect_flanger(s, 50, 100, -50, 0.25, 1, 2, 2)", missing),
            ("sound_effect_gargle(s, 20, 0)", missing),
            ("sound_effect_reverb(s, 0, 0, 1000, 0.001)", missing),
            ("sound_effect_compressor(s, 0, 10, 200, -20, 3, 4)", missing),
            ("sound_effect_equalizer(s, 8000, 12, 0)", missing),
            ("sound_3d_set_sound_position(s, 1, 2, 3)", missing),
            ("sound_3d_set_sound_velocity(s, 1, 2, 3)", missing),
            ("sound_3d_set_sound_distance(s, 1, 100)", missing),
            ("sound_3d_set_sound_cone(s, 0, 0, 1, 90, 180, 0.5)", missing),
            ("sound_replace(s, \"a.wav\", 0, 1)", "Trying to replace non-existing sound."),
            ("sound_delete(s)", "Trying to delete non-existing sound."),
            ("action_sound(s, 0)", "Trying to play non-existing sound."),
            ("action_end_sound(s)", "Trying to stop non-existing sound."),
            ("action_replace_sound(s, \"a.wav\")", "Trying to replace non-existing resource."),
            ("sound_discard(s)", None), ("sound_restore(s)", None),
        ]
        questions = ("show_debug_message(string(sound_isplaying(s)) + string(action_if_sound(s))"
                     " + string(sound_exists(s)) + string(sound_get_kind(s)) + sound_get_name(s));")
        for setup in ("s = 7;", "s = sound_add(\"a.wav\", 0, 1); sound_delete(s);"):
            script = setup + "\n" + "\n".join(c + ";" for c, _ in calls) + "\n" + questions
            status, out, err = self.run_code(script, "m")
            self.assertEqual((status, out), (0, "000-1<undefined>\n"), setup)
            header = "ERROR in\naction number 1\nof Create Event\nfor object m:\n\n"
            self.assertEqual(err, "".join(header + m + "\n\n" for _, m in calls if m), setup)

    def test_resource_functions_on_a_sound_of_their_own(self):
        with open(os.path.join(self.dir.name, "a.wav"), "wb") as f:
            f.write(wav_bytes(0.1))
        script = "\n".join([
            's = sound_add("a.wav", 3, 0);',
            'show_debug_message(string(s) + " " + sound_get_name(s) + " "'
            ' + string(sound_get_kind(s)) + string(sound_get_preload(s)));',
            'show_debug_message(sound_add("none.wav", 0, 1));',
            # A file that cannot be read leaves the sound as it was.
            'sound_replace(s, "none.wav", 1, 1);',
            'show_debug_message(string(sound_get_kind(s)) + string(sound_get_preload(s)));',
            'action_replace_sound(s, "none.wav");',
            'sound_replace(s, "a.wav", 0, 1);',
            'show_debug_message(string(sound_get_kind(s)) + string(sound_get_preload(s)));',
            # Refused parameters give no message; the media command answers.
            'sound_effect_set(s, 2); sound_effect_echo(s, 101, 50, 500, 500, 0);',
            'sound_play(s); show_debug_message(sound_isplaying(s));',
            'show_debug_message(MCI_command("open a.wav alias x") + MCI_command("status x length"));',
            'show_debug_message(string(cd_present()) + string(cd_number()) + MCI_command("status cdaudio mode"));',
        ])
        status, out, err = self.run_code(script, "r")
        header = "ERROR in\naction number 1\nof Create Event\nfor object r:\n\n"
        self.assertEqual((status, err), (0, header + "File does not exist.\n\n"))
        self.assertEqual(out, "0 __newsound0 30\n-1\n30\n01\n1\n1100\n00\n")

    def run_code(self, text, name):
        """`text` as the create event of an object in a game of one step."""
        obj = gf.Object(events={0: [(0, code(text))]})
        room = gf.Room(instances=[gf.Instance(0, 0, 0, 100001)])
        game = gf.Game(objects=[(name, obj)], rooms=[("rm", room)], last_instance_id=100001)
        path = os.path.join(self.dir.name, "game.exe")
        with open(path, "wb") as f:
            f.write(gf.executable(game))
        return self.run_quarrow("--headless", "--steps", "1", path)


if __name__ == "__main__":
    unittest.main()
