/*
 * Reads and writes one background in two layouts: the plain game-data record (version, then image)
 * and the single-background file, whose compressed body also carries the flag and six integers.
 * LoadFromFile and SaveToFile wrap the file layout around a CStream that is loaded from or saved
 * to disk. LoadFromFile turns a StreamError from a damaged file into false with no image.
 */
#include "data/Background_Class.h"

#include "data/BM32_Effect.h"

namespace quarrow {

bool CBackground::Read(CStream& s) {
    if (s.ReadInteger() != kVersion) return false;
    // Reading into a local image means a failed read leaves the current image untouched.
    TBitmap32 img;
    if (!img.Read(s)) return false;
    image = std::move(img);
    return true;
}

void CBackground::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    image.Write(s);
}

bool CBackground::ReadFile(CStream& file) {
    // Cleared first so that every early false below leaves the background without image, while
    // fileFlag and fileValues change only on success.
    image = TBitmap32();
    if (file.ReadInteger() != kFileMagic) return false;
    CStream body = file.ReadCompressedStream();
    if (body.ReadInteger() != kVersion) return false;
    bool flag = body.ReadBoolean();
    std::array<int32_t, 6> values;
    for (int32_t& v : values) v = body.ReadInteger();
    TBitmap32 img;
    if (!img.Read(body)) return false;
    // Loaded pictures get the same edge treatment as sprite files.
    ColorBleed(img);
    image = std::move(img);
    fileFlag = flag;
    fileValues = values;
    return true;
}

void CBackground::WriteFile(CStream& file) const {
    CStream body;
    body.WriteInteger(kVersion);
    body.WriteBoolean(fileFlag);
    for (int32_t v : fileValues) body.WriteInteger(v);
    image.Write(body);
    file.WriteInteger(kFileMagic);
    file.WriteCompressedStream(body);
}

bool CBackground::LoadFromFile(const std::string& path) {
    CStream file;
    if (!file.LoadFromFile(path)) {
        image = TBitmap32();
        return false;
    }
    try {
        return ReadFile(file);
    } catch (const StreamError&) {
        image = TBitmap32();
        return false;
    }
}

bool CBackground::SaveToFile(const std::string& path) const {
    CStream file;
    WriteFile(file);
    return file.SaveToFile(path);
}

} // namespace quarrow
