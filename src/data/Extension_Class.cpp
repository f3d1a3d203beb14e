/*
 * Reads and writes the extension packages chunk. Each package record lists its files, and each
 * file lists its functions and constants. After the list comes one data block holding a seed and
 * the compressed contents of every file not of kind 3, in list order, byte-substituted from offset
 * 5 on with a table built from that seed. Reading a package undoes the substitution, hands each
 * file its content and normalises the functions. The chunk reader then unpacks library and other
 * files under the temporary folder.
 */
#include "data/Extension_Class.h"

#include "platform/Support_File.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace quarrow {

namespace {

// Smallest stored size of each record, for checking counts against the bytes left.
constexpr size_t kMinConstantBytes = 3 * 4;
// Version, two string lengths, callType, id and argCount, then 17 argument types and the result
// type.
constexpr size_t kMinFunctionBytes = 6 * 4 + 17 * 4 + 4;
// Version, three string lengths, kind, and the function and constant counts.
constexpr size_t kMinFileBytes = 7 * 4;
constexpr size_t kMinPackageBytes = 5 * 4;

std::string Trimmed(const std::string& s) {
    // Bytes are cast to uint8_t so that those of 128 and above do not compare as negative and get
    // trimmed along with spaces and control characters.
    size_t begin = 0, end = s.size();
    while (begin < end && uint8_t(s[begin]) <= ' ') ++begin;
    while (end > begin && uint8_t(s[end - 1]) <= ' ') --end;
    return s.substr(begin, end - begin);
}

int64_t NonNegativeModulo(int64_t v, int64_t m) {
    // Adding m back lifts a negative remainder: v = -7 and m = 251 give -7, then 244, then 244.
    return ((v % m) + m) % m;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::error_code ec;
    // Never write through a link or over a folder.
    auto type = fs::symlink_status(path, ec).type();
    // symlink_status does not follow a link. A missing path reports not_found, which is let
    // through so that new files can be made.
    if (type != fs::file_type::not_found && type != fs::file_type::regular) return false;
    return CStream(data).SaveToFile(path);
}

} // namespace

bool CExtensionConstant::Read(CStream& s) {
    if (s.ReadInteger() != kExtensionVersion) return false;
    name = s.ReadString();
    value = s.ReadString();
    return true;
}

void CExtensionConstant::Write(CStream& s) const {
    s.WriteInteger(kExtensionVersion);
    s.WriteString(name);
    s.WriteString(value);
}

bool CExtensionFunction::Read(CStream& s) {
    if (s.ReadInteger() != kExtensionVersion) return false;
    name = s.ReadString();
    externalName = s.ReadString();
    callType = s.ReadInteger();
    id = s.ReadInteger();
    argCount = s.ReadInteger();
    for (int32_t& t : argTypes) t = s.ReadInteger();
    resultType = s.ReadInteger();
    return true;
}

void CExtensionFunction::Write(CStream& s) const {
    s.WriteInteger(kExtensionVersion);
    s.WriteString(name);
    s.WriteString(externalName);
    s.WriteInteger(callType);
    s.WriteInteger(id);
    s.WriteInteger(argCount);
    for (int32_t t : argTypes) s.WriteInteger(t);
    s.WriteInteger(resultType);
}

void CExtensionFunction::Normalise() {
    name = Trimmed(name);
    externalName = Trimmed(externalName);
    if (externalName.empty()) externalName = name;
    if (argCount > 4) argTypes.fill(2);
    if (resultType != 1 && resultType != 2) resultType = 2;
}

bool CExtensionFile::Read(CStream& s) {
    if (s.ReadInteger() != kExtensionVersion) return false;
    fileName = s.ReadString();
    kind = s.ReadInteger();
    initFunction = s.ReadString();
    finalFunction = s.ReadString();
    functions.clear();
    constants.clear();
    int32_t n = s.ReadInteger();
    s.CheckCount(n, kMinFunctionBytes);
    for (int32_t i = 0; i < n; ++i) {
        functions.emplace_back();
        if (!functions.back().Read(s)) return false;
    }
    n = s.ReadInteger();
    s.CheckCount(n, kMinConstantBytes);
    for (int32_t i = 0; i < n; ++i) {
        constants.emplace_back();
        if (!constants.back().Read(s)) return false;
    }
    return true;
}

void CExtensionFile::Write(CStream& s) const {
    s.WriteInteger(kExtensionVersion);
    s.WriteString(fileName);
    s.WriteInteger(kind);
    s.WriteString(initFunction);
    s.WriteString(finalFunction);
    s.WriteInteger(int32_t(functions.size()));
    for (const CExtensionFunction& f : functions) f.Write(s);
    s.WriteInteger(int32_t(constants.size()));
    for (const CExtensionConstant& c : constants) c.Write(s);
}

