/*
 * Keeps a ten-place highscore table in the settings store, one encoded text value per place under
 * a key that holds the current game's id. Each entry is stored as letter pairs, so reading and
 * writing go through Highscore_Encode and Highscore_Decode. Highscore_Add reads places from the
 * store, moves lower places down and writes the new entry. Highscore_Show first adds the score
 * with an empty name, then lets TScoreForm collect the name and writes it back to the place it
 * took. Highscore_Draw reads every place from the store again on each call.
 */
#include "forms/Highscore_Main.h"

#include "data/Font_Class.h"
#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "forms/Forms_State.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Registry.h"
#include "system/Function_File.h"
#include "world/Run_Global.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr int32_t kCurrentUser = 0;
// The value field takes 16 encoded bytes, but only the first 4 carry the number. Bytes 4 to 15 are
// written as zero and skipped when read; 16 plus the 240-byte name limit equals kMaxDecoded.
constexpr size_t kValueBytes = 16, kMaxDecoded = 256;
// Sixteen letters, one for each nibble value 0 to 15; Encode and Decode must share this table and
// its order.
constexpr char kLetters[] = "QXJZKVBPWMFHGDYL";
constexpr int32_t kVkEnter = 13, kVkEscape = 27, kBar = 20;

// Mixes the game id with a byte position into an 8-bit offset. Encode adds it and Decode subtracts
// it, both wrapping mod 256, so a text read under another game id decodes to other bytes.
uint8_t Offset(int32_t gameId, size_t k) {
    uint32_t h = uint32_t(gameId) * 2654435761u ^ uint32_t(k + 1) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    h ^= h >> 13;
    return uint8_t(h);
}

// Gives -1 for a character outside the table, which makes Decode reject the whole text.
int32_t LetterValue(char c) {
    for (int32_t i = 0; i < 16; ++i)
        if (kLetters[i] == c) return i;
    return -1;
}

// Without a world or game this is 0, so the table is then stored under the key ending in "/0".
int32_t GameId() {
    const RWorld* w = CurrentWorld();
    return w && w->game ? w->game->gameId : 0;
}

const std::string& Nobody() {
    return Forms().highscore.nobody;
}

RTextPaint Paint(int32_t colour) {
    RTextPaint p;
    p.color = Draw_ColorWord(colour, 1);
    return p;
}

} // namespace

// Example: value 0x01020304 with name "Ann" gives bytes 04 03 02 01, twelve zero bytes, then 'A'
// 'n' 'n'. That is 19 bytes, and each is offset and written as its high nibble's letter then its
// low nibble's, 38 letters in all.
std::string Highscore_Encode(int32_t gameId, std::string_view name, int32_t value) {
    name = name.substr(0, kHighscoreNameLimit);
    std::string bytes(kValueBytes, '\0');
    const uint32_t v = uint32_t(value);
    // Little-endian: the lowest byte goes first, and a negative value is kept through its uint32_t
    // bit pattern.
    for (size_t k = 0; k < 4; ++k) bytes[k] = char(uint8_t(v >> (8 * k)));
    bytes += name;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (size_t k = 0; k < bytes.size(); ++k) {
        const uint8_t b = uint8_t(uint8_t(bytes[k]) + Offset(gameId, k));
        text += kLetters[b >> 4];
        text += kLetters[b & 15];
    }
    return text;
}

// On any failure `entry` is left untouched. Text beyond 512 letters is ignored, because at most
// kMaxDecoded bytes are read.
bool Highscore_Decode(int32_t gameId, std::string_view text, RHighscoreEntry& entry) {
    if (text.size() % 2 != 0) return false;
    const size_t n = std::min(text.size() / 2, kMaxDecoded);
    if (n < kValueBytes) return false;
    uint32_t value = 0;
    std::string name;
    for (size_t k = 0; k < n; ++k) {
        const int32_t hi = LetterValue(text[2 * k]), lo = LetterValue(text[2 * k + 1]);
        if (hi < 0 || lo < 0) return false;
        // Subtracting the same offset with uint8_t wrap undoes Encode's addition.
        const uint8_t b = uint8_t(uint8_t(hi << 4 | lo) - Offset(gameId, k));
        if (k < 4)
            value |= uint32_t(b) << (8 * k);
        else if (k >= kValueBytes)
            name += char(b);
    }
    entry.name = std::move(name);
    entry.value = int32_t(value);
    return true;
}

