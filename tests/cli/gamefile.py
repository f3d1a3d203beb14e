"""Writes complete game files for the command-line tests.

Written separately from the runner's own writer so that the tests check the file
format itself, not one implementation against itself. Standard library only.
"""

import random
import struct
import zlib
from dataclasses import dataclass, field
from typing import Optional

SIGNATURE = 1234321
HEADER_VERSION = 800
FIRST_PROBE = 697344
PROBE_STEP = 10000


def probe_offset(k):
    return FIRST_PROBE + k * PROBE_STEP


class Raw(int):
    """An integer stored as is where a boolean or a string length belongs.

    Lets a test store a boolean as 2 or -1, or a string with a negative length.
    """


# ---------------------------------------------------------------- primitives


def integer(v):
    return struct.pack("<i", v)


def real(v):
    return struct.pack("<d", v)


def stored_truth(v):
    """How a reader sees a boolean we write: only stored values above 0 are true."""
    return v > 0 if isinstance(v, Raw) else bool(v)


def boolean(v):
    if isinstance(v, Raw):
        return integer(int(v))
    return integer(1 if v else 0)


def text_bytes(s):
    return s if isinstance(s, (bytes, bytearray)) else s.encode("cp1252")


def string(s):
    if isinstance(s, Raw):  # length only; the reader must not consume text
        return integer(int(s))
    b = text_bytes(s)
    return integer(len(b)) + b


def raw_block(b):
    return integer(len(b)) + bytes(b)


def compressed_block(b):
    z = zlib.compress(bytes(b), 9)
    return integer(len(z)) + z


def optional_image(bmp):
    """bmp: None (absent) or the bytes of a BMP file (or anything else, to test
    an image that does not decode)."""
    if bmp is None:
        return boolean(False)
    return boolean(True) + compressed_block(bmp)


# ---------------------------------------------------------------- BMP files


def bmp_file(width, height, pixel):
    """A 24-bit Windows BMP; pixel(x, y) -> (r, g, b) with y from the top."""
    row_size = (width * 3 + 3) & ~3
    image_size = row_size * height
    rows = bytearray()
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        rows += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    offset = 14 + len(info)
    head = b"BM" + struct.pack("<IHHI", offset + image_size, 0, 0, offset)
    return head + info + bytes(rows)


# ---------------------------------------------------------------- settings

# (name, encoding, default) in stored order; the two bar images only when
# ShowProgressBar is true.
SETTING_FIELDS = [
    ("FullScreen", "boolean", False),
    ("Interpolate", "boolean", False),
    ("NoBorder", "boolean", False),
    ("ShowCursor", "boolean", True),
    ("Scaling", "integer", 100),
    ("Sizeable", "boolean", False),
    ("StayOnTop", "boolean", False),
    ("WindowColor", "integer", 16777215),
    ("ChangeResolution", "boolean", False),
    ("ColorDepth", "integer", 0),
    ("Resolution", "integer", 0),
    ("Frequency", "integer", 0),
    ("NoButtons", "boolean", False),
    ("VSync", "boolean", False),
    ("DisableScreenSaver", "boolean", True),
    ("KeyF4FullScreen", "boolean", True),
    ("KeyF1Info", "boolean", True),
    ("KeyEscEnds", "boolean", True),
    ("KeyF5F6SaveLoad", "boolean", True),
    ("KeyF9Screenshot", "boolean", True),
    ("CloseAsEsc", "boolean", True),
    ("Priority", "integer", 0),
    ("FreezeOnLostFocus", "boolean", False),
    ("ShowProgressBar", "boolean", True),
    ("ProgressBackImage", "image", None),
    ("ProgressFrontImage", "image", None),
    ("LoadingImage", "image", None),
    ("LoadingImageTransparent", "boolean", False),
    ("LoadingImageAlpha", "integer", 255),
    ("ScaleProgressBar", "boolean", True),
    ("DisplayErrors", "boolean", True),
    ("WriteErrors", "boolean", False),
    ("AbortOnError", "boolean", False),
    ("UninitializedAsZero", "boolean", False),
]
BAR_IMAGES = ("ProgressBackImage", "ProgressFrontImage")
ENCODERS = {"boolean": boolean, "integer": integer, "image": optional_image}


def default_settings():
    return {name: default for name, _, default in SETTING_FIELDS}


def settings_fields(values):
    out = bytearray()
    for name, encoding, _ in SETTING_FIELDS:
        if name in BAR_IMAGES and not stored_truth(values["ShowProgressBar"]):
            continue
        out += ENCODERS[encoding](values[name])
    return bytes(out)


