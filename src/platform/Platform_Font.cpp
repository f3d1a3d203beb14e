#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_DRIVER_H
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>

namespace quarrow::platform {

namespace {

// One FreeType library for the process; fonts are opened on the one thread the runner has.
FT_Library Library() {
    struct Holder {
        FT_Library library = nullptr;
        Holder() {
            if (FT_Init_FreeType(&library) != 0) {
                library = nullptr;
                return;
            }
            // The classic TrueType hinting, which fits stems to whole pixels across as well as
            // down, as the system that games were made for renders its grey-scale text.
            FT_UInt version = TT_INTERPRETER_VERSION_35;
            FT_Property_Set(library, "truetype", "interpreter-version", &version);
        }
        ~Holder() {
            if (library) FT_Done_FreeType(library);
        }
    };
    static Holder holder;
    return holder.library;
}

// fontconfig with its configuration loaded once, and released at exit (what it keeps would
// otherwise count as leaked).
bool Fontconfig() {
    struct Holder {
        bool ready = FcInit() == FcTrue;
        ~Holder() {
            if (ready) FcFini();
        }
    };
    static Holder holder;
    return holder.ready;
}

// n / d rounded half up, for non-negative n and positive d.
int32_t RoundedRatio(int64_t n, int64_t d) {
    return int32_t((2 * n + d) / (2 * d));
}

// Coverage 0 ... 255 of a pixel of a rendered glyph; grey-scale and one-bit bitmaps only.
int32_t Coverage(const FT_Bitmap& bitmap, int32_t x, int32_t y) {
    const int32_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    const int32_t stored = bitmap.pitch < 0 ? int32_t(bitmap.rows) - 1 - y : y;
    const uint8_t* row = bitmap.buffer + size_t(stored) * size_t(pitch);
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    case FT_PIXEL_MODE_GRAY:
        return std::min(row[x] * 255 / std::max<int32_t>(bitmap.num_grays - 1, 1), 255);
    default:
        return 0;
    }
}

} // namespace

int32_t FontPixelSize(int32_t points) {
    // As a font height is asked of the system: the magnitude, scaled and rounded half up.
    const int64_t p = std::llabs(int64_t(points));
    return int32_t(std::clamp<int64_t>((p * 96 + 36) / 72, 1, kMaxFontPixels));
}

struct CPlatformFont::Impl {
    FT_Face face = nullptr;
    std::string file;
    std::string family;
    int32_t pixels = 1;
    int32_t height = 1;
    int32_t ascent = 1;
    bool embolden = false;

    ~Impl() {
        if (face) FT_Done_Face(face);
    }

    // Loads the glyph of `cp` (the missing-glyph shape when the font lacks it); with `render`
    // also its coverage bitmap. False when the font cannot give it.
    bool Load(char32_t cp, bool render) const {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        return true;
    }

    int32_t Advance() const {
        // 26.6 fixed point; hinted advances are whole pixels already.
        return int32_t((face->glyph->advance.x + 32) >> 6);
    }
};

CPlatformFont::CPlatformFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CPlatformFont::~CPlatformFont() = default;

