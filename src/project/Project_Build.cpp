/*
 * Turns a project folder (a manifest plus the images, code and data files it names) into a
 * CGameData. BuildProject resets the output, runs one Builder, and turns a ProjectError or other
 * std::exception into an error string, resetting the output again on failure. Builder::Build reads
 * the manifest in two phases. First it records the names and empty slots of every referenceable
 * list in NameIndex tables, so any entry may refer to one listed later. Then it reads each section
 * in a fixed order into the game. File names are resolved below the project folder, and each piece
 * of code read can be recorded with its position in an optional list of code sites.
 */
#include "project/Project_Build.h"

#include "data/Font_Sheet.h"
#include "platform/Image_PNG.h"
#include "project/Project_Manifest.h"
#include "script/Constant_Main.h"
#include "world/Event_Action.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace quarrow {

namespace {

using namespace project;
namespace fs = std::filesystem;

// Wraps a name in single quotes for error messages.
std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// ---- Words the manifest accepts for numbered choices --------------------------------------

const NameTable kColorDepths = {{"unchanged", 0}, {"16bit", 1}, {"32bit", 2}};
const NameTable kResolutions = {{"unchanged", 0}, {"320x240", 1},   {"640x480", 2},  {"800x600", 3},
                                {"1024x768", 4},  {"1280x1024", 5}, {"1600x1200", 6}};
const NameTable kFrequencies = {{"unchanged", 0}, {"60hz", 1},  {"70hz", 2},
                                {"85hz", 3},      {"100hz", 4}, {"120hz", 5}};
const NameTable kPriorities = {{"normal", 0}, {"high", 1}, {"highest", 2}};
const NameTable kSoundKinds = {{"normal", 0}, {"music", 1}, {"3d", 2}, {"multimedia", 3}};
// Effect words are bit values; ReadSounds ORs a list of them together, so [echo, reverb] gives 18.
const NameTable kSoundEffects = {{"chorus", 1},    {"echo", 2},    {"flanger", 4},
                                 {"gargle", 8},    {"reverb", 16}, {"compressor", 32},
                                 {"equalizer", 64}};
const NameTable kPathKinds = {{"straight", 0}, {"smooth", 1}};
const NameTable kMaskShapes = {{"precise", 0}, {"rectangle", 1}, {"disk", 2}, {"diamond", 3}};
const NameTable kBoxKinds = {{"automatic", 0}, {"full", 1}, {"manual", 2}};
const NameTable kActionKinds = {{"normal", 0}, {"begin", 1},  {"end", 2},      {"else", 3},
                                {"exit", 4},   {"repeat", 5}, {"variable", 6}, {"code", 7}};
const NameTable kExecutionTypes = {{"none", 0}, {"function", 1}, {"code", 2}};
// The numbers are not contiguous: literal is 15.
const NameTable kArgumentKinds = {
    {"expression", 0}, {"string", 1}, {"string_or_expression", 2}, {"literal", 15}};
const NameTable kTriggerMoments = {{"normal", 0}, {"begin", 1}, {"end", 2}};
const NameTable kExtensionFileKinds = {{"library", 1}, {"script", 2}, {"actions", 3}, {"other", 4}};
// ReadExtensions uses 11, stdcall, when no convention is given.
const NameTable kCallingConventions = {{"stdcall", 11}, {"cdecl", 12}};
// Real, 2, is the default for argument and result types in ReadExtensions.
const NameTable kValueTypes = {{"string", 1}, {"real", 2}};
const NameTable kExportModes = {{"none", 0}, {"temp", 1}, {"game", 2}, {"folder", 3}};
// Each word's number is the event type that ReadObjects checks against CObject::kEventTypes and
// EventNumber switches on.
const NameTable kEventTypes = {{"create", 0},   {"destroy", 1},     {"alarm", 2},
                               {"step", 3},     {"collision", 4},   {"keyboard", 5},
                               {"mouse", 6},    {"other", 7},       {"draw", 8},
                               {"keypress", 9}, {"keyrelease", 10}, {"trigger", 11}};
const NameTable kStepNumbers = {{"normal", 0}, {"begin", 1}, {"end", 2}};

// The built-in constants that number keys or events, as names the manifest accepts.
NameTable ConstantNames(EConstantGroup group) {
    // Takes every built-in constant in the group, in BuiltInConstants order, with its value
    // converted to int32_t.
    NameTable t;
    for (const RBuiltInConstant& c : BuiltInConstants())
        if (c.group == group) t.emplace_back(c.name, int32_t(c.value));
    return t;
}

NameTable KeyNames() {
    // Adds the single letters A..Z to the key constants, each mapped to its character code, so Q
    // maps to 81.
    NameTable t = ConstantNames(EConstantGroup::Keys);
    // Letters only: a digit reads as a key code.
    static const std::vector<std::string> letters = [] {
        std::vector<std::string> names;
        for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
        return names;
    }();
    for (int i = 0; i < 26; ++i) t.emplace_back(letters[size_t(i)], 'A' + i);
    return t;
}

// ---- The names of one resource kind, known before anything refers to them -----------------

struct NameIndex {
    explicit NameIndex(std::string k) : kind(std::move(k)) {}
    std::string kind; // "sprite", "object", ...
    // Name to slot number. CollectNames fills it and rejects a name that is already present.
    std::map<std::string, int32_t> index;
    std::vector<bool> present; // by index: false for an empty slot (~)
};

// Holds the state of one build. The NameIndex tables, id sets and function counter filled during
// Build stay in the object, and each Read method consults them.
class Builder {
  public:
    // sites may be null, in which case AddSite records nothing.
    Builder(std::string folder, std::vector<RCodeSite>* sites)
        : folder_(std::move(folder)), sites_(sites) {}

    void Build(CGameData& game);

  private:
    // Files.
    std::string DisplayPath(const std::string& rel) const { return folder_ + "/" + rel; }
    fs::path Resolve(const Node& at, const std::string& rel) const;
    std::vector<uint8_t> ReadBytes(const Node& at, const std::string& rel) const;
    std::string ReadCode(const Node& at, const std::string& rel) const;
    TBitmap32 ReadImage(const Node& at, const std::string& rel) const;
    // Code given inline under `key` or in the file named under `key` + "_file", listed as a
    // site of `kind` when not empty.
    std::string Code(const MapNode& m, const std::string& key,
                     std::optional<RCodeSite::Kind> kind = RCodeSite::kProgram) const;
    // Where that code starts: the manifest's line, or line 1 of the file.
    RCodeSite CodeOrigin(const MapNode& m, const std::string& key) const;
    void AddSite(RCodeSite site) const;
    void AddSite(RCodeSite::Kind kind, const std::string& text, const Node& at,
                 const std::string& name = {}) const;
    bool HasCode(const MapNode& m, const std::string& key) const;

    // References.
    void CollectNames(const Node& list, const std::string& listKey, NameIndex& names);
    int32_t Ref(const Node& n, const NameIndex& names, std::string_view what) const;
    int32_t RefOr(const MapNode& m, std::string_view key, const NameIndex& names,
                  int32_t fallback) const;

    // Parts of the manifest.
    void ReadGame(const MapNode& m, CGameData& game);
    void ReadSettings(const Node& n, CSettings& s);
    std::optional<TBitmap32> OptionalImage(const MapNode& m, std::string_view key) const;
    void ReadExtensions(const Node& n, CGameData& game);
    void ReadTriggers(const Node& n, CGameData& game);
    void ReadConstants(const Node& n, CGameData& game);
    void ReadSounds(const Node& n, CGameData& game);
    void ReadSprites(const Node& n, CGameData& game);
    void ReadBackgrounds(const Node& n, CGameData& game);
    void ReadPaths(const Node& n, CGameData& game);
    void ReadScripts(const Node& n, CGameData& game);
    void ReadFonts(const Node& n, CGameData& game);
    void ReadTimeLines(const Node& n, CGameData& game);
    void ReadObjects(const Node& n, CGameData& game);
    void ReadRooms(const Node& n, CGameData& game);
    void ReadIncludedFiles(const Node& n, CGameData& game);
    void ReadGameInformation(const Node& n, CGameData& game);
    void ReadLibraryCode(const Node& n, CGameData& game);
    void ReadRoomOrder(const std::optional<Node>& n, CGameData& game);

