// CSound: a sound resource as stored, plus the slots its preparation fills in.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class CSound {
  public:
    static constexpr int32_t kVersion = 800;

    int32_t kind = -1;    // 3: played through the multimedia player from a file
    std::string fileType; // extension of the source file, dot included
    std::string fileName;
    std::optional<std::vector<uint8_t>> data; // the sound file's bytes, when stored
    int32_t effects = 0;
    double volume = 1;
    double pan = 0;
    bool preload = true;
    int32_t sample = -1;       // prepared sample, not stored
    std::string temporaryFile; // written for the multimedia player, not stored

    // Reads a sound record starting at its version; false on a different version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    bool operator==(const CSound&) const = default;
};

} // namespace quarrow