std::string Highscore_Key() {
    return "Software\\Quarrow\\Scores\\" + std::to_string(GameId());
}

RHighscoreEntry Highscore_Read(int32_t place) {
    // A place that is out of range, missing, not a string, or not decodable all read as the nobody
    // string with 0.
    RHighscoreEntry entry{Nobody(), 0};
    if (place < 1 || place > kHighscorePlaces) return entry;
    platform::CRegistryStore* store = System_RegistryStore();
    if (!store) return entry;
    const std::optional<platform::RRegistryValue> v =
        store->Read(kCurrentUser, Highscore_Key(), "Rank" + std::to_string(place));
    if (!v || v->kind != platform::ERegistryKind::String) return entry;
    RHighscoreEntry decoded;
    const std::string text(v->data.begin(), v->data.end());
    if (Highscore_Decode(GameId(), text, decoded)) entry = std::move(decoded);
    return entry;
}

void Highscore_Write(int32_t place, std::string_view name, int32_t value) {
    if (place < 1 || place > kHighscorePlaces) return;
    platform::CRegistryStore* store = System_RegistryStore();
    if (!store) return;
    const std::string text = Highscore_Encode(GameId(), name, value);
    store->Write(kCurrentUser, Highscore_Key(), "Rank" + std::to_string(place),
                 {platform::ERegistryKind::String, std::vector<uint8_t>(text.begin(), text.end())});
}

// Inserts at the first place whose stored value is strictly smaller, so an equal score lands below
// the older one. Example: with 50, 40, 30 stored, adding 40 skips places 1 and 2 and takes place
// 3. Empty places read as 0, so a value of 0 or less never enters.
int32_t Highscore_Add(std::string_view name, int32_t value) {
    for (int32_t i = 1; i <= kHighscorePlaces; ++i) {
        if (value <= Highscore_Read(i).value) continue;
        // Copies place 9 to 10 first, then 8 to 9, down to i to i+1. The old tenth entry is
        // dropped.
        for (int32_t j = kHighscorePlaces - 1; j >= i; --j) {
            const RHighscoreEntry e = Highscore_Read(j);
            Highscore_Write(j + 1, e.name, e.value);
        }
        Highscore_Write(i, name, value);
        return i;
    }
    return 0;
}

void Highscore_Clear() {
    // Resets every place to the nobody string and 0 rather than removing the stored values.
    for (int32_t i = 1; i <= kHighscorePlaces; ++i) Highscore_Write(i, Nobody(), 0);
}

// ---- the window ----

TScoreForm::TScoreForm(int32_t place) : newPlace(place) {
    // A snapshot taken once: table_[i] holds place i + 1. Highscore_Show builds the form after
    // Highscore_Add, so the new, still empty entry is already in it.
    for (int32_t i = 0; i < kHighscorePlaces; ++i) table_[size_t(i)] = Highscore_Read(i + 1);
}

RFormRect TScoreForm::Client() const {
    // Centres the window together with its caption bar and clamps at 0 on small screens. Example:
    // 800x600 with the border on gives x 220, y (600-400-20)/2 = 90, and a client area starting at
    // y 110.
    const int32_t bar = Forms().highscore.border ? kBar : 0;
    const int32_t sw = Display().renderWidth, sh = Display().renderHeight;
    const int32_t x = std::max(0, (sw - kScoreFormWidth) / 2);
    const int32_t y = std::max(0, (sh - kScoreFormHeight - bar) / 2);
    return {x, y + bar, kScoreFormWidth, kScoreFormHeight};
}

std::array<RFormRect, 3> TScoreForm::Row(int32_t n) {
    // Client-relative boxes: row 1 at y 48 and row 10 at y 336, each 25 high on a 32 pitch.
    const int32_t top = 48 + 32 * (n - 1);
    return {RFormRect{8, top, 33, 25}, RFormRect{48, top, 209, 25}, RFormRect{264, top, 73, 25}};
}