    CEvent ReadActions(const Node& list);
    CAction ReadAction(const Node& n);
    void AddActionSites(const CAction& a, const MapNode& m, const std::vector<Node>& items) const;
    int32_t EventNumber(const MapNode& m, int32_t type) const;

    // Each slot of a resource list: a hole (~) or a mapping with a name.
    template <class T, class F>
    void ReadList(const Node& n, std::string_view key, CResourceList<T>& list, F&& readOne);

    // Project folder without a trailing slash. DisplayPath prefixes it to relative names for
    // messages and code sites.
    std::string folder_;
    std::vector<RCodeSite>* sites_;
    // Holds the manifest text. A deque does not move its elements when more are pushed at the
    // back.
    std::deque<SourceFile> sources_;
    // One table per resource kind that can be referred to by name, all filled by CollectNames
    // before any section is read.
    NameIndex sprites_{"sprite"}, backgrounds_{"background"}, sounds_{"sound"}, paths_{"path"},
        scripts_{"script"}, fonts_{"font"}, timelines_{"time line"}, objects_{"object"},
        rooms_{"room"}, triggers_{"trigger"};
    // Instance and tile ids: the explicit ones must not repeat; the others are handed out
    // after the highest one in use.
    std::set<int32_t> instanceIds_, tileIds_;
    // Counts every extension function read so far. A function without an id gets the count at that
    // moment, so the third function overall defaults to 2.
    int32_t extensionFunctions_ = 0;
};

// ---- Files --------------------------------------------------------------------------------

fs::path Builder::Resolve(const Node& at, const std::string& rel) const {
    // Rejects an empty name, an absolute one, one with a root name such as a drive, and one whose
    // normalised form starts with "..". Otherwise it returns folder_ joined with the normalised
    // name. For example, "img/../a.png" becomes "a.png", while "../a.png" fails.
    fs::path p(rel);
    fs::path normal = p.lexically_normal();
    if (rel.empty()) at.Fail("a file name is empty");
    if (p.is_absolute() || p.has_root_name() || (!normal.empty() && *normal.begin() == ".."))
        at.Fail("file " + Quoted(rel) + " is outside the project folder");
    return fs::path(folder_) / normal;
}

std::vector<uint8_t> Builder::ReadBytes(const Node& at, const std::string& rel) const {
    // Fails unless the resolved path is a regular file, with a status error counting as not found.
    // It then reads the whole file; only a stream in the bad state is reported as a read failure.
    fs::path path = Resolve(at, rel);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) at.Fail("file " + Quoted(rel) + " not found");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) at.Fail("cannot read file " + Quoted(rel));
    return bytes;
}

std::string Builder::ReadCode(const Node& at, const std::string& rel) const {
    std::vector<uint8_t> bytes = ReadBytes(at, rel);
    return ConvertText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       DisplayPath(rel), 1, true);
}

TBitmap32 Builder::ReadImage(const Node& at, const std::string& rel) const {
    std::vector<uint8_t> bytes = ReadBytes(at, rel);
    platform::RPngImage png;
    std::string error;
    if (!platform::DecodePNG(bytes.data(), bytes.size(), png, error))
        Fail(DisplayPath(rel), 0, error);
    TBitmap32 image;
    image.width = png.width;
    image.height = png.height;
    image.pixels = std::move(png.pixels);
    return image;
}

bool Builder::HasCode(const MapNode& m, const std::string& key) const {
    // True when either the inline key or its "_file" form is present, such as code or code_file.
    return m.Has(key) || m.Has(key + "_file");
}

std::string Builder::Code(const MapNode& m, const std::string& key,
                          std::optional<RCodeSite::Kind> kind) const {
    // Giving both forms fails. The result is the inline text or the converted file contents, and
    // empty when neither is given. With a kind, the text is also recorded at CodeOrigin, where
    // AddSite drops it if it is empty. Callers that pass nullopt, such as ReadAction, record the
    // sites themselves.
    auto inlineCode = m.Get(key);
    auto file = m.Get(key + "_file");
    if (inlineCode && file)
        file->Fail("give either " + Quoted(key) + " or " + Quoted(key + "_file") + ", not both");
    std::string text;
    if (inlineCode) text = inlineCode->Text(key, true);
    if (file) text = ReadCode(*file, file->Utf8(key + "_file"));
    if (kind) {
        RCodeSite site = CodeOrigin(m, key);
        site.kind = *kind;
        site.text = text;
        AddSite(std::move(site));
    }
    return text;
}

RCodeSite Builder::CodeOrigin(const MapNode& m, const std::string& key) const {
    // For inline code the position is the text's own line in the manifest. For a file only its
    // display path is set and the line is left as RCodeSite starts it. With neither, the mapping
    // itself gives the position.
    RCodeSite site;
    if (auto inlineCode = m.Get(key)) {
        site.file = inlineCode->File();
        site.line = inlineCode->TextLine();
    } else if (auto file = m.Get(key + "_file")) {
        site.file = DisplayPath(file->Utf8(key + "_file"));
    } else {
        site.file = m.Self().File();
        site.line = m.Self().Line();
    }
    return site;
}

void Builder::AddSite(RCodeSite site) const {
    // Empty code is not recorded, except constants, which are kept even when their value is empty.
    if (sites_ && (!site.text.empty() || site.kind == RCodeSite::kConstant))
        sites_->push_back(std::move(site));
}

void Builder::AddSite(RCodeSite::Kind kind, const std::string& text, const Node& at,
                      const std::string& name) const {
    // The position is the node's file and text line.
    AddSite(RCodeSite{kind, text, name, at.File(), at.TextLine()});
}

// ---- References ---------------------------------------------------------------------------

void Builder::CollectNames(const Node& list, const std::string& listKey, NameIndex& names) {
    // Every item takes a slot, so slot numbers match list positions: present grows by one per
    // item, and a ~ stays false. Only the name key is looked at here; the rest of the item is read
    // later by the section reader. A name already present fails at its second occurrence.
    std::vector<Node> items = list.Items(listKey);
    for (size_t i = 0; i < items.size(); ++i) {
        const Node& item = items[i];
        names.present.resize(i + 1, false);
        if (item.IsNull()) continue;
        if (!item.IsMap()) item.Fail(names.kind + " must be a mapping, or ~ for an empty slot");
        names.present[i] = true;
        std::optional<Node> nameNode;
        // If several keys are named name, the last one is used.
        for (auto it = item.Raw().begin(); it != item.Raw().end(); ++it)
            if (it->first.IsScalar() && it->first.Scalar() == "name")
                nameNode = item.Child(it->second);
        if (!nameNode) item.Fail("missing key 'name'");
        std::string name = nameNode->Text("name");
        if (!names.index.emplace(name, int32_t(i)).second)
            nameNode->Fail("duplicate " + names.kind + " name " + Quoted(nameNode->Utf8("name")));
    }
}

int32_t Builder::Ref(const Node& n, const NameIndex& names, std::string_view what) const {
    // A reference is ~ (giving -1), a number or a name. Text starting with a digit or "-" is read
    // as a number: a negative one passes through, and a non-negative one must be an existing,
    // non-empty slot. Anything else is looked up by name. For example, with sprites [~, hero], "1"
    // and "hero" both give 1, "0" fails as an empty slot, and "-1" gives -1.
    if (n.IsNull()) return -1;
    if (!n.IsScalar()) n.Fail(Quoted(what) + " must name a " + names.kind);
    std::string text = n.Utf8(what);
    if (!text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) {
        // Negative numbers are the special targets (self, other, none); the others must exist.
        const int32_t i = n.Int(what);
        if (i >= 0 && (size_t(i) >= names.present.size() || !names.present[size_t(i)]))
            n.Fail("there is no " + names.kind + " number " + std::to_string(i));
        return i;
    }
    auto it = names.index.find(n.Text(what));
    if (it == names.index.end()) n.Fail("unknown " + names.kind + " " + Quoted(text));
    return it->second;
}

int32_t Builder::RefOr(const MapNode& m, std::string_view key, const NameIndex& names,
                       int32_t fallback) const {
    // An absent key gives fallback. A present key, even ~, goes through Ref, so ~ gives -1.
    auto v = m.Get(key);
    return v ? Ref(*v, names, key) : fallback;
}

