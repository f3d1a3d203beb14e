// Included files: the record of a file carried in the game data, and the chunk listing them.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kDataFileVersion = 800; // chunk and record

// Where an included file is exported to.
enum DataFileExport : int32_t {
    kExportNone = 0,
    kExportTempFolder = 1,
    kExportGameFolder = 2, // the working directory
    kExportGivenFolder = 3,
};

struct CDataFile {
    std::string fileName;
    std::string sourcePath;
    bool stored = false; // the file's data is part of the game
    int32_t size = 0;
    bool dataPresent = false;
    std::vector<uint8_t> data; // stored only when `stored` and `dataPresent` are both true
    int32_t exportMode = kExportGameFolder;
    std::string exportFolder;
    bool overwrite = false;
    bool freeAfterExport = true;
    bool removeAtGameEnd = true;

    bool Read(CStream& s);
    void Write(CStream& s) const;
    bool operator==(const CDataFile&) const = default;
};

// Version 800, count, then one compressed block per file holding its record. Reading empties
// `out` first.
bool ReadIncludedFileChunk(CStream& s, std::vector<CDataFile>& out);
void WriteIncludedFileChunk(CStream& s, const std::vector<CDataFile>& files);

} // namespace quarrow