std::unique_ptr<CPlatformFont> CPlatformFont::Open(const std::string& family, int32_t points,
                                                   bool bold, bool italic, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return std::unique_ptr<CPlatformFont>();
    };
    FT_Library library = Library();
    if (!library) return fail("FreeType cannot be initialised");
    if (!Fontconfig()) return fail("fontconfig cannot be initialised");

    auto impl = std::make_unique<Impl>();
    impl->pixels = FontPixelSize(points);

    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return fail("out of memory");
    // A name with a NUL in it ends there, as the system's own font names do.
    const std::string name(family.c_str());
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(impl->pixels));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return fail("no font matches \"" + name + "\"");

    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        impl->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily)
        impl->family = reinterpret_cast<const char*>(matchedFamily);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    FT_Matrix shear{0x10000, 0, 0, 0x10000};
    bool transform = false;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        shear.xx = FT_Fixed(matrix->xx * 0x10000);
        shear.xy = FT_Fixed(matrix->xy * 0x10000);
        shear.yx = FT_Fixed(matrix->yx * 0x10000);
        shear.yy = FT_Fixed(matrix->yy * 0x10000);
        transform = shear.xx != 0x10000 || shear.xy != 0 || shear.yx != 0 || shear.yy != 0x10000;
    }
    impl->embolden = embolden == FcTrue;
    FcPatternDestroy(match);
    if (impl->file.empty()) return fail("no font file for \"" + name + "\"");

    if (FT_New_Face(library, impl->file.c_str(), index, &impl->face) != 0) {
        impl->face = nullptr;
        return fail("cannot load the font file " + impl->file);
    }
    FT_Face face = impl->face;
    if (FT_IS_SCALABLE(face)) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(impl->pixels)) != 0)
            return fail("cannot size the font " + impl->file);
    } else {
        if (face->num_fixed_sizes <= 0) return fail("the font " + impl->file + " has no sizes");
        // The strike closest to the asked height.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].height - impl->pixels) <
                std::abs(face->available_sizes[best].height - impl->pixels))
                best = i;
        if (FT_Select_Size(face, best) != 0) return fail("cannot size the font " + impl->file);
    }
    if (transform) FT_Set_Transform(face, &shear, nullptr);

    // Line height and baseline from the font's Windows metrics when it has them, as the
    // system that games were made for measures them; else from the face's own ascender and
    // descender.
    const TT_OS2* os2 = FT_IS_SFNT(face)
                            ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))
                            : nullptr;
    const int64_t em = face->units_per_EM;
    if (os2 && os2->version != 0xFFFF && em > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        impl->height =
            RoundedRatio((int64_t(os2->usWinAscent) + os2->usWinDescent) * impl->pixels, em);
        impl->ascent = RoundedRatio(int64_t(os2->usWinAscent) * impl->pixels, em);
    } else {
        const int64_t ascender = face->size->metrics.ascender;
        const int64_t descender = face->size->metrics.descender;
        impl->ascent = int32_t((ascender + 32) >> 6);
        impl->height = int32_t((ascender - descender + 32) >> 6);
    }
    // Bounded by the pixel size's own range, whatever the tables say.
    impl->height = std::clamp(impl->height, 1, 4 * kMaxFontPixels);
    impl->ascent = std::clamp(impl->ascent, 0, impl->height);
    return std::unique_ptr<CPlatformFont>(new CPlatformFont(std::move(impl)));
}

const std::string& CPlatformFont::File() const {
    return impl_->file;
}
const std::string& CPlatformFont::Family() const {
    return impl_->family;
}
int32_t CPlatformFont::PixelSize() const {
    return impl_->pixels;
}
int32_t CPlatformFont::TextHeight() const {
    return impl_->height;
}
int32_t CPlatformFont::Ascent() const {
    return impl_->ascent;
}

bool CPlatformFont::AbcWidths(char32_t cp, RAbcWidths& out) const {
    out = RAbcWidths{};
    if (!FT_IS_SCALABLE(impl_->face)) return false;
    if (!impl_->Load(cp, true)) return true;
    // The black box: the columns that hold ink, which may be fewer than the bitmap's.
    const FT_Bitmap& bitmap = impl_->face->glyph->bitmap;
    int32_t left = int32_t(bitmap.width), right = -1;
    for (int32_t x = 0; x < int32_t(bitmap.width); ++x)
        for (int32_t y = 0; y < int32_t(bitmap.rows); ++y)
            if (Coverage(bitmap, x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                break;
            }
    if (right >= left) {
        out.a = impl_->face->glyph->bitmap_left + left;
        out.b = right - left + 1;
    }
    out.c = impl_->Advance() - out.a - out.b;
    return true;
}

int32_t CPlatformFont::TextWidth(char32_t cp) const {
    return impl_->Load(cp, false) ? impl_->Advance() : 0;
}

void CPlatformFont::Draw(char32_t cp, int32_t penX, int32_t penY, std::span<uint8_t> canvas,
                         int32_t width, int32_t height) const {
    if (width <= 0 || height <= 0 || canvas.size() < size_t(width) * size_t(height)) return;
    if (!impl_->Load(cp, true)) return;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int32_t left = penX + slot->bitmap_left;
    const int32_t top = penY + impl_->ascent - slot->bitmap_top;
    for (int32_t row = 0; row < int32_t(bitmap.rows); ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= height) continue;
        for (int32_t col = 0; col < int32_t(bitmap.width); ++col) {
            const int32_t x = left + col;
            if (x < 0 || x >= width) continue;
            const int32_t cover = Coverage(bitmap, col, row);
            if (cover <= 0) continue;
            uint8_t& dst = canvas[size_t(y) * size_t(width) + size_t(x)];
            dst = uint8_t(dst + ((255 - dst) * cover + 127) / 255);
        }
    }
}

} // namespace quarrow::platform