// Each ~ appends an empty slot with an empty name, so resource indexes line up with the NameIndex
// slots collected earlier. Any other item gets a fresh resource filled by readOne, which returns
// the name to store.
template <class T, class F>
void Builder::ReadList(const Node& n, std::string_view key, CResourceList<T>& list, F&& readOne) {
    for (const Node& item : n.Items(key)) {
        if (item.IsNull()) {
            list.Append(nullptr, "");
            continue;
        }
        auto resource = std::make_unique<T>();
        std::string name = readOne(item, *resource);
        list.Append(std::move(resource), std::move(name));
    }
}

// ---- The game and its settings ------------------------------------------------------------

void Builder::ReadGame(const MapNode& m, CGameData& game) {
    // id defaults to 0 and debug to false.
    game.gameId = m.Int("id", 0);
    game.debug = m.Bool("debug", false);
    // multiplayer_id is exactly 32 hex digits, two per byte, with the high digit first, so "0a"
    // gives byte 10. Either case of a to f is accepted. Any other length, or any character that is
    // not a hex digit, fails.
    if (auto id = m.Get("multiplayer_id")) {
        std::string hex = id->Utf8("multiplayer_id");
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        bool ok = hex.size() == 32;
        for (size_t i = 0; ok && i < 16; ++i) {
            int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) game.multiplayerId[i] = uint8_t(hi * 16 + lo);
        }
        if (!ok) id->Fail("'multiplayer_id' must be 32 hexadecimal digits");
    }
    // D3DX8.dll is the default library name; Build uses the same name when the game section is
    // absent.
    game.libraryName = m.Text("library_name", "D3DX8.dll");
    if (auto file = m.Get("library_file"))
        game.library = ReadBytes(*file, file->Utf8("library_file"));
}

std::optional<TBitmap32> Builder::OptionalImage(const MapNode& m, std::string_view key) const {
    // An absent key or ~ gives no image; otherwise the named PNG is decoded.
    auto v = m.Get(key);
    if (!v || v->IsNull()) return std::nullopt;
    return ReadImage(*v, v->Utf8(key));
}

void Builder::ReadSettings(const Node& n, CSettings& s) {
    // Each setting keeps the value already in s when its key is absent, so the defaults are those
    // s started with.
    MapNode m(n, "settings",
              {"full_screen",
               "interpolate",
               "no_border",
               "show_cursor",
               "scaling",
               "sizeable",
               "stay_on_top",
               "window_color",
               "change_resolution",
               "color_depth",
               "resolution",
               "frequency",
               "no_buttons",
               "vsync",
               "disable_screen_saver",
               "key_f4_full_screen",
               "key_f1_info",
               "key_esc_ends",
               "key_f5_f6_save_load",
               "key_f9_screenshot",
               "close_as_esc",
               "priority",
               "freeze_on_lost_focus",
               "show_progress_bar",
               "progress_back_image",
               "progress_front_image",
               "loading_image",
               "loading_image_transparent",
               "loading_image_alpha",
               "scale_progress_bar",
               "display_errors",
               "write_errors",
               "abort_on_error",
               "uninitialized_as_zero"});
    s.FullScreen = m.Bool("full_screen", s.FullScreen);
    s.Interpolate = m.Bool("interpolate", s.Interpolate);
    s.NoBorder = m.Bool("no_border", s.NoBorder);
    s.ShowCursor = m.Bool("show_cursor", s.ShowCursor);
    s.Scaling = m.Int("scaling", s.Scaling);
    s.Sizeable = m.Bool("sizeable", s.Sizeable);
    s.StayOnTop = m.Bool("stay_on_top", s.StayOnTop);
    s.WindowColor = m.Colour("window_color", s.WindowColor);
    s.ChangeResolution = m.Bool("change_resolution", s.ChangeResolution);
    s.ColorDepth = m.Enum("color_depth", kColorDepths, s.ColorDepth);
    s.Resolution = m.Enum("resolution", kResolutions, s.Resolution);
    s.Frequency = m.Enum("frequency", kFrequencies, s.Frequency);
    s.NoButtons = m.Bool("no_buttons", s.NoButtons);
    s.VSync = m.Bool("vsync", s.VSync);
    s.DisableScreenSaver = m.Bool("disable_screen_saver", s.DisableScreenSaver);
    s.KeyF4FullScreen = m.Bool("key_f4_full_screen", s.KeyF4FullScreen);
    s.KeyF1Info = m.Bool("key_f1_info", s.KeyF1Info);
    s.KeyEscEnds = m.Bool("key_esc_ends", s.KeyEscEnds);
    s.KeyF5F6SaveLoad = m.Bool("key_f5_f6_save_load", s.KeyF5F6SaveLoad);
    s.KeyF9Screenshot = m.Bool("key_f9_screenshot", s.KeyF9Screenshot);
    s.CloseAsEsc = m.Bool("close_as_esc", s.CloseAsEsc);
    s.Priority = m.Enum("priority", kPriorities, s.Priority);
    s.FreezeOnLostFocus = m.Bool("freeze_on_lost_focus", s.FreezeOnLostFocus);
    s.ShowProgressBar = m.Bool("show_progress_bar", s.ShowProgressBar);
    s.ProgressBackImage = OptionalImage(m, "progress_back_image");
    s.ProgressFrontImage = OptionalImage(m, "progress_front_image");
    // Checked after both images are read. The failure is reported at the back image when it was
    // given, otherwise at the front one.
    if (!s.ShowProgressBar && (s.ProgressBackImage || s.ProgressFrontImage))
        m.Need(s.ProgressBackImage ? "progress_back_image" : "progress_front_image")
            .Fail("the progress bar images need 'show_progress_bar: true'");
    s.LoadingImage = OptionalImage(m, "loading_image");
    s.LoadingImageTransparent = m.Bool("loading_image_transparent", s.LoadingImageTransparent);
    s.LoadingImageAlpha = m.Int("loading_image_alpha", s.LoadingImageAlpha);
    s.ScaleProgressBar = m.Bool("scale_progress_bar", s.ScaleProgressBar);
    s.DisplayErrors = m.Bool("display_errors", s.DisplayErrors);
    s.WriteErrors = m.Bool("write_errors", s.WriteErrors);
    s.AbortOnError = m.Bool("abort_on_error", s.AbortOnError);
    s.UninitializedAsZero = m.Bool("uninitialized_as_zero", s.UninitializedAsZero);
}

// ---- Triggers and constants ---------------------------------------------------------------

void Builder::ReadTriggers(const Node& n, CGameData& game) {
    // Unlike resource lists, a ~ here is stored as a null pointer. Trigger positions therefore
    // still match the slots in triggers_ that event references use. The name is required, and the
    // condition is recorded as a program site.
    for (const Node& item : n.Items("triggers")) {
        if (item.IsNull()) {
            game.triggers.push_back(nullptr);
            continue;
        }
        MapNode m(item, "trigger", {"name", "condition", "condition_file", "moment", "constant"});
        auto t = std::make_unique<CTrigger>();
        t->name = m.Need("name").Text("name");
        t->condition = Code(m, "condition");
        t->moment = m.Enum("moment", kTriggerMoments, 0);
        t->constantName = m.Text("constant");
        game.triggers.push_back(std::move(t));
    }
}

void Builder::ReadConstants(const Node& n, CGameData& game) {
    // Constants have no empty slots. Both name and value are required, and the value is recorded
    // as a constant site even when it is empty.
    for (const Node& item : n.Items("constants")) {
        MapNode m(item, "constant", {"name", "value"});
        CConstant c{m.Need("name").Text("name"), m.Need("value").Text("value")};
        AddSite(RCodeSite::kConstant, c.value, m.Need("value"), c.name);
        game.constants.push_back(std::move(c));
    }
}

// ---- Extension packages -------------------------------------------------------------------