bool CExtensionPackage::Read(CStream& s) {
    if (s.ReadInteger() != kExtensionVersion) return false;
    name = s.ReadString();
    folderName = s.ReadString();
    files.clear();
    int32_t n = s.ReadInteger();
    s.CheckCount(n, kMinFileBytes);
    for (int32_t i = 0; i < n; ++i) {
        files.emplace_back();
        if (!files.back().Read(s)) return false;
    }
    CStream block = s.ReadStream();
    Unsubstitute(block);
    // Unsubstitute leaves the position after the seed; returning to 0 reads the seed again, whose
    // four bytes were never replaced.
    block.Seek(0);
    seed = block.ReadInteger();
    for (CExtensionFile& f : files) {
        // Files of kind 3 have no content in the block, so skipping them keeps each later file on
        // its own compressed stream, in the order Write used.
        if (f.kind == kExtensionActions) continue;
        f.data = std::move(block.ReadCompressedStream().Bytes());
    }
    for (CExtensionFile& f : files)
        for (CExtensionFunction& fn : f.functions) fn.Normalise();
    return true;
}

void CExtensionPackage::Write(CStream& s) const {
    s.WriteInteger(kExtensionVersion);
    s.WriteString(name);
    s.WriteString(folderName);
    s.WriteInteger(int32_t(files.size()));
    for (const CExtensionFile& f : files) f.Write(s);
    CStream block;
    block.WriteInteger(seed);
    for (const CExtensionFile& f : files)
        if (f.kind != kExtensionActions) block.WriteCompressedStream(CStream(f.data));
    Substitute(block);
    s.WriteStream(block);
}

bool CExtensionPackage::Unpack(const std::string& tempDir) const {
    if (tempDir.empty()) return true;
    std::string folder;
    for (const CExtensionFile& f : files) {
        if (f.kind != kExtensionLibrary && f.kind != kExtensionOther) continue;
        // The package folder is made only when the first library or other file comes up, so a
        // package without such files creates nothing.
        if (folder.empty()) {
            std::optional<std::string> joined = platform::JoinInside(tempDir, folderName);
            if (!joined) return false;
            std::error_code ec;
            fs::create_directories(*joined, ec);
            // The folder is checked against tempDir again once it exists on disk.
            if (ec || !platform::IsInsideFolder(tempDir, *joined)) return false;
            folder = *joined;
        }
        std::optional<std::string> path = platform::JoinInside(folder, f.fileName);
        // The comparison with the folder rejects a file name that resolves to the folder itself.
        if (!path || *path == folder || !platform::IsInsideFolder(folder, *path)) return false;
        if (!WriteFile(*path, f.data)) return false;
    }
    return true;
}

std::array<uint8_t, 256> SubstitutionTable(int32_t seed) {
    int64_t first = seed % kSubstDivisor + kSubstAddend;
    int64_t second = seed / kSubstDivisor;
    // Seed 1000 gives first = 0 + 6 = 6 and second = 4. Seed -10 gives a remainder of -10, plus 6
    // is -4, raised to 252, and second is 0.
    if (first < 0) first += 256;
    if (second < 0) second += 256;
    std::array<uint8_t, 256> table;
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint8_t(k);
    for (int64_t i = 1; i <= kSubstExchanges; ++i) {
        // For seed 1000, exchange 1 gives j = (6 + 4) mod 251 + 1 = 11 and swaps entries 11 and
        // 12. Since j runs from 1 to 251, j + 1 is at most 252.
        size_t j = size_t(NonNegativeModulo(i * first + second, kSubstModulus) + 1);
        std::swap(table[j], table[j + 1]);
    }
    return table;
}

void Unsubstitute(CStream& block) {
    block.Seek(0);
    std::array<uint8_t, 256> table = SubstitutionTable(block.ReadInteger());
    std::array<uint8_t, 256> inverse;
    // The table is built only from swaps, so it is a permutation and this inverse is exact.
    for (int k = 0; k < 256; ++k) inverse[table[size_t(k)]] = uint8_t(k);
    std::vector<uint8_t>& bytes = block.Bytes();
    for (size_t i = 5; i < bytes.size(); ++i) bytes[i] = inverse[bytes[i]];
}

void Substitute(CStream& block) {
    // The position is saved and restored so encoding does not move it; Unsubstitute, by contrast,
    // leaves it at 4.
    size_t position = block.Position();
    block.Seek(0);
    std::array<uint8_t, 256> table = SubstitutionTable(block.ReadInteger());
    std::vector<uint8_t>& bytes = block.Bytes();
    for (size_t i = 5; i < bytes.size(); ++i) bytes[i] = table[bytes[i]];
    block.Seek(position);
}

bool ReadExtensionChunk(CStream& s, const LoadContext& ctx, std::vector<CExtensionPackage>& out) {
    out.clear();
    if (s.ReadInteger() != kExtensionVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, kMinPackageBytes);
    for (int32_t i = 0; i < n; ++i) {
        CExtensionPackage package;
        // Each package is unpacked straight after it is read. Packages read before a failure
        // therefore stay in `out` and keep their files on disk.
        if (!package.Read(s) || !package.Unpack(ctx.tempDir)) {
            if (ctx.showMessage) ctx.showMessage(kExtensionLoadFailedMessage);
            return false;
        }
        out.push_back(std::move(package));
    }
    return true;
}

void WriteExtensionChunk(CStream& s, const std::vector<CExtensionPackage>& packages) {
    s.WriteInteger(kExtensionVersion);
    s.WriteInteger(int32_t(packages.size()));
    for (const CExtensionPackage& p : packages) p.Write(s);
}

} // namespace quarrow
