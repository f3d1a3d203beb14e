/*
 * Prints two text listings of a loaded game for the command line. Runner_PrintInfo writes one line
 * per header field, setting, extension file, trigger, constant, resource slot, included file and
 * code library, and QuoteGameText escapes every game text so each record stays on one line.
 * Runner_PrintCompatibility passes every piece of code the game holds through CCompatibility. That
 * class tokenizes each piece, takes each identifier followed by an opening parenthesis as a call,
 * and counts the calls of built-in functions the registry marks as not implemented. It accumulates
 * the counts across all sources and prints them sorted by name.
 */
#include "runner/Runner_Info.h"

#include "data/Text_Encoding.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Phase1.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace quarrow {

namespace {

// Uses std::to_chars' shortest round-trip form: 0.5 prints "0.5" and 1.0 prints "1". It prints "?"
// if the conversion reports an error.
std::string Real(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// "none" when there is no image, otherwise width by height, such as "640x480".
std::string Image(const std::optional<TBitmap32>& image) {
    if (!image) return "none";
    return std::to_string(image->width) + "x" + std::to_string(image->height);
}

// "kind index "name"" or "kind index <empty>"; the caller adds the details.
template <class T>
bool SlotHead(std::ostream& out, const char* kind, const CResourceList<T>& list, int i) {
    // Every slot index gets a line, empty or not, so the printed indices match the game's own.
    out << kind << ' ' << i << ' ';
    // An empty slot finishes its own line and answers false so the caller skips the details. A
    // filled slot leaves the line open after the name.
    if (!list.Exists(i)) {
        out << "<empty>\n";
        return false;
    }
    out << QuoteGameText(list.Name(i));
    return true;
}

void PrintSettings(const CSettings& s, std::ostream& out) {
    // Booleans print as 0 or 1 through the int cast.
    auto b = [&](const char* name, bool v) { out << "setting " << name << ": " << int(v) << '\n'; };
    auto n = [&](const char* name, int32_t v) { out << "setting " << name << ": " << v << '\n'; };
    auto img = [&](const char* name, const std::optional<TBitmap32>& v) {
        out << "setting " << name << ": " << Image(v) << '\n';
    };
    // The order of these calls is the order of the listing lines.
    b("FullScreen", s.FullScreen);
    b("Interpolate", s.Interpolate);
    b("NoBorder", s.NoBorder);
    b("ShowCursor", s.ShowCursor);
    n("Scaling", s.Scaling);
    b("Sizeable", s.Sizeable);
    b("StayOnTop", s.StayOnTop);
    n("WindowColor", s.WindowColor);
    b("ChangeResolution", s.ChangeResolution);
    n("ColorDepth", s.ColorDepth);
    n("Resolution", s.Resolution);
    n("Frequency", s.Frequency);
    b("NoButtons", s.NoButtons);
    b("VSync", s.VSync);
    b("DisableScreenSaver", s.DisableScreenSaver);
    b("KeyF4FullScreen", s.KeyF4FullScreen);
    b("KeyF1Info", s.KeyF1Info);
    b("KeyEscEnds", s.KeyEscEnds);
    b("KeyF5F6SaveLoad", s.KeyF5F6SaveLoad);
    b("KeyF9Screenshot", s.KeyF9Screenshot);
    b("CloseAsEsc", s.CloseAsEsc);
    n("Priority", s.Priority);
    b("FreezeOnLostFocus", s.FreezeOnLostFocus);
    b("ShowProgressBar", s.ShowProgressBar);
    img("ProgressBackImage", s.ProgressBackImage);
    img("ProgressFrontImage", s.ProgressFrontImage);
    img("LoadingImage", s.LoadingImage);
    b("LoadingImageTransparent", s.LoadingImageTransparent);
    n("LoadingImageAlpha", s.LoadingImageAlpha);
    b("ScaleProgressBar", s.ScaleProgressBar);
    b("DisplayErrors", s.DisplayErrors);
    b("WriteErrors", s.WriteErrors);
    b("AbortOnError", s.AbortOnError);
    b("UninitializedAsZero", s.UninitializedAsZero);
}

// Counts, within each event type's list, the positions for which FindEvent answers something, so
// list entries it rejects are not counted.
int CountEvents(const CObject& o) {
    int n = 0;
    for (int t = 0; t < CObject::kEventTypes; ++t)
        for (size_t k = 0; k < o.events[size_t(t)].size(); ++k)
            if (o.FindEvent(t, int(k))) ++n;
    return n;
}

} // namespace

// Converts to UTF-8 first and escapes afterwards, so bytes of 0x80 and above (the multi-byte
// characters) pass through unchanged. Only bytes below 0x20, a double quote and a backslash are
// escaped; a tab becomes \t.
std::string QuoteGameText(const std::string& text) {
    std::string utf8 = Windows1252ToUtf8(text);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            // The two hex digits are the high and low nibble; byte 0x1B becomes \x1B.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The sections always come in the same order. Numbered resource lists print every slot index, and
// the other lists print every element, so the listing can be compared line by line between games
// or runs.
void Runner_PrintInfo(const CGameData& game, const std::string& path, std::ostream& out) {
    out << "game: " << path << '\n';
    out << "debug: " << int(game.debug) << '\n';
    out << "game_id: " << game.gameId << '\n';
    PrintSettings(game.settings, out);

    // Each file line repeats the package index so it can be matched to its package.
    for (size_t i = 0; i < game.extensions.size(); ++i) {
        const CExtensionPackage& p = game.extensions[i];
        out << "extension " << i << ' ' << QuoteGameText(p.name) << " folder "
            << QuoteGameText(p.folderName) << " files " << p.files.size() << '\n';
        for (size_t k = 0; k < p.files.size(); ++k) {
            const CExtensionFile& f = p.files[k];
            out << "extension " << i << " file " << k << ' ' << QuoteGameText(f.fileName)
                << " kind " << f.kind << " functions " << f.functions.size() << " constants "
                << f.constants.size() << " data " << f.data.size() << " bytes\n";
        }
    }
    for (size_t i = 0; i < game.triggers.size(); ++i) {
        const CTrigger* t = game.triggers[i].get();
        out << "trigger " << i << ' ';
        // A null trigger still gets a line, so trigger indices stay aligned.
        if (!t) {
            out << "<empty>\n";
            continue;
        }
        out << QuoteGameText(t->name) << " moment " << t->moment << " constant "
            << QuoteGameText(t->constantName) << '\n';
    }
    for (size_t i = 0; i < game.constants.size(); ++i)
        out << "constant " << i << ' ' << QuoteGameText(game.constants[i].name) << " = "
            << QuoteGameText(game.constants[i].value) << '\n';
    // For each sound, "none" (no data held) is kept apart from "0 bytes" (data present but empty).
    for (int i = 0; i < game.sounds.Count(); ++i) {
        if (!SlotHead(out, "sound", game.sounds, i)) continue;
        const CSound& s = *game.sounds.Get(i);
        out << " kind " << s.kind << " file " << QuoteGameText(s.fileName) << " data "
            << (s.data ? std::to_string(s.data->size()) + " bytes" : std::string("none"))
            << " volume " << Real(s.volume) << " pan " << Real(s.pan) << '\n';
    }
    for (int i = 0; i < game.sprites.Count(); ++i) {
        if (!SlotHead(out, "sprite", game.sprites, i)) continue;
        const CSprite& s = *game.sprites.Get(i);
        out << ' ' << s.ImageCount() << " images " << s.Width() << 'x' << s.Height() << " origin "
            << s.xOrigin << ',' << s.yOrigin << " box " << s.bbox.left << ',' << s.bbox.top << ','
            << s.bbox.right << ',' << s.bbox.bottom << " masks "
            << (s.separateMasks ? "separate" : "shared") << '\n';
    }
    for (int i = 0; i < game.backgrounds.Count(); ++i) {
        if (!SlotHead(out, "background", game.backgrounds, i)) continue;
        const CBackground& b = *game.backgrounds.Get(i);
        out << ' ' << b.image.width << 'x' << b.image.height << '\n';
    }
    for (int i = 0; i < game.paths.Count(); ++i) {
        if (!SlotHead(out, "path", game.paths, i)) continue;
        const CPath& p = *game.paths.Get(i);
        out << " kind " << p.kind << " closed " << int(p.closed) << " precision " << p.precision
            << " points " << p.points.size() << '\n';
    }
    for (int i = 0; i < game.scripts.Count(); ++i) {
        if (!SlotHead(out, "script", game.scripts, i)) continue;
        out << ' ' << game.scripts.Get(i)->text.size() << " bytes\n";
    }
    for (int i = 0; i < game.fonts.Count(); ++i) {
        if (!SlotHead(out, "font", game.fonts, i)) continue;
        const CFont& f = *game.fonts.Get(i);
        out << ' ' << QuoteGameText(f.name) << " size " << f.size << " bold " << int(f.bold)
            << " italic " << int(f.italic) << " chars " << f.first << '-' << f.last << " sheet "
            << f.sheetWidth << 'x' << f.sheetHeight << '\n';
    }
    for (int i = 0; i < game.timelines.Count(); ++i) {
        if (!SlotHead(out, "timeline", game.timelines, i)) continue;
        out << " moments " << game.timelines.Get(i)->moments.size() << '\n';
    }
    for (int i = 0; i < game.objects.Count(); ++i) {
        if (!SlotHead(out, "object", game.objects, i)) continue;
        const CObject& o = *game.objects.Get(i);
        out << " sprite " << o.sprite << " solid " << int(o.solid) << " visible " << int(o.visible)
            << " depth " << o.depth << " persistent " << int(o.persistent) << " parent " << o.parent
            << " mask " << o.mask << " events " << CountEvents(o) << '\n';
    }
    for (int i = 0; i < game.rooms.Count(); ++i) {
        if (!SlotHead(out, "room", game.rooms, i)) continue;
        const CRoom& r = *game.rooms.Get(i);
        out << ' ' << r.width << 'x' << r.height << " speed " << r.speed << " persistent "
            << int(r.persistent) << " caption " << QuoteGameText(r.caption) << " instances "
            << r.instances.size() << " tiles " << r.tiles.size() << '\n';
    }
    out << "last_instance_id: " << game.lastInstanceId << '\n';
    out << "last_tile_id: " << game.lastTileId << '\n';
    // Prints each included file's data size and its export mode as stored numbers.
    for (size_t i = 0; i < game.includedFiles.size(); ++i) {
        const CDataFile& f = game.includedFiles[i];
        out << "included_file " << i << ' ' << QuoteGameText(f.fileName) << " stored "
            << int(f.stored) << " data " << f.data.size() << " bytes export " << f.exportMode
            << '\n';
    }
    out << "game_information: caption " << QuoteGameText(game.gameInfo.caption) << ' '
        << game.gameInfo.text.size() << " bytes of text\n";
    for (size_t i = 0; i < game.libraryCode.size(); ++i)
        out << "library_code " << i << ' ' << game.libraryCode[i].size() << " bytes\n";
    // All room indices on one line, in play order.
    out << "room_order:";
    for (int32_t r : game.roomOrder) out << ' ' << r;
    out << '\n';
}

namespace {

// Counts, by name, the calls of built-in functions that are not implemented.
class CCompatibility {
  public:
    // Holds a reference, so the game must outlive the object.
    explicit CCompatibility(const CGameData& game) : game_(game) {}

    // Every name followed by an opening parenthesis is a call; a script or an extension
    // function of that name hides the built-in one.
    void Code(const std::string& text) {
        // Empty code is skipped without building a CCode.
        if (text.empty()) return;
        CCode code(text, false);
        RTokenList1 tokens;
        Tokenize(code, text, tokens); // the tokens before a lexical error still count
        ClearRecorded();
        // The bound i + 1 < size also covers an empty token list. Each call site counts once, so
        // f(f(x)) adds two calls of f.
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i].kind == kTokIdentifier && tokens[i + 1].kind == kTokOpen)
                Name(tokens[i].text);
    }

    // For actions of kind 6 or 7 only the argument texts are scanned: the first for both kinds,
    // the second too for kind 6. Nothing else of such an action is looked at.
    void Action(const CAction& a) {
        if (a.kind == 6 || a.kind == 7) {
            Code(a.argumentTexts[0]);
            if (a.kind == 6) Code(a.argumentTexts[1]);
            return;
        }
        // An action of execution type 1 counts its own function when the index lies below
        // kFirstScriptFunction.
        if (a.executionType == 1 && a.functionIndex >= 0 && a.functionIndex < kFirstScriptFunction)
            Builtin(a.functionIndex);
        // An action of execution type 2 carries code of its own, which is scanned like a script.
        if (a.executionType == 2) Code(a.code);
        // Clamps the count to [0, kMaxArguments] so the argument arrays are never read out of
        // range; a count of -3 reads nothing.
        const int n = std::clamp(a.argumentCount, 0, CAction::kMaxArguments);
        for (int i = 0; i < n; ++i) {
            const int32_t kind = a.argumentKinds[size_t(i)];
            const std::string& text = a.argumentTexts[size_t(i)];
            // Arguments of kind 0 are always scanned. Arguments of kind 2 are scanned unless they
            // start with a quote character.
            const bool quoted = !text.empty() && (text[0] == '\'' || text[0] == '"');
            if (kind == 0 || (kind == 2 && !quoted)) Code(text);
        }
    }

    void Event(const CEvent& e) {
        for (const CAction& a : e.actions) Action(a);
    }

    // std::map iterates by name, so the output order does not depend on where calls were found.
    void Print(std::ostream& out) const {
        for (const auto& [name, count] : counts_)
            out << "function_not_implemented " << name << ' ' << count << '\n';
    }

  private:
    void Name(const std::string& name) {
        // A script or an extension function of the same name shadows the built-in, so such calls
        // are not counted.
        if (game_.scripts.Find(name) >= 0) return;
        for (const CExtensionPackage& p : game_.extensions)
            for (const CExtensionFile& f : p.files)
                for (const CExtensionFunction& fn : f.functions)
                    if (fn.name == name) return;
        // Names the registry does not know are ignored.
        const int32_t id = FindBuiltInFunction(name);
        if (id >= 0) Builtin(id);
    }

    // Counts only ids the registry resolves to a function whose implemented flag is false.
    void Builtin(int32_t id) {
        const RFunction* f = Function(id);
        if (f && !f->implemented) ++counts_[f->name];
    }

    const CGameData& game_;
    std::map<std::string, int> counts_; // ordered by name, so the listing is stable
};

} // namespace