void Builder::ReadExtensions(const Node& n, CGameData& game) {
    // Packages, their files, functions and constants are read in list order. Every file kind
    // except actions must name a file. Script files go through ReadCode for text conversion; the
    // other kinds are stored as raw bytes. An action library must not name a file.
    for (const Node& item : n.Items("extensions")) {
        MapNode m(item, "extension package", {"name", "folder", "seed", "files"});
        CExtensionPackage package;
        package.name = m.Need("name").Text("name");
        package.folderName = m.Text("folder", package.name);
        package.seed = m.Int("seed", package.seed);
        if (auto files = m.Get("files")) {
            for (const Node& fn : files->Items("files")) {
                MapNode fm(fn, "extension file",
                           {"file", "name", "kind", "init", "final", "functions", "constants"});
                CExtensionFile file;
                file.kind = fm.Enum("kind", kExtensionFileKinds, kExtensionOther);
                // rel is empty when there is no file key. That only happens for an action library,
                // because the other kinds fail at Need.
                std::string rel = fm.Get("file") ? fm.Need("file").Utf8("file") : "";
                if (file.kind != kExtensionActions) {
                    Node source = fm.Need("file");
                    if (file.kind == kExtensionScript) {
                        std::string code = ReadCode(source, rel);
                        file.data.assign(code.begin(), code.end());
                    } else {
                        file.data = ReadBytes(source, rel);
                    }
                } else if (fm.Has("file")) {
                    fm.Need("file").Fail("an action library stores no file");
                }
                // Without a name key, the stored file name is the last component of file, so
                // "ext/tools.dll" gives "tools.dll". An action library without a name key gets an
                // empty one.
                std::string baseName = fs::path(rel).filename().string();
                file.fileName = fm.Has("name") ? fm.Text("name")
                                               : ConvertText(baseName, fn.File(), fn.Line(), false);
                file.initFunction = fm.Text("init");
                file.finalFunction = fm.Text("final");
                if (auto functions = fm.Get("functions")) {
                    for (const Node& x : functions->Items("functions")) {
                        MapNode xm(x, "extension function",
                                   {"name", "external_name", "convention", "id", "argument_count",
                                    "argument_types", "result_type"});
                        CExtensionFunction f;
                        f.name = xm.Need("name").Text("name");
                        f.externalName = xm.Text("external_name", f.name);
                        f.callType = xm.Enum("convention", kCallingConventions, 11);
                        // The counter advances for every function, with or without an explicit id.
                        // For example, if the first function has id 50, the second still defaults
                        // to 1.
                        f.id = xm.Int("id", extensionFunctions_);
                        ++extensionFunctions_;
                        f.argCount = xm.Int("argument_count", 0);
                        // Every argument type starts as real (2), and the listed types overwrite
                        // the first ones in order.
                        f.argTypes.fill(2);
                        if (auto types = xm.Get("argument_types")) {
                            std::vector<Node> list = types->Items("argument_types");
                            // The limit is the capacity of argTypes.
                            if (list.size() > f.argTypes.size())
                                types->Fail("at most 17 argument types");
                            for (size_t i = 0; i < list.size(); ++i)
                                f.argTypes[i] = list[i].Enum("argument_types", kValueTypes);
                        }
                        f.resultType = xm.Enum("result_type", kValueTypes, 2);
                        file.functions.push_back(std::move(f));
                    }
                }
                if (auto constants = fm.Get("constants")) {
                    for (const Node& c : constants->Items("constants")) {
                        MapNode cm(c, "extension constant", {"name", "value"});
                        CExtensionConstant k{cm.Need("name").Text("name"),
                                             cm.Need("value").Text("value")};
                        AddSite(RCodeSite::kConstant, k.value, cm.Need("value"), k.name);
                        file.constants.push_back(std::move(k));
                    }
                }
                package.files.push_back(std::move(file));
            }
        }
        game.extensions.push_back(std::move(package));
    }
}

// ---- Sprites and backgrounds --------------------------------------------------------------