void TScoreForm::Draw() {
    CForms& f = Forms();
    const RHighscoreSettings& s = f.highscore;
    const RFormRect c = Client();
    if (s.border) {
        Forms_Fill({c.x, c.y - kBar, c.w, kBar}, 0x6E4A1E, 1);
        Text_Draw(f.Font({"Arial", 9, 0xFFFFFF, 1}), c.x + 6, c.y - kBar / 2, s.caption, -1, -1,
                  kAlignLeft, kAlignMiddle, Paint(0xFFFFFF));
    }
    if (!Forms_DrawBackground(s.background, c, 1)) Forms_Fill(c, s.windowColor, 1);
    const CFont& font = f.Font({s.fontName, s.fontSize, s.otherColor, s.fontStyle});
    for (int32_t n = 1; n <= kHighscorePlaces; ++n) {
        std::array<RFormRect, 3> row = Row(n);
        for (RFormRect& r : row) {
            r.x += c.x;
            r.y += c.y;
        }
        const RHighscoreEntry& e = table_[size_t(n - 1)];
        // The row being named shows the typed text with a "|" caret in place of its stored, empty
        // name.
        const bool edited = n == newPlace;
        const RTextPaint p = Paint(edited ? s.newColor : s.otherColor);
        const int32_t mid = row[0].y + row[0].h / 2;
        Text_Draw(font, row[0].x + row[0].w, mid, std::to_string(n) + ".", -1, -1, kAlignRight,
                  kAlignMiddle, p);
        Text_Draw(font, row[1].x, mid, edited ? typed + "|" : e.name, -1, -1, kAlignLeft,
                  kAlignMiddle, p);
        Text_Draw(font, row[2].x + row[2].w, mid, std::to_string(e.value), -1, -1, kAlignRight,
                  kAlignMiddle, p);
    }
    Text_Draw(f.Font({"Arial", 10, s.otherColor, 0}), c.x + 112, c.y + 376, s.closeText, -1, -1,
              kAlignLeft, kAlignTop, Paint(s.otherColor));
}

void TScoreForm::Key(int32_t vk, bool) {
    // Both keys only close the window; the typed name is kept either way.
    if (vk == kVkEnter || vk == kVkEscape) done = true;
}

void TScoreForm::Char(uint8_t c) {
    // Typing is ignored when the score took no place. Characters below 32 other than backspace are
    // dropped, and the length is not limited here, since Encode cuts the name to 240.
    if (newPlace <= 0) return;
    if (c == 8) {
        if (!typed.empty()) typed.pop_back();
    } else if (c >= 32) {
        typed += char(c);
    }
}

void Highscore_Show(int32_t score) {
    // Adding before the window opens fixes the place and shifts the table, even when the window is
    // then refused.
    int32_t place = Highscore_Add("", score);
    if (!Forms_Begin()) {
        // Refused: the new entry keeps the empty name Enter would have left.
        return;
    }
    TScoreForm form(place);
    // Without a new entry there is nothing to answer, so no line is taken.
    if (!Forms_RunModal(form) && place > 0)
        if (std::optional<RAnswer> a = Forms_TakeAnswer()) form.typed = a->text;
    Forms_End();
    // Re-reads the place to keep the value that Highscore_Add stored and replaces only its name.
    if (place > 0) Highscore_Write(place, form.typed, Highscore_Read(place).value);
}

void Highscore_Draw(double x1, double y1, double x2, double y2) {
    const int32_t left = RoundToInt32(x1), top = RoundToInt32(y1);
    // One tenth of the given height per row, rounded.
    const int32_t width = RoundToInt32(x2 - x1), row = RoundToInt32((y2 - y1) / 10);
    const CFont& font = Text_Font();
    const RTextState& t = TextState();
    RTextPaint p;
    p.color = DrawState().colorWord;
    for (int32_t n = 1; n <= kHighscorePlaces; ++n) {
        const RHighscoreEntry e = Highscore_Read(n);
        const int32_t y = top + (n - 1) * row;
        Text_Draw(font, left, y, e.name, -1, -1, t.halign, t.valign, p);
        const std::string value = std::to_string(e.value);
        // Moves the value left by its own measured width, so that it ends at left + width, which
        // is x2 rounded.
        Text_Draw(font, left + width - Text_Width(font, value, -1), y, value, -1, -1, t.halign,
                  t.valign, p);
    }
}

} // namespace quarrow