// Scans every source of code the game holds, and counts for the same name add up across all of
// them. The registry must already be filled, or every name is silently ignored.
void Runner_PrintCompatibility(const CGameData& game, std::ostream& out) {
    CCompatibility c(game);
    // Only existing script slots are scanned; timelines, objects and rooms are skipped when Get
    // answers null.
    for (int i = 0; i < game.scripts.Count(); ++i)
        if (game.scripts.Exists(i)) c.Code(game.scripts.Get(i)->text);
    for (int i = 0; i < game.timelines.Count(); ++i)
        if (const CTimeLine* t = game.timelines.Get(i))
            for (const RMoment& m : t->moments) c.Event(m.event);
    for (int i = 0; i < game.objects.Count(); ++i)
        if (const CObject* o = game.objects.Get(i))
            for (const std::vector<CEvent>& list : o->events)
                for (const CEvent& e : list) c.Event(e);
    for (int i = 0; i < game.rooms.Count(); ++i) {
        const CRoom* r = game.rooms.Get(i);
        if (!r) continue;
        c.Code(r->creationCode);
        for (const RRoomInstance& inst : r->instances) c.Code(inst.creationCode);
    }
    // Trigger conditions are scanned only for non-null triggers.
    for (const auto& t : game.triggers)
        if (t) c.Code(t->condition);
    for (const CConstant& k : game.constants) c.Code(k.value);
    for (const CExtensionPackage& p : game.extensions)
        for (const CExtensionFile& f : p.files) {
            for (const CExtensionConstant& k : f.constants) c.Code(k.value);
            // The bytes of a script-kind extension file are read as code text.
            if (f.kind == kExtensionScript) c.Code(std::string(f.data.begin(), f.data.end()));
        }
    for (const std::string& code : game.libraryCode) c.Code(code);
    c.Print(out);
}

} // namespace quarrow