void Builder::ReadSprites(const Node& n, CGameData& game) {
    // image is one strip cut into subimages equal frames from left to right. images lists one file
    // per frame, where ~ gives an empty bitmap. Giving both fails, as does subimages without
    // image.
    ReadList(n, "sprites", game.sprites, [&](const Node& item, CSprite& s) {
        MapNode m(item, "sprite",
                  {"name", "origin", "image", "subimages", "images", "separate_masks", "mask",
                   "mask_images"});
        if (auto origin = m.Get("origin")) {
            std::vector<Node> xy = origin->Items("origin");
            if (xy.size() != 2) origin->Fail("'origin' is [x, y]");
            s.xOrigin = xy[0].Int("origin");
            s.yOrigin = xy[1].Int("origin");
        }
        if (m.Has("image") && m.Has("images"))
            m.Need("images").Fail("give either 'image' or 'images', not both");
        if (m.Has("subimages") && !m.Has("image"))
            m.Need("subimages").Fail("'subimages' splits the strip given as 'image'");
        if (auto strip = m.Get("image")) {
            std::string rel = strip->Utf8("image");
            TBitmap32 whole = ReadImage(*strip, rel);
            int32_t count = m.Int("subimages", 1);
            if (count < 1) m.Need("subimages").Fail("'subimages' must be at least 1");
            // Example: a 96-pixel strip with subimages 3 gives three 32-pixel frames, while 5
            // fails because 96 % 5 is 1.
            if (whole.width % count != 0)
                strip->Fail(Quoted(rel) + " is " + std::to_string(whole.width) +
                            " pixels wide, which does not split into " + std::to_string(count) +
                            " subimages");
            int32_t w = whole.width / count;
            for (int32_t k = 0; k < count; ++k) {
                // Frame k copies columns k*w to k*w+w-1 of every row.
                TBitmap32 frame(w, whole.height);
                for (int32_t y = 0; y < whole.height; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        frame.SetPixel(x, y, whole.PixelAt(k * w + x, y));
                s.images.push_back(std::move(frame));
            }
        } else if (auto images = m.Get("images")) {
            for (const Node& file : images->Items("images"))
                s.images.push_back(file.IsNull() ? TBitmap32()
                                                 : ReadImage(file, file.Utf8("images")));
        }
        RMaskOptions options;
        options.separate = m.Bool("separate_masks", false);
        // Mask options start from RMaskOptions' own values. A box without bbox switches the box
        // kind to manual.
        if (auto mask = m.Get("mask")) {
            MapNode mm(*mask, "mask", {"shape", "tolerance", "bbox", "box"});
            options.shape = mm.Enum("shape", kMaskShapes, options.shape);
            options.tolerance = mm.Int("tolerance", options.tolerance);
            options.boxKind = mm.Enum("bbox", kBoxKinds, options.boxKind);
            if (auto box = mm.Get("box")) {
                std::vector<Node> v = box->Items("box");
                if (v.size() != 4) box->Fail("'box' is [left, top, right, bottom]");
                options.manualBox =
                    RBox{v[0].Int("box"), v[1].Int("box"), v[2].Int("box"), v[3].Int("box")};
                if (!mm.Has("bbox")) options.boxKind = kBoxManual;
            }
        }
        // All mask images are read before the checks. Separate masks need exactly one image per
        // subimage; shared masks need at least one.
        if (auto maskImages = m.Get("mask_images")) {
            std::vector<TBitmap32> sources;
            for (const Node& file : maskImages->Items("mask_images"))
                sources.push_back(ReadImage(file, file.Utf8("mask_images")));
            if (s.images.empty()) maskImages->Fail("a sprite without subimages has no masks");
            if (options.separate ? sources.size() != s.images.size() : sources.empty())
                maskImages->Fail(options.separate
                                     ? "separate masks need one mask image per subimage"
                                     : "'mask_images' is empty");
            // The masks come from these images instead of the subimages.
            std::swap(s.images, sources);
            s.MakeMasks(options);
            // The second swap puts the real subimages back before ComputeBoundingBox runs. The
            // branch without mask images calls only MakeMasks.
            std::swap(s.images, sources);
            s.ComputeBoundingBox();
        } else {
            s.MakeMasks(options);
        }
        return m.Need("name").Text("name");
    });
}

void Builder::ReadBackgrounds(const Node& n, CGameData& game) {
    ReadList(n, "backgrounds", game.backgrounds, [&](const Node& item, CBackground& b) {
        MapNode m(item, "background", {"name", "image"});
        // A background without image keeps the image its CBackground started with.
        if (auto image = m.Get("image")) b.image = ReadImage(*image, image->Utf8("image"));
        return m.Need("name").Text("name");
    });
}

// ---- Sounds, paths, scripts, fonts --------------------------------------------------------

void Builder::ReadSounds(const Node& n, CGameData& game) {
    ReadList(n, "sounds", game.sounds, [&](const Node& item, CSound& s) {
        MapNode m(item, "sound",
                  {"name", "kind", "file", "file_type", "file_name", "effects", "volume", "pan",
                   "preload"});
        s.kind = m.Enum("kind", kSoundKinds, 0);
        // The data comes from file, and the stored name and type default to its last component and
        // extension, so "snd/hit.wav" gives "hit.wav" and ".wav". file_type and file_name override
        // them, also when there is no file.
        if (auto file = m.Get("file")) {
            std::string rel = file->Utf8("file");
            s.data = ReadBytes(*file, rel);
            fs::path p(rel);
            s.fileName = ConvertText(p.filename().string(), file->File(), file->Line(), false);
            s.fileType = ConvertText(p.extension().string(), file->File(), file->Line(), false);
        }
        s.fileType = m.Text("file_type", s.fileType);
        s.fileName = m.Text("file_name", s.fileName);
        // effects is one word or a list of words ORed together starting from 0, so an empty list
        // gives 0.
        if (auto effects = m.Get("effects")) {
            if (effects->IsList()) {
                s.effects = 0;
                for (const Node& e : effects->Items("effects"))
                    s.effects |= e.Enum("effects", kSoundEffects);
            } else {
                s.effects = effects->Enum("effects", kSoundEffects);
            }
        }
        s.volume = m.Real("volume", s.volume);
        s.pan = m.Real("pan", s.pan);
        s.preload = m.Bool("preload", s.preload);
        return m.Need("name").Text("name");
    });
}

void Builder::ReadPaths(const Node& n, CGameData& game) {
    ReadList(n, "paths", game.paths, [&](const Node& item, CPath& p) {
        MapNode m(item, "path", {"name", "kind", "closed", "precision", "points"});
        p.kind = m.Enum("kind", kPathKinds, p.kind);
        p.closed = m.Bool("closed", p.closed);
        p.precision = m.Int("precision", p.precision);
        if (auto points = m.Get("points")) {
            // Each point is [x, y] or [x, y, speed]; without a speed the point keeps RPathPoint's
            // default.
            for (const Node& pt : points->Items("points")) {
                std::vector<Node> xs = pt.Items("points");
                if (xs.size() != 2 && xs.size() != 3)
                    pt.Fail("a path point is [x, y] or [x, y, speed]");
                RPathPoint point;
                point.x = xs[0].Real("x");
                point.y = xs[1].Real("y");
                if (xs.size() == 3) point.speed = xs[2].Real("speed");
                p.points.push_back(point);
            }
        }
        return m.Need("name").Text("name");
    });
}

void Builder::ReadScripts(const Node& n, CGameData& game) {
    ReadList(n, "scripts", game.scripts, [&](const Node& item, CScript& s) {
        MapNode m(item, "script", {"name", "code", "code_file"});
        // A script must have code inline or in a file, and the code is recorded as a program site.
        if (!HasCode(m, "code")) item.Fail("a script needs 'code' or 'code_file'");
        s.text = Code(m, "code");
        return m.Need("name").Text("name");
    });
}

void Builder::ReadFonts(const Node& n, CGameData& game) {
    ReadList(n, "fonts", game.fonts, [&](const Node& item, CFont& f) {
        MapNode m(
            item, "font",
            {"name", "font_name", "size", "bold", "italic", "first", "last", "sheet", "glyphs"});
        // Each field keeps the value the CFont started with when its key is absent. font_name sets
        // the font's face, while name is the resource name returned at the end.
        f.name = m.Text("font_name", f.name);
        f.size = m.Int("size", f.size);
        f.bold = m.Bool("bold", f.bold);
        f.italic = m.Bool("italic", f.italic);
        f.first = m.Int("first", f.first);
        f.last = m.Int("last", f.last);
        // Without a sheet and a glyph table of its own the font is rendered from the system
        // font, as a font made at run time is.
        if (!m.Has("sheet") && !m.Has("glyphs")) {
            // The system font is rendered from the fields just read.
            if (!Font_MakeSystem(f, f.name, f.size, f.bold, f.italic, f.first, f.last))
                item.Fail("no system font can be loaded to render this font");
            return m.Need("name").Text("name");
        }
        if (auto sheet = m.Get("sheet")) {
            std::string rel = sheet->Utf8("sheet");
            std::vector<uint8_t> bytes = ReadBytes(*sheet, rel);
            platform::RPngImage png;
            std::string error;
            if (!platform::DecodePNG(bytes.data(), bytes.size(), png, error))
                Fail(DisplayPath(rel), 0, error);
            // A colour PNG without alpha is refused; grayscale sheets and sheets with an alpha
            // channel are accepted.
            if (png.hasColor && !png.hasAlpha)
                sheet->Fail("a glyph sheet must be a grayscale PNG or have an alpha channel");
            f.sheetWidth = png.width;
            f.sheetHeight = png.height;
            // One coverage byte per pixel: the top byte of each pixel when the PNG has alpha,
            // otherwise the lowest byte. For example, 0x80FFFFFF with alpha gives 128.
            f.sheet.resize(png.pixels.size());
            // Coverage is the alpha channel when there is one, else the gray level.
            for (size_t i = 0; i < png.pixels.size(); ++i)
                f.sheet[i] = uint8_t(png.hasAlpha ? png.pixels[i] >> 24 : png.pixels[i]);
        }
        if (auto glyphs = m.Get("glyphs")) {
            if (!glyphs->IsMap()) glyphs->Fail("'glyphs' must be a mapping");
            std::set<int> seen;
            for (auto it = glyphs->Raw().begin(); it != glyphs->Raw().end(); ++it) {
                Node key = glyphs->Child(it->first);
                int code = -1;
                std::string text = key.Utf8("glyph character");
                std::string single = key.Text("glyph character");
                // A single character that is not a digit is taken as its byte value; anything
                // else, a lone digit included, is read as a number. So "7" means code 7 and "A"
                // means 65.
                if (single.size() == 1 && !(text[0] >= '0' && text[0] <= '9'))
                    code = uint8_t(single[0]);
                else
                    code = key.Int("glyph character");
                if (code < 0 || code > 255)
                    key.Fail("a glyph character is a code from 0 to 255 or one character");
                // A code given twice fails, even when it is written two ways, such as A and 65.
                if (!seen.insert(code).second) key.Fail("glyph " + Quoted(text) + " given twice");
                Node value = glyphs->Child(it->second);
                std::vector<Node> v = value.Items("glyph");
                // Each value is [x, y, width, height, advance, offset] and replaces that code's
                // entry in glyphs.
                if (v.size() != 6) value.Fail("a glyph is [x, y, width, height, advance, offset]");
                RGlyph& g = f.glyphs[size_t(code)];
                g = RGlyph{v[0].Int("x"),      v[1].Int("y"),       v[2].Int("width"),
                           v[3].Int("height"), v[4].Int("advance"), v[5].Int("offset")};
            }
        }
        return m.Need("name").Text("name");
    });
}

// ---- Actions, time lines, objects ---------------------------------------------------------

CAction Builder::ReadAction(const Node& n) {
    MapNode m(n, "action",
              {"code", "code_file", "kind", "library", "id", "relative_allowed", "question",
               "has_target", "exec", "function", "exec_code", "exec_code_file", "arguments",
               "argument_kinds", "argument_count", "applies_to", "relative", "not"});
    CAction a;
    std::vector<Node> items; // the arguments as written
    // An action with code or code_file is a code action. Its kind defaults to 7, and the code
    // becomes its one argument with kind 1.
    bool isCode = HasCode(m, "code");
    a.kind = m.Enum("kind", kActionKinds, isCode ? 7 : 0);
    a.libraryId = m.Int("library", 0);
    a.actionId = m.Int("id", 0);
    a.functionName = m.Text("function");
    // Execution defaults to function (1) when function is given. It defaults to code (2) for a
    // code action or one of kind 6 or 7, and to none otherwise.
    int32_t exec = m.Has("function") ? 1 : (isCode || a.kind == 6 || a.kind == 7) ? 2 : 0;
    a.executionType = m.Enum("exec", kExecutionTypes, exec);
    // No site is recorded here. AddActionSites records the whole program text once the action is
    // complete.
    a.code = Code(m, "exec_code", std::nullopt);
    int32_t given = 0;
    if (isCode) {
        if (m.Has("arguments"))
            m.Need("arguments").Fail("a code action takes its code as its one argument");
        // nullopt again, for the same reason: the code action's site is recorded by
        // AddActionSites.
        a.argumentTexts[0] = Code(m, "code", std::nullopt);
        a.argumentKinds[0] = 1;
        given = 1;
    } else if (auto args = m.Get("arguments")) {
        items = args->Items("arguments");
        if (items.size() > size_t(CAction::kMaxArguments)) args->Fail("at most 8 arguments");
        for (size_t i = 0; i < items.size(); ++i) a.argumentTexts[i] = items[i].Text("arguments");
        given = int32_t(items.size());
    }
    // Kinds are set by position, independently of the number of texts. Positions not listed keep
    // the kinds CAction started with.
    if (auto kinds = m.Get("argument_kinds")) {
        std::vector<Node> items = kinds->Items("argument_kinds");
        if (items.size() > size_t(CAction::kMaxArguments)) kinds->Fail("at most 8 argument kinds");
        for (size_t i = 0; i < items.size(); ++i)
            a.argumentKinds[i] = items[i].Enum("argument_kinds", kArgumentKinds);
    }
    // Defaults to the number of texts given: one for a code action, the list length for arguments,
    // else 0.
    a.argumentCount = m.Int("argument_count", given);
    if (a.argumentCount < 0 || a.argumentCount > CAction::kMaxArguments)
        m.Need("argument_count").Fail("'argument_count' must be from 0 to 8");
    // self gives -1 and other gives -2. Anything else, including ~, goes through Ref as an object
    // reference.
    if (auto target = m.Get("applies_to")) {
        std::string word = target->IsScalar() ? target->Utf8("applies_to") : "";
        if (word == "self")
            a.appliesTo = -1;
        else if (word == "other")
            a.appliesTo = -2;
        else
            a.appliesTo = Ref(*target, objects_, "applies_to");
    }
    // has_target defaults to whether applies_to is present, and relative_allowed to whether
    // relative is present.
    a.hasTarget = m.Bool("has_target", m.Has("applies_to"));
    a.relative = m.Bool("relative", false);
    a.mayBeRelative = m.Bool("relative_allowed", m.Has("relative"));
    a.isQuestion = m.Bool("question", false);
    a.invert = m.Bool("not", false);
    AddActionSites(a, m, items);
    return a;
}

// The pieces of code preparing the action compiles, each with where it was written.
void Builder::AddActionSites(const CAction& a, const MapNode& m,
                             const std::vector<Node>& items) const {
    // For code execution, one program site holds Action_ProgramText(a). It is placed at code for
    // kind 7, at arguments for kind 6, and at exec_code otherwise. Kinds 6 and 7 stop there. For
    // the other kinds, each counted argument that Action_ArgumentIsCode accepts becomes an
    // expression site, placed at its own node, or at the action when it has no written node.
    const bool program = a.kind == 6 || a.kind == 7;
    if (a.executionType == 2) {
        RCodeSite site = a.kind == 7   ? CodeOrigin(m, "code")
                         : a.kind == 6 ? CodeOrigin(m, "arguments")
                                       : CodeOrigin(m, "exec_code");
        site.text = Action_ProgramText(a);
        AddSite(std::move(site));
    }
    if (program) return;
    for (int32_t i = 0; i < a.argumentCount; ++i) {
        const std::string& text = a.argumentTexts[size_t(i)];
        if (!Action_ArgumentIsCode(a.argumentKinds[size_t(i)], text)) continue;
        const Node& at = size_t(i) < items.size() ? items[size_t(i)] : m.Self();
        AddSite(RCodeSite::kExpression, text, at);
    }
}

CEvent Builder::ReadActions(const Node& list) {
    CEvent event;
    // Every action of the list is read, in order, into one event.
    for (const Node& item : list.Items("actions")) event.actions.push_back(ReadAction(item));
    return event;
}

void Builder::ReadTimeLines(const Node& n, CGameData& game) {
    ReadList(n, "timelines", game.timelines, [&](const Node& item, CTimeLine& t) {
        MapNode m(item, "time line", {"name", "moments"});
        // Moments are kept in the order written. Each needs a step, and one without actions gets
        // an empty event.
        if (auto moments = m.Get("moments")) {
            for (const Node& mo : moments->Items("moments")) {
                MapNode mm(mo, "moment", {"step", "actions"});
                RMoment moment;
                moment.step = mm.Need("step").Int("step");
                if (auto actions = mm.Get("actions")) moment.event = ReadActions(*actions);
                t.moments.push_back(std::move(moment));
            }
        }
        return m.Need("name").Text("name");
    });
}

int32_t Builder::EventNumber(const MapNode& m, int32_t type) const {
    // An absent number gives 0. The words accepted depend on the type: step words for 3, an object
    // reference for 4, key names for 5, 9 and 10, mouse and other-event constants for 6 and 7, a
    // trigger reference for 11, and a plain integer otherwise.
    auto v = m.Get("number");
    if (!v) return 0;
    // Static, so the tables are built on the first call and reused afterwards.
    static const NameTable keys = KeyNames(), mouse = ConstantNames(EConstantGroup::MouseEvents),
                           other = ConstantNames(EConstantGroup::OtherEvents);
    switch (type) {
    case 3:
        return v->Enum("number", kStepNumbers);
    case 4:
        // A collision number is an object slot. A ~ here gives -1, which ReadObjects' range check
        // then refuses.
        return Ref(*v, objects_, "number");
    case 5:
    case 9:
    case 10:
        return v->Enum("number", keys);
    case 6:
        return v->Enum("number", mouse);
    case 7:
        return v->Enum("number", other);
    case 11:
        return Ref(*v, triggers_, "number");
    default:
        return v->Int("number");
    }
}

void Builder::ReadObjects(const Node& n, CGameData& game) {
    ReadList(n, "objects", game.objects, [&](const Node& item, CObject& o) {
        MapNode m(item, "object",
                  {"name", "sprite", "solid", "visible", "depth", "persistent", "parent", "mask",
                   "events"});
        // sprite, parent and mask default to -1 and may name resources listed later, because all
        // names were collected first.
        o.sprite = RefOr(m, "sprite", sprites_, -1);
        o.solid = m.Bool("solid", o.solid);
        o.visible = m.Bool("visible", o.visible);
        o.depth = m.Int("depth", o.depth);
        o.persistent = m.Bool("persistent", o.persistent);
        o.parent = RefOr(m, "parent", objects_, -1);
        o.mask = RefOr(m, "mask", sprites_, -1);
        if (auto events = m.Get("events")) {
            for (const Node& e : events->Items("events")) {
                MapNode em(e, "event", {"type", "number", "actions"});
                int32_t type = em.Need("type").Enum("type", kEventTypes);
                if (type < 0 || type >= CObject::kEventTypes)
                    em.Need("type").Fail("an event type is from 0 to 11");
                // Numbers must lie in 0..CObject::kMaxEventNumber; negative references such as ~
                // fail here.
                int32_t number = EventNumber(em, type);
                if (number < 0 || number > CObject::kMaxEventNumber)
                    em.Need("number").Fail("an event number is from 0 to " +
                                           std::to_string(CObject::kMaxEventNumber));
                // Fails only when FindEvent finds the event and its defined flag is set. Otherwise
                // the event from GetEvent is overwritten with the actions, or with an empty event
                // when actions is absent.
                if (o.FindEvent(type, number) && size_t(number) < o.defined[size_t(type)].size() &&
                    o.defined[size_t(type)][size_t(number)])
                    e.Fail("this event is given twice");
                CEvent actions = em.Get("actions") ? ReadActions(em.Need("actions")) : CEvent();
                *o.GetEvent(type, number) = std::move(actions);
            }
        }
        return m.Need("name").Text("name");
    });
}

// ---- Rooms --------------------------------------------------------------------------------

void Builder::ReadRooms(const Node& n, CGameData& game) {
    // Explicit ids first, so the ones handed out never collide with them.
    auto collectIds = [&](const Node& room, const char* listKey, std::set<int32_t>& ids,
                          const char* what) {
        // Scans each room's raw mapping for the list key and each entry's id, skipping anything
        // that is not a mapping. Every explicit id goes into ids, and a repeat anywhere across the
        // rooms fails.
        if (!room.IsMap()) return;
        for (auto it = room.Raw().begin(); it != room.Raw().end(); ++it) {
            if (!it->first.IsScalar() || it->first.Scalar() != listKey) continue;
            for (const Node& inst : room.Child(it->second).Items(listKey)) {
                if (!inst.IsMap()) continue;
                for (auto jt = inst.Raw().begin(); jt != inst.Raw().end(); ++jt) {
                    if (!jt->first.IsScalar() || jt->first.Scalar() != "id") continue;
                    Node idNode = inst.Child(jt->second);
                    if (!ids.insert(idNode.Int("id")).second)
                        idNode.Fail(std::string("duplicate ") + what + " id " +
                                    std::to_string(idNode.Int("id")));
                }
            }
        }
    };
    // All rooms are scanned before any is read, so an id handed out in an early room never equals
    // an explicit id in a later room.
    std::vector<Node> items = n.Items("rooms");
    for (const Node& room : items) {
        collectIds(room, "instances", instanceIds_, "instance");
        collectIds(room, "tiles", tileIds_, "tile");
    }
    // Counters start at the larger of the game's last id and the highest explicit id, and each
    // handed-out id is one more. For example, last_instance_id 100 with explicit ids {5, 150}
    // makes the first handed-out instance id 151.
    int32_t nextInstance =
        std::max(game.lastInstanceId, instanceIds_.empty() ? 0 : *instanceIds_.rbegin());
    int32_t nextTile = std::max(game.lastTileId, tileIds_.empty() ? 0 : *tileIds_.rbegin());
    // Fails instead of incrementing past INT32_MAX.
    auto nextId = [](int32_t& counter, const Node& at) {
        if (counter == INT32_MAX) at.Fail("no id left");
        return ++counter;
    };

    ReadList(n, "rooms", game.rooms, [&](const Node& item, CRoom& r) {
        MapNode m(item, "room",
                  {"name", "caption", "width", "height", "speed", "persistent", "color",
                   "show_color", "creation_code", "creation_code_file", "backgrounds",
                   "views_enabled", "views", "instances", "tiles"});
        r.caption = m.Text("caption");
        r.width = m.Int("width", r.width);
        r.height = m.Int("height", r.height);
        r.speed = m.Int("speed", r.speed);
        r.persistent = m.Bool("persistent", r.persistent);
        r.colour = m.Colour("color", r.colour);
        r.showColour = m.Bool("show_color", r.showColour);
        r.creationCode = Code(m, "creation_code");
        // Layers are set by position, up to CRoom::kLayers, and ~ leaves that layer as it was.
        // visible defaults to true and x, y, hspeed and vspeed to 0 here; the other fields keep
        // CBack's values.
        if (auto layers = m.Get("backgrounds")) {
            std::vector<Node> list = layers->Items("backgrounds");
            if (list.size() > size_t(CRoom::kLayers))
                layers->Fail("a room has at most 8 backgrounds");
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].IsNull()) continue;
                MapNode lm(list[i], "room background",
                           {"visible", "foreground", "background", "x", "y", "tile_x", "tile_y",
                            "hspeed", "vspeed", "stretch"});
                CBack& b = r.backgrounds[i];
                b.visible = lm.Bool("visible", true);
                b.foreground = lm.Bool("foreground", b.foreground);
                b.background = RefOr(lm, "background", backgrounds_, -1);
                b.x = lm.Int("x", 0);
                b.y = lm.Int("y", 0);
                b.tileHorizontal = lm.Bool("tile_x", b.tileHorizontal);
                b.tileVertical = lm.Bool("tile_y", b.tileVertical);
                b.hspeed = lm.Int("hspeed", 0);
                b.vspeed = lm.Int("vspeed", 0);
                b.stretch = lm.Bool("stretch", b.stretch);
            }
        }
        r.viewsEnabled = m.Bool("views_enabled", r.viewsEnabled);
        if (auto views = m.Get("views")) {
            std::vector<Node> list = views->Items("views");
            if (list.size() > size_t(CRoom::kViews)) views->Fail("a room has at most 8 views");
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].IsNull()) continue;
                MapNode vm(list[i], "view",
                           {"visible", "view", "port", "border", "speed", "follow"});
                CView& v = r.views[i];
                v.visible = vm.Bool("visible", true);
                // Fills the given fields from a list of exactly that many integers, so port: [0,
                // 0, 640, 480] sets portX, portY, portWidth and portHeight. An absent key leaves
                // the fields as they were.
                auto numbers = [&](std::string_view key, std::initializer_list<int32_t*> out) {
                    auto node = vm.Get(key);
                    if (!node) return;
                    std::vector<Node> xs = node->Items(key);
                    if (xs.size() != out.size())
                        node->Fail(Quoted(key) + " must be a list of " +
                                   std::to_string(out.size()) + " integers");
                    size_t k = 0;
                    for (int32_t* p : out) *p = xs[k++].Int(key);
                };
                numbers("view", {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight});
                numbers("port", {&v.portX, &v.portY, &v.portWidth, &v.portHeight});
                numbers("border", {&v.borderHorizontal, &v.borderVertical});
                numbers("speed", {&v.speedHorizontal, &v.speedVertical});
                v.follow = RefOr(vm, "follow", objects_, -1);
            }
        }
        if (auto instances = m.Get("instances")) {
            for (const Node& in : instances->Items("instances")) {
                MapNode im(in, "instance",
                           {"object", "x", "y", "id", "creation_code", "creation_code_file"});
                RRoomInstance inst;
                // Every instance needs object. Its id is either explicit or the next handed-out
                // one.
                inst.objectIndex = Ref(im.Need("object"), objects_, "object");
                inst.x = im.Int("x", 0);
                inst.y = im.Int("y", 0);
                inst.id = im.Has("id") ? im.Int("id", 0) : nextId(nextInstance, in);
                inst.creationCode = Code(im, "creation_code");
                r.instances.push_back(std::move(inst));
            }
        }
        if (auto tiles = m.Get("tiles")) {
            for (const Node& tn : tiles->Items("tiles")) {
                MapNode tm(tn, "tile", {"background", "x", "y", "source", "depth", "id"});
                RTile t;
                t.background = Ref(tm.Need("background"), backgrounds_, "background");
                t.x = tm.Int("x", 0);
                t.y = tm.Int("y", 0);
                Node source = tm.Need("source");
                std::vector<Node> xs = source.Items("source");
                // source must hold exactly four integers, stored in order as left, top, width and
                // height.
                if (xs.size() != 4) source.Fail("'source' is [left, top, width, height]");
                t.left = xs[0].Int("source");
                t.top = xs[1].Int("source");
                t.width = xs[2].Int("source");
                t.height = xs[3].Int("source");
                t.depth = tm.Int("depth", 0);
                t.id = tm.Has("id") ? tm.Int("id", 0) : nextId(nextTile, tn);
                r.tiles.push_back(t);
            }
        }
        return m.Need("name").Text("name");
    });
    // Each counter ends at or above every id used, explicit or handed out, and becomes the game's
    // last id.
    game.lastInstanceId = nextInstance;
    game.lastTileId = nextTile;
}