def settings_block(values, version=800):
    return integer(version) + compressed_block(settings_fields(values))


# ---------------------------------------------------------------- scrambling


def permutation(seed):
    table = list(range(256))
    random.Random(seed).shuffle(table)
    return table


def scramble_bytes(data, table):
    """The writer's direction: exchanges rising, then the chained substitution rising."""
    m = bytearray(data)
    n = len(m)
    for i in range(n):
        j = max(0, i - table[i % 256])
        m[i], m[j] = m[j], m[i]
    for i in range(1, n):
        m[i] = table[(m[i] + m[i - 1] + i) % 256]
    return bytes(m)


def unscramble_bytes(stored, table):
    """The reader's direction, kept here to prove the writer's direction inverts it."""
    inverse = [0] * 256
    for k, t in enumerate(table):
        inverse[t] = k
    m = bytearray(stored)
    n = len(m)
    for i in range(n - 1, 0, -1):
        m[i] = (inverse[m[i]] - m[i - 1] - i) % 256
    for i in range(n - 1, -1, -1):
        j = max(0, i - table[i % 256])
        m[i], m[j] = m[j], m[i]
    return bytes(m)


def scrambled_block(data, table, first_padding=(), second_padding=()):
    return (
        integer(len(first_padding))
        + integer(len(second_padding))
        + b"".join(integer(v) for v in first_padding)
        + bytes(table)
        + b"".join(integer(v) for v in second_padding)
        + integer(len(data))
        + scramble_bytes(data, table)
    )


# ---------------------------------------------------------------- images, sprites, backgrounds


@dataclass
class Image:
    width: int
    height: int
    pixels: Optional[bytes] = None  # BGRA rows from the top; made from the size when None
    version: int = 800

    def pixel_bytes(self):
        if self.pixels is not None:
            return self.pixels
        return bytes(b for y in range(self.height) for x in range(self.width)
                     for b in (x * 16 % 256, y * 16 % 256, 200, 255 if (x + y) % 2 else 0))


def image_record(img):
    out = integer(img.version) + integer(img.width) + integer(img.height)
    if img.width * img.height > 0:
        out += raw_block(img.pixel_bytes())
    return out


@dataclass
class Mask:
    width: int
    height: int
    left: int
    top: int
    right: int
    bottom: int
    bits: Optional[list] = None  # row by row; the box filled when None
    version: int = 800

    def bit_values(self):
        if self.bits is not None:
            return self.bits
        return [1 if self.left <= x <= self.right and self.top <= y <= self.bottom else 0
                for y in range(self.height) for x in range(self.width)]


def mask_record(mask):
    return (integer(mask.version) + integer(mask.width) + integer(mask.height)
            + integer(mask.left) + integer(mask.right) + integer(mask.bottom) + integer(mask.top)
            + b"".join(boolean(b) for b in mask.bit_values()))


@dataclass
class Sprite:
    x_origin: int = 0
    y_origin: int = 0
    images: list = field(default_factory=list)
    separate_masks: object = False
    masks: list = field(default_factory=list)  # what is stored, whatever the flag says
    version: int = 800


def sprite_record(spr):
    out = integer(spr.version) + integer(spr.x_origin) + integer(spr.y_origin)
    out += integer(len(spr.images)) + b"".join(image_record(i) for i in spr.images)
    out += boolean(spr.separate_masks)
    return out + b"".join(mask_record(m) for m in spr.masks)


@dataclass
class Background:
    image: Image = field(default_factory=lambda: Image(0, 0))
    version: int = 710


def background_record(bck):
    return integer(bck.version) + image_record(bck.image)


# ---------------------------------------------------------------- sounds, paths, fonts


@dataclass
class Sound:
    kind: int = 0
    file_type: str = ".wav"
    file_name: str = "sound.wav"
    data: Optional[bytes] = None
    effects: int = 0
    volume: float = 1.0
    pan: float = 0.0
    preload: object = True
    version: int = 800


def sound_record(snd):
    out = integer(snd.version) + integer(snd.kind) + string(snd.file_type) + string(snd.file_name)
    out += boolean(snd.data is not None)
    if snd.data is not None:
        out += raw_block(snd.data)
    return out + integer(snd.effects) + real(snd.volume) + real(snd.pan) + boolean(snd.preload)


