/*
 * Loads a game from a file's bytes into CGameData. Runner_LoadGameData probes for the signature
 * and seeks past it, Runner_ReadGameData turns any exception into the corrupted message, and
 * Runner_ReadHeader checks the version and reads the settings and the display library block before
 * Runner_ReadBody reads the unscrambled chunks in a fixed order. Every failure ends as one message
 * string. Time lines, objects and rooms are read with a LoadContext that looks back into the game,
 * so they depend on the chunks read before them.
 */
#include "data/Runner_Load.h"

#include "data/Load_Context.h"

#include <cstring>

namespace quarrow {

namespace {

void Progress(const LoadHooks& hooks, int percent, const char* text) {
    if (hooks.progress) hooks.progress(percent, text);
}

// The common chunk framing: version, count, then one compressed block per slot holding an
// exists flag and, when set, the name and the record.
template <class T, class ReadFn>
bool ReadSlotChunk(CStream& body, CResourceList<T>& list, int32_t version, ReadFn read) {
    list.Clear();
    if (body.ReadInteger() != version) return false;
    int32_t n = body.ReadInteger();
    // Guards the loop against a count larger than the bytes left can hold, at four bytes a slot.
    body.CheckCount(n, 4);
    for (int32_t i = 0; i < n; ++i) {
        CStream slot = body.ReadCompressedStream();
        if (!slot.ReadBoolean()) {
            // An empty slot still takes its index, as a null record with no name, so later
            // resources keep their stored numbers.
            list.Append(nullptr, std::string());
            continue;
        }
        std::string name = slot.ReadString();
        auto record = std::make_unique<T>();
        // A record that rejects its data fails the whole load; the record read so far is
        // discarded.
        if (!read(*record, slot)) return false;
        list.Append(std::move(record), std::move(name));
    }
    return true;
}

LoadContext MakeContext(CGameData& game, const LoadHooks& hooks) {
    LoadContext ctx;
    // The lambdas hold references to game and hooks, so the context must not outlive this load.
    ctx.resolveFunction = [&game, &hooks](const std::string& name) {
        return ResolveActionFunction(game, hooks, name);
    };
    ctx.showMessage = [&hooks](const std::string& text) {
        if (hooks.showMessage) hooks.showMessage(text);
    };
    // Finds sizes only for backgrounds already loaded; rooms come after the backgrounds chunk, so
    // stretched layers can use them.
    ctx.backgroundSize = [&game](int index, int& w, int& h) {
        const CBackground* b = game.backgrounds.Get(index);
        if (!b) return false;
        w = b->image.width;
        h = b->image.height;
        return true;
    };
    ctx.tempDir = hooks.tempDir;
    return ctx;
}

} // namespace

bool Runner_ReadBody(CStream& body, CGameData& game, const LoadHooks& hooks) {
    int32_t padding = body.ReadInteger();
    body.CheckCount(padding, 4);
    // Skips padding words of four bytes: a padding of 3 skips 12 bytes, and the count check keeps
    // the seek inside the data.
    if (padding > 0) body.Seek(body.Position() + size_t(padding) * 4);
    body.ReadBoolean();
    game.gameId = body.ReadInteger();
    body.ReadBytes(game.multiplayerId.data(), game.multiplayerId.size());

    LoadContext ctx = MakeContext(game, hooks);
    // Only time lines, objects and rooms take the context; the other records read from the stream
    // alone.
    auto plain = [](auto& record, CStream& s) { return record.Read(s); };
    auto withContext = [&ctx](auto& record, CStream& s) { return record.Read(s, ctx); };

    Progress(hooks, 0, "Loading extension packages");
    if (!ReadExtensionChunk(body, ctx, game.extensions)) return false;
    Progress(hooks, 5, "Loading triggers");
    if (!ReadTriggerChunk(body, game.triggers)) return false;
    Progress(hooks, 6, "Loading constants");
    if (!ReadConstantChunk(body, game.constants)) return false;
    Progress(hooks, 7, "Loading sounds");
    if (!ReadSlotChunk(body, game.sounds, 800, plain)) return false;
    Progress(hooks, 10, "Loading sprites");
    if (!ReadSlotChunk(body, game.sprites, 800, plain)) return false;
    Progress(hooks, 23, "Loading backgrounds");
    if (!ReadSlotChunk(body, game.backgrounds, 800, plain)) return false;
    Progress(hooks, 30, "Loading paths");
    if (!ReadSlotChunk(body, game.paths, 800, plain)) return false;
    Progress(hooks, 32, "Loading scripts");
    if (!ReadSlotChunk(body, game.scripts, 800, plain)) return false;
    Progress(hooks, 34, "Loading fonts");
    if (!ReadSlotChunk(body, game.fonts, 800, plain)) return false;
    Progress(hooks, 36, "Loading time lines");
    if (!ReadSlotChunk(body, game.timelines, 800, withContext)) return false;
    Progress(hooks, 38, "Loading objects");
    if (!ReadSlotChunk(body, game.objects, 800, withContext)) return false;
    Progress(hooks, 40, "Loading rooms");
    if (!ReadSlotChunk(body, game.rooms, 800, withContext)) return false;
    // These two counters sit bare between the rooms chunk and the included files, outside any
    // chunk framing.
    game.lastInstanceId = body.ReadInteger();
    game.lastTileId = body.ReadInteger();
    Progress(hooks, 43, "Loading included files");
    if (!ReadIncludedFileChunk(body, game.includedFiles)) return false;
    Progress(hooks, 45, "Loading help");
    if (!ReadGameInfoChunk(body, game.gameInfo)) return false;
    Progress(hooks, 47, "Loading library init code");
    if (!ReadLibraryCodeChunk(body, game.libraryCode)) return false;
    Progress(hooks, 49, "Loading room order");
    if (!ReadRoomOrderChunk(body, game.roomOrder)) return false;
    return true;
}

namespace {

bool Runner_ReadResources(CStream& file, CGameData& game, const LoadHooks& hooks) {
    CStream body = file.TakeScrambledStream();
    return Runner_ReadBody(body, game, hooks);
}

// Returns the failure message, or empty when the header and body were read.
std::string Runner_ReadHeader(CStream& file, CGameData& game, const LoadHooks& hooks) {
    if (file.ReadInteger() != 800) return kMsgWrongVersion;
    game.debug = file.ReadBoolean();
    if (!game.settings.Read(file)) return kMsgResourceError;
    Progress(hooks, 1, "Reading data");
    // The setup hook sees the debug flag before the body is read, and after the first progress
    // report.
    if (hooks.setup) hooks.setup(game.debug);
    // The display library block is kept only so that a game can be written back unchanged;
    // this runner draws with its own device and never loads it.
    game.libraryName = file.ReadString();
    game.library = file.ReadCompressedStream().Bytes();
    // A chunk that returns false becomes the resource error; a stream exception goes up to
    // Runner_ReadGameData.
    if (!Runner_ReadResources(file, game, hooks)) return kMsgResourceError;
    return {};
}

} // namespace

// Probes only at kFirstProbeOffset and every kProbeStep bytes beyond it, in host byte order: a
// signature at 707344, one step past the first probe, gives 707348. A signature between probes is
// never found.
int64_t Runner_LocateGameData(const CStream& file) {
    const std::vector<uint8_t>& bytes = file.Bytes();
    // A probe whose four bytes run past the end cannot hold the signature.
    for (size_t p = kFirstProbeOffset; p + 4 <= bytes.size(); p += kProbeStep) {
        int32_t v;
        std::memcpy(&v, bytes.data() + p, 4);
        if (v == kGameSignature) return int64_t(p) + 4;
    }
    return -1;
}

// Scripts win over extension functions of the same name, and those over built-ins. A script at
// index 2 gives 100002; an extension function with id 7 gives 500007.
int ResolveActionFunction(const CGameData& game, const LoadHooks& hooks, const std::string& name) {
    int script = game.scripts.Find(name);
    if (script >= 0) return script + 100000;
    for (const CExtensionPackage& package : game.extensions)
        for (const CExtensionFile& file : package.files)
            for (const CExtensionFunction& function : file.functions)
                if (function.name == name) return function.id + 500000;
    return hooks.builtinFunction ? hooks.builtinFunction(name) : -1;
}

bool Runner_LoadGameData(CStream& file, CGameData& game, const LoadHooks& hooks,
                         std::string& message) {
    try {
        int64_t start = Runner_LocateGameData(file);
        if (start < 0) {
            message = kMsgNotValid;
            return false;
        }
        file.Seek(size_t(start));
        return Runner_ReadGameData(file, game, hooks, message);
    } catch (const std::exception&) {
        message = kMsgCorrupted;
        return false;
    }
}

bool Runner_ReadGameData(CStream& file, CGameData& game, const LoadHooks& hooks,
                         std::string& message) {
    try {
        // Any exception from the header or the body, not only StreamError, becomes the corrupted
        // message.
        message = Runner_ReadHeader(file, game, hooks);
    } catch (const std::exception&) {
        message = kMsgCorrupted;
    }
    // Success is judged by the message alone: Runner_ReadHeader returns empty only when everything
    // was read.
    return message.empty();
}

bool Runner_LoadGameFile(const std::string& path, CGameData& game, const LoadHooks& hooks,
                         std::string& message) {
    CStream file;
    if (!file.LoadFromFile(path)) {
        message = kMsgCannotRead;
        return false;
    }
    return Runner_LoadGameData(file, game, hooks, message);
}

} // namespace quarrow