// ---- Included files and game information -------------------------------------------------

void Builder::ReadIncludedFiles(const Node& n, CGameData& game) {
    for (const Node& item : n.Items("included_files")) {
        MapNode m(item, "included file",
                  {"file", "name", "source_path", "stored", "size", "data_present", "export",
                   "export_folder", "overwrite", "free_after_export", "remove_at_end"});
        CDataFile f;
        std::vector<uint8_t> data;
        int32_t fileSize = 0;
        // An entry needs file, name or both. With a file, its bytes are read, and its last
        // component becomes the default name.
        if (auto file = m.Get("file")) {
            std::string rel = file->Utf8("file");
            data = ReadBytes(*file, rel);
            // size defaults to the file's length capped at INT32_MAX, or 0 without a file.
            fileSize = int32_t(std::min<size_t>(data.size(), INT32_MAX));
            f.fileName =
                ConvertText(fs::path(rel).filename().string(), file->File(), file->Line(), false);
        } else if (!m.Has("name")) {
            item.Fail("an included file needs 'file' or 'name'");
        }
        f.fileName = m.Text("name", f.fileName);
        f.sourcePath = m.Text("source_path");
        f.stored = m.Bool("stored", m.Has("file"));
        // stored defaults to whether file is given, and data_present to stored with a file. Only
        // when both are true are the bytes kept; data_present without a file then fails.
        f.dataPresent = m.Bool("data_present", f.stored && m.Has("file"));
        if (f.stored && f.dataPresent) {
            if (!m.Has("file")) m.Need("data_present").Fail("stored data needs 'file'");
            f.data = std::move(data);
        }
        f.size = m.Int("size", fileSize);
        f.exportMode = m.Enum("export", kExportModes, f.exportMode);
        f.exportFolder = m.Text("export_folder");
        f.overwrite = m.Bool("overwrite", f.overwrite);
        f.freeAfterExport = m.Bool("free_after_export", f.freeAfterExport);
        f.removeAtGameEnd = m.Bool("remove_at_end", f.removeAtGameEnd);
        game.includedFiles.push_back(std::move(f));
    }
}