@dataclass
class Path:
    kind: int = 0
    closed: object = True
    precision: int = 4
    points: list = field(default_factory=list)  # (x, y, speed)
    version: int = 530


def path_record(pth):
    out = integer(pth.version) + integer(pth.kind) + boolean(pth.closed) + integer(pth.precision)
    out += integer(len(pth.points))
    return out + b"".join(real(x) + real(y) + real(s) for x, y, s in pth.points)


@dataclass
class Font:
    font_name: str = "Arial"
    size: int = 12
    bold: object = False
    italic: object = False
    first: int = 32
    last: int = 127
    sheet_width: int = 16
    sheet_height: int = 8
    version: int = 800

    def glyph(self, c):
        """(x, y, width, height, advance, offset) of character c."""
        return (c % 4 * 4, c // 128 * 4, 3, 4, 4, c % 2)


def font_record(fnt):
    out = integer(fnt.version) + string(fnt.font_name) + integer(fnt.size)
    out += boolean(fnt.bold) + boolean(fnt.italic) + integer(fnt.first) + integer(fnt.last)
    out += b"".join(integer(v) for c in range(256) for v in fnt.glyph(c))
    out += integer(fnt.sheet_width) + integer(fnt.sheet_height)
    sheet = bytes((x * 17 + y * 5) % 256 for y in range(fnt.sheet_height) for x in range(fnt.sheet_width))
    return out + raw_block(sheet)


# ---------------------------------------------------------------- scripts, actions, events, time lines, objects


@dataclass
class Script:
    text: str = ""
    version: int = 800


def script_record(scr):
    return integer(scr.version) + string(scr.text)


@dataclass
class Action:
    library_id: int = 1
    action_id: int = 603
    kind: int = 7
    may_be_relative: object = False
    is_question: object = False
    has_target: object = True
    execution_type: int = 2
    function_name: str = ""
    code: str = ""
    argument_count: int = 1
    argument_kinds: list = field(default_factory=lambda: [1])
    applies_to: int = -1
    relative: object = False
    argument_texts: list = field(default_factory=lambda: ["x = 1;"])
    not_flag: object = False
    version: int = 440


def action_record(act):
    return (integer(act.version) + integer(act.library_id) + integer(act.action_id)
            + integer(act.kind) + boolean(act.may_be_relative) + boolean(act.is_question)
            + boolean(act.has_target) + integer(act.execution_type)
            + string(act.function_name) + string(act.code) + integer(act.argument_count)
            + integer(len(act.argument_kinds)) + b"".join(integer(k) for k in act.argument_kinds)
            + integer(act.applies_to) + boolean(act.relative)
            + integer(len(act.argument_texts)) + b"".join(string(t) for t in act.argument_texts)
            + boolean(act.not_flag))


@dataclass
class Event:
    actions: list = field(default_factory=list)
    version: int = 400


def event_record(evt):
    return integer(evt.version) + integer(len(evt.actions)) + b"".join(action_record(a) for a in evt.actions)


@dataclass
class TimeLine:
    moments: list = field(default_factory=list)  # (step, Event)
    version: int = 500


def timeline_record(tml):
    out = integer(tml.version) + integer(len(tml.moments))
    return out + b"".join(integer(step) + event_record(evt) for step, evt in tml.moments)


@dataclass
class Object:
    sprite: int = -1
    solid: object = False
    visible: object = True
    depth: int = 0
    persistent: object = False
    parent: int = -1
    mask: int = -1
    events: dict = field(default_factory=dict)  # event type -> [(number, Event)]
    highest_type: int = 11
    version: int = 430


def object_record(obj):
    out = integer(obj.version) + integer(obj.sprite) + boolean(obj.solid) + boolean(obj.visible)
    out += integer(obj.depth) + boolean(obj.persistent) + integer(obj.parent) + integer(obj.mask)
    out += integer(obj.highest_type)
    for t in range(obj.highest_type + 1):
        for number, evt in obj.events.get(t, []):
            out += integer(number) + event_record(evt)
        out += integer(-1)
    return out


# ---------------------------------------------------------------- rooms


@dataclass
class Layer:
    visible: object = False
    foreground: object = False
    background: int = -1
    x: int = 0
    y: int = 0
    htiled: object = True
    vtiled: object = True
    hspeed: int = 0
    vspeed: int = 0
    stretch: object = False


def layer_record(lay):
    return (boolean(lay.visible) + boolean(lay.foreground) + integer(lay.background)
            + integer(lay.x) + integer(lay.y) + boolean(lay.htiled) + boolean(lay.vtiled)
            + integer(lay.hspeed) + integer(lay.vspeed) + boolean(lay.stretch))


@dataclass
class View:
    visible: object = False
    view_x: int = 0
    view_y: int = 0
    view_width: int = 640
    view_height: int = 480
    port_x: int = 0
    port_y: int = 0
    port_width: int = 640
    port_height: int = 480
    hborder: int = 32
    vborder: int = 32
    hspeed: int = -1
    vspeed: int = -1
    follow: int = -1


def view_record(v):
    return boolean(v.visible) + b"".join(integer(n) for n in (
        v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y, v.port_width,
        v.port_height, v.hborder, v.vborder, v.hspeed, v.vspeed, v.follow))


@dataclass
class Instance:
    x: int
    y: int
    object_index: int
    id: int
    code: str = ""


def instance_record(ins):
    return integer(ins.x) + integer(ins.y) + integer(ins.object_index) + integer(ins.id) + string(ins.code)


@dataclass
class Tile:
    x: int
    y: int
    background: int
    left: int
    top: int
    width: int
    height: int
    depth: int
    id: int


def tile_record(til):
    return b"".join(integer(n) for n in (til.x, til.y, til.background, til.left, til.top,
                                           til.width, til.height, til.depth, til.id))


@dataclass
class Room:
    caption: str = ""
    width: int = 640
    height: int = 480
    speed: int = 30
    persistent: object = False
    colour: int = 12632256
    show_colour: object = True
    code: str = ""
    layers: list = field(default_factory=lambda: [Layer() for _ in range(8)])
    views_enabled: object = False
    views: list = field(default_factory=lambda: [View() for _ in range(8)])
    instances: list = field(default_factory=list)
    tiles: list = field(default_factory=list)
    version: int = 541


def room_record(rm):
    out = integer(rm.version) + string(rm.caption) + integer(rm.width) + integer(rm.height)
    out += integer(rm.speed) + boolean(rm.persistent) + integer(rm.colour)
    out += boolean(rm.show_colour) + string(rm.code)
    out += integer(len(rm.layers)) + b"".join(layer_record(l) for l in rm.layers)
    out += boolean(rm.views_enabled)
    out += integer(len(rm.views)) + b"".join(view_record(v) for v in rm.views)
    out += integer(len(rm.instances)) + b"".join(instance_record(i) for i in rm.instances)
    return out + integer(len(rm.tiles)) + b"".join(tile_record(t) for t in rm.tiles)


# ---------------------------------------------------------------- triggers and constants


@dataclass
class Trigger:
    name: str = "trigger"
    condition: str = "return false;"
    moment: int = 0
    constant_name: str = ""
    version: int = 800


def trigger_record(trg):
    return (integer(trg.version) + string(trg.name) + string(trg.condition)
            + integer(trg.moment) + string(trg.constant_name))


def constants_chunk(constants, version=800):
    return integer(version) + integer(len(constants)) + b"".join(
        string(name) + string(value) for name, value in constants)


# ---------------------------------------------------------------- slots and the common framing


@dataclass
class Slot:
    """One slot's inflated content: exists flag, name and record when it exists, then
    `extra` bytes that the reader must ignore."""
    name: object = None
    record: object = None
    exists: object = True
    extra: bytes = b""


def as_slot(entry):
    if entry is None:
        return Slot(exists=False)
    if isinstance(entry, Slot):
        return entry
    if isinstance(entry, tuple):
        name, record = entry
        return Slot(name, record)
    return Slot(None, entry)  # chunks whose records carry their own names


def slot_content(entry, record_writer, named=True):
    slot = as_slot(entry)
    out = boolean(slot.exists)
    if stored_truth(slot.exists):
        if named:
            out += string(slot.name)
        out += record_writer(slot.record)
    return out + slot.extra


class StoredBlock(bytes):
    """A slot stored as these exact block bytes (for example data that does not inflate)."""


def slot_block(entry, record_writer, named):
    if isinstance(entry, StoredBlock):
        return raw_block(entry)
    return compressed_block(slot_content(entry, record_writer, named))


def slot_chunk(version, entries, record_writer, named=True):
    return integer(version) + integer(len(entries)) + b"".join(
        slot_block(e, record_writer, named) for e in entries)


# ---------------------------------------------------------------- extension packages


@dataclass
class ExtensionFunction:
    name: str = "ext_fn"
    external_name: str = ""
    convention: int = 11
    id: int = 0
    argument_count: int = 2
    argument_types: list = field(default_factory=lambda: [2] * 17)
    result_type: int = 2
    version: int = 700


def extension_function_record(fn):
    return (integer(fn.version) + string(fn.name) + string(fn.external_name)
            + integer(fn.convention) + integer(fn.id) + integer(fn.argument_count)
            + b"".join(integer(t) for t in fn.argument_types) + integer(fn.result_type))


@dataclass
class ExtensionConstant:
    name: str = "EXT_CONST"
    value: str = "1"
    version: int = 700


def extension_constant_record(cst):
    return integer(cst.version) + string(cst.name) + string(cst.value)


@dataclass
class ExtensionFile:
    file_name: str = "actions.lib"
    kind: int = 3
    init_function: str = ""
    final_function: str = ""
    functions: list = field(default_factory=list)
    constants: list = field(default_factory=list)
    version: int = 700


def extension_file_record(ef):
    return (integer(ef.version) + string(ef.file_name) + integer(ef.kind)
            + string(ef.init_function) + string(ef.final_function)
            + integer(len(ef.functions)) + b"".join(extension_function_record(f) for f in ef.functions)
            + integer(len(ef.constants)) + b"".join(extension_constant_record(c) for c in ef.constants))


@dataclass
class ExtensionPackage:
    name: str = "pkg"
    folder: str = "pkg"
    files: list = field(default_factory=list)
    seed: int = 0
    # Bytes after the seed. Files of kind 3 store no data, so a package whose files
    # are all of kind 3 needs nothing here; anything else would need the substitution,
    # whose constants each runner chooses for itself.
    after_seed: bytes = b""
    version: int = 700


def extension_package_record(pkg):
    return (integer(pkg.version) + string(pkg.name) + string(pkg.folder)
            + integer(len(pkg.files)) + b"".join(extension_file_record(f) for f in pkg.files)
            + raw_block(integer(pkg.seed) + pkg.after_seed))


def extensions_chunk(packages, version=700):
    return integer(version) + integer(len(packages)) + b"".join(
        extension_package_record(p) for p in packages)


# ---------------------------------------------------------------- included files, game information, library code, room order


@dataclass
class IncludedFile:
    file_name: str = "data.txt"
    source_path: str = "C:\\data.txt"
    stored: object = False
    size: int = 0
    data: Optional[bytes] = None  # None: data present false
    export_mode: int = 2
    export_folder: str = ""
    overwrite: object = False
    free_after_export: object = True
    remove_at_end: object = True
    version: int = 800


def included_file_record(inc):
    out = integer(inc.version) + string(inc.file_name) + string(inc.source_path)
    out += boolean(inc.stored) + integer(inc.size) + boolean(inc.data is not None)
    if stored_truth(inc.stored) and inc.data is not None:
        out += raw_block(inc.data)
    return (out + integer(inc.export_mode) + string(inc.export_folder) + boolean(inc.overwrite)
            + boolean(inc.free_after_export) + boolean(inc.remove_at_end))


def included_files_chunk(files, version=800):
    return integer(version) + integer(len(files)) + b"".join(
        compressed_block(included_file_record(f)) for f in files)


@dataclass
class GameInfo:
    colour: int = 14811135
    in_game_window: object = False
    caption: str = "Game Information"
    left: int = -1
    top: int = -1
    width: int = 600
    height: int = 400
    show_border: object = True
    sizeable: object = True
    stay_on_top: object = False
    freeze: object = True
    text: bytes = b"{\\rtf1\\ansi Help text.}"


def game_info_chunk(info, version=800):
    content = (integer(info.colour) + boolean(info.in_game_window) + string(info.caption)
               + integer(info.left) + integer(info.top) + integer(info.width) + integer(info.height)
               + boolean(info.show_border) + boolean(info.sizeable) + boolean(info.stay_on_top)
               + boolean(info.freeze) + raw_block(info.text))
    return integer(version) + compressed_block(content)


def library_code_chunk(codes, version=500):
    return integer(version) + integer(len(codes)) + b"".join(string(c) for c in codes)


def room_order_chunk(order, version=700):
    return integer(version) + integer(len(order)) + b"".join(integer(r) for r in order)


# ---------------------------------------------------------------- the whole game


CHUNK_VERSIONS = {
    "extensions": 700, "triggers": 800, "constants": 800, "sounds": 800, "sprites": 800,
    "backgrounds": 800, "paths": 800, "scripts": 800, "fonts": 800, "timelines": 800,
    "objects": 800, "rooms": 800, "included": 800, "info": 800, "library": 500, "order": 700,
}


@dataclass
class Game:
    version: int = HEADER_VERSION
    debug: object = False
    settings: dict = field(default_factory=default_settings)
    settings_version: int = 800
    library_name: str = "D3DX8.dll"
    library: bytes = b"MZ" + bytes(range(256)) * 4
    body_padding: list = field(default_factory=lambda: [7, -1, 1234321])
    reserved: object = False
    game_id: int = 4711
    multiplayer_id: bytes = bytes(range(0xA0, 0xB0))
    extensions: list = field(default_factory=list)
    triggers: list = field(default_factory=list)
    constants: list = field(default_factory=list)
    sounds: list = field(default_factory=list)
    sprites: list = field(default_factory=list)
    backgrounds: list = field(default_factory=list)
    paths: list = field(default_factory=list)
    scripts: list = field(default_factory=list)
    fonts: list = field(default_factory=list)
    timelines: list = field(default_factory=list)
    objects: list = field(default_factory=list)
    rooms: list = field(default_factory=list)
    last_instance_id: int = 100000
    last_tile_id: int = 10000000
    included: list = field(default_factory=list)
    info: GameInfo = field(default_factory=GameInfo)
    library_code: list = field(default_factory=list)
    room_order: list = field(default_factory=lambda: [0])
    chunk_versions: dict = field(default_factory=dict)
    # scrambling choices of the writer
    table_seed: int = 1
    first_padding: list = field(default_factory=lambda: [11, 22, 33])
    second_padding: list = field(default_factory=lambda: [44])

    def chunk_version(self, name):
        return self.chunk_versions.get(name, CHUNK_VERSIONS[name])


def chunks(g):
    v = g.chunk_version
    return [
        extensions_chunk(g.extensions, v("extensions")),
        slot_chunk(v("triggers"), g.triggers, trigger_record, named=False),
        constants_chunk(g.constants, v("constants")),
        slot_chunk(v("sounds"), g.sounds, sound_record),
        slot_chunk(v("sprites"), g.sprites, sprite_record),
        slot_chunk(v("backgrounds"), g.backgrounds, background_record),
        slot_chunk(v("paths"), g.paths, path_record),
        slot_chunk(v("scripts"), g.scripts, script_record),
        slot_chunk(v("fonts"), g.fonts, font_record),
        slot_chunk(v("timelines"), g.timelines, timeline_record),
        slot_chunk(v("objects"), g.objects, object_record),
        slot_chunk(v("rooms"), g.rooms, room_record)
        + integer(g.last_instance_id) + integer(g.last_tile_id),
        included_files_chunk(g.included, v("included")),
        game_info_chunk(g.info, v("info")),
        library_code_chunk(g.library_code, v("library")),
        room_order_chunk(g.room_order, v("order")),
    ]


def resource_body(g):
    assert len(g.multiplayer_id) == 16
    out = integer(len(g.body_padding)) + b"".join(integer(p) for p in g.body_padding)
    out += boolean(g.reserved) + integer(g.game_id) + bytes(g.multiplayer_id)
    return out + b"".join(chunks(g))


def game_data(g, body=None):
    """The appended game data; `body` replaces the resource body (before scrambling)."""
    return (integer(SIGNATURE) + integer(g.version) + boolean(g.debug)
            + settings_block(g.settings, g.settings_version)
            + string(g.library_name) + compressed_block(g.library)
            + scrambled_block(resource_body(g) if body is None else body,
                              permutation(g.table_seed), g.first_padding, g.second_padding))


def executable_prefix(k, decoys=True):
    """Bytes standing for the runner's own image, up to probe k. The earlier probe
    offsets hold values close to the signature, and the signature itself sits at an
    offset between two probes, so only a probe-by-probe search finds the real one."""
    prefix = bytearray(b"MZ" + bytes(probe_offset(k) - 2))
    if decoys:
        near = [SIGNATURE - 1, SIGNATURE + 1, SIGNATURE << 8, 0, -SIGNATURE]
        for j in range(k):
            o = probe_offset(j)
            prefix[o:o + 4] = integer(near[j % len(near)])
        for o in [64, FIRST_PROBE - 4] + [probe_offset(j) + 4999 for j in range(k)]:
            prefix[o:o + 4] = integer(SIGNATURE)
    return bytes(prefix)


def executable(g, k=0, data=None, decoys=True):
    return executable_prefix(k, decoys) + (game_data(g) if data is None else data)
