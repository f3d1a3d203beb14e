/*
 * Serialises included files. Each record is written to its own stream, compressed, and appended to
 * the chunk after the version and count; reading undoes this block by block. A record holds the
 * file's bytes only when the file is both stored and present.
 */
#include "data/DataNew_Class.h"

namespace quarrow {

bool CDataFile::Read(CStream& s) {
    if (s.ReadInteger() != kDataFileVersion) return false;
    fileName = s.ReadString();
    sourcePath = s.ReadString();
    stored = s.ReadBoolean();
    size = s.ReadInteger();
    dataPresent = s.ReadBoolean();
    // Cleared first so a record without stored data never keeps bytes from an earlier read.
    data.clear();
    // The same condition as in Write decides whether a stream follows; if the two disagreed, every
    // later field would be read out of place.
    if (stored && dataPresent) data = std::move(s.ReadStream().Bytes());
    exportMode = s.ReadInteger();
    exportFolder = s.ReadString();
    overwrite = s.ReadBoolean();
    freeAfterExport = s.ReadBoolean();
    removeAtGameEnd = s.ReadBoolean();
    return true;
}

void CDataFile::Write(CStream& s) const {
    s.WriteInteger(kDataFileVersion);
    s.WriteString(fileName);
    s.WriteString(sourcePath);
    s.WriteBoolean(stored);
    s.WriteInteger(size);
    s.WriteBoolean(dataPresent);
    if (stored && dataPresent) s.WriteStream(CStream(data));
    s.WriteInteger(exportMode);
    s.WriteString(exportFolder);
    s.WriteBoolean(overwrite);
    s.WriteBoolean(freeAfterExport);
    s.WriteBoolean(removeAtGameEnd);
}

bool ReadIncludedFileChunk(CStream& s, std::vector<CDataFile>& out) {
    out.clear();
    if (s.ReadInteger() != kDataFileVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 4); // each record is a compressed block with its length
    for (int32_t i = 0; i < n; ++i) {
        CStream record = s.ReadCompressedStream();
        out.emplace_back();
        if (!out.back().Read(record)) return false;
    }
    return true;
}

void WriteIncludedFileChunk(CStream& s, const std::vector<CDataFile>& files) {
    s.WriteInteger(kDataFileVersion);
    s.WriteInteger(int32_t(files.size()));
    for (const CDataFile& f : files) {
        CStream record;
        f.Write(record);
        s.WriteCompressedStream(record);
    }
}

} // namespace quarrow