void Builder::ReadGameInformation(const Node& n, CGameData& game) {
    MapNode m(n, "game information",
              {"file", "color", "show_in_game_window", "caption", "left", "top", "width", "height",
               "show_border", "sizeable", "stay_on_top", "freeze_game"});
    CGameInfo& g = game.gameInfo;
    // The bytes of file are stored unconverted as the information text. The other fields keep
    // CGameInfo's values when absent.
    if (auto file = m.Get("file")) g.text = ReadBytes(*file, file->Utf8("file"));
    g.backgroundColor = m.Colour("color", g.backgroundColor);
    g.showInGameWindow = m.Bool("show_in_game_window", g.showInGameWindow);
    g.caption = m.Text("caption", g.caption);
    g.left = m.Int("left", g.left);
    g.top = m.Int("top", g.top);
    g.width = m.Int("width", g.width);
    g.height = m.Int("height", g.height);
    g.showBorder = m.Bool("show_border", g.showBorder);
    g.sizeable = m.Bool("sizeable", g.sizeable);
    g.stayOnTop = m.Bool("stay_on_top", g.stayOnTop);
    g.freezeGame = m.Bool("freeze_game", g.freezeGame);
}

// ---- Library code and room order ----------------------------------------------------------

void Builder::ReadLibraryCode(const Node& n, CGameData& game) {
    for (const Node& item : n.Items("library_code")) {
        MapNode m(item, "library code", {"code", "code_file"});
        // Each entry needs code inline or in a file and adds one program site.
        if (!HasCode(m, "code")) item.Fail("library code needs 'code' or 'code_file'");
        game.libraryCode.push_back(Code(m, "code"));
    }
}

