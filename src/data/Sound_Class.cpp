/*
 * Reads and writes a sound record field by field in one fixed order, with the sound file's bytes
 * present only behind a flag; Read and Write must keep that order.
 */
#include "data/Sound_Class.h"

namespace quarrow {

bool CSound::Read(CStream& s) {
    *this = CSound();
    if (s.ReadInteger() != kVersion) return false;
    kind = s.ReadInteger();
    fileType = s.ReadString();
    fileName = s.ReadString();
    // The flag decides whether a byte block follows; without it data stays empty, which differs
    // from present but zero-length.
    if (s.ReadBoolean()) data = std::move(s.ReadStream().Bytes());
    effects = s.ReadInteger();
    volume = s.ReadReal();
    pan = s.ReadReal();
    preload = s.ReadBoolean();
    return true;
}

void CSound::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(kind);
    s.WriteString(fileType);
    s.WriteString(fileName);
    s.WriteBoolean(data.has_value());
    if (data) s.WriteStream(CStream(*data));
    s.WriteInteger(effects);
    s.WriteReal(volume);
    s.WriteReal(pan);
    s.WriteBoolean(preload);
}

} // namespace quarrow