void Builder::ReadRoomOrder(const std::optional<Node>& n, CGameData& game) {
    // An explicit room_order is a list of room references and must not be empty.
    if (n) {
        for (const Node& item : n->Items("room_order"))
            game.roomOrder.push_back(Ref(item, rooms_, "room_order"));
        if (game.roomOrder.empty()) n->Fail("'room_order' must name at least one room");
        return;
    }
    // Without room_order, the order is every non-empty room slot in list order, so rooms [a, ~, b]
    // give [0, 2].
    for (int i = 0; i < game.rooms.Count(); ++i)
        if (game.rooms.Exists(i)) game.roomOrder.push_back(i);
}

// ---- The whole manifest -------------------------------------------------------------------

void Builder::Build(CGameData& game) {
    // Reads the manifest as raw bytes into sources_ and parses it. It then collects the names of
    // every referenceable list before reading each section in the order below.
    std::string manifestPath = DisplayPath(kProjectManifest);
    fs::path manifest = fs::path(folder_) / kProjectManifest;
    std::error_code ec;
    // A status error counts as the file not being there.
    if (!fs::is_regular_file(manifest, ec)) Fail(manifestPath, 0, "no such file");
    std::ifstream in(manifest, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail(manifestPath, 0, "cannot read the file");
    sources_.push_back(SourceFile{manifestPath, std::move(text)});
    Node root = ParseManifest(sources_.back());
    MapNode m(root, "the manifest",
              {"game", "settings", "extensions", "triggers", "constants", "sounds", "sprites",
               "backgrounds", "paths", "scripts", "fonts", "timelines", "objects", "rooms",
               "included_files", "game_information", "library_code", "room_order"});

    // Names first: resources may refer to ones listed after them.
    auto collect = [&](const char* key, NameIndex& names) {
        if (auto list = m.Get(key)) CollectNames(*list, key, names);
    };
    // A missing section leaves its table empty, so any reference into it fails as unknown or as a
    // missing number.
    collect("sprites", sprites_);
    collect("backgrounds", backgrounds_);
    collect("sounds", sounds_);
    collect("paths", paths_);
    collect("scripts", scripts_);
    collect("fonts", fonts_);
    collect("timelines", timelines_);
    collect("objects", objects_);
    collect("rooms", rooms_);
    collect("triggers", triggers_);

    // last_instance_id and last_tile_id are read after ReadGame and become the starting points of
    // ReadRooms' id counters.
    if (auto g = m.Get("game")) {
        MapNode gm(*g, "game",
                   {"id", "debug", "multiplayer_id", "library_name", "library_file",
                    "last_instance_id", "last_tile_id"});
        ReadGame(gm, game);
        game.lastInstanceId = gm.Int("last_instance_id", game.lastInstanceId);
        game.lastTileId = gm.Int("last_tile_id", game.lastTileId);
    } else {
        game.libraryName = "D3DX8.dll";
    }
    if (auto s = m.Get("settings")) ReadSettings(*s, game.settings);
    // Calls a section reader only when its key is present. ReadRoomOrder runs after rooms because
    // its default is built from game.rooms.
    auto part = [&](const char* key, void (Builder::*read)(const Node&, CGameData&)) {
        if (auto v = m.Get(key)) (this->*read)(*v, game);
    };
    part("extensions", &Builder::ReadExtensions);
    part("triggers", &Builder::ReadTriggers);
    part("constants", &Builder::ReadConstants);
    part("sounds", &Builder::ReadSounds);
    part("sprites", &Builder::ReadSprites);
    part("backgrounds", &Builder::ReadBackgrounds);
    part("paths", &Builder::ReadPaths);
    part("scripts", &Builder::ReadScripts);
    part("fonts", &Builder::ReadFonts);
    part("timelines", &Builder::ReadTimeLines);
    part("objects", &Builder::ReadObjects);
    part("rooms", &Builder::ReadRooms);
    part("included_files", &Builder::ReadIncludedFiles);
    part("game_information", &Builder::ReadGameInformation);
    part("library_code", &Builder::ReadLibraryCode);
    ReadRoomOrder(m.Get("room_order"), game);
    // Fails when there is neither an explicit order nor any non-empty room.
    if (game.roomOrder.empty()) root.Fail("a game needs at least one room");
}

} // namespace

bool BuildProject(const std::string& folder, CGameData& out, std::string& error,
                  std::vector<RCodeSite>* sites) {
    // Trailing slashes are trimmed except for a lone "/", and an empty folder becomes ".", so
    // "proj//" gives "proj".
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) base = ".";
    out = CGameData();
    try {
        // Cleared at the start only, so after a failure sites keeps whatever was recorded before
        // the error.
        if (sites) sites->clear();
        Builder(base, sites).Build(out);
        return true;
    } catch (const ProjectError& e) {
        // A ProjectError's text is used as it is; any other std::exception is prefixed with the
        // folder.
        error = e.what();
    } catch (const std::exception& e) {
        error = base + ": " + e.what();
    }
    // Reset again, so no partly built game is left in out after a failure.
    out = CGameData();
    return false;
}

} // namespace quarrow
