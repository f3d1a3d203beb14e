// Extension packages as stored in the game data: packages, their files, functions and
// constants, the substituted file data block, and the files unpacked at load.
#pragma once

#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kExtensionVersion = 700; // chunk and every record in it
inline constexpr const char* kExtensionLoadFailedMessage = "Error in loading extension packages.";

// Format constants of the byte substitution over a package's file data, shared by our reader
// and writer (data from other writers cannot be decoded with them). The seed's remainder by
// kSubstDivisor (truncated division) plus kSubstAddend is `first`, its quotient `second`; a
// negative one gets 256 added. Starting from the identity, exchange i = 1..kSubstExchanges
// swaps the neighbouring entries j and j + 1 with j = (i * first + second) mod kSubstModulus + 1
// (non-negative remainder), so entry 0 never moves and j + 1 stays within the table.
inline constexpr int32_t kSubstDivisor = 250;
inline constexpr int32_t kSubstAddend = 6;
inline constexpr int32_t kSubstModulus = 251; // prime: each pass of 251 exchanges visits every j
inline constexpr int32_t kSubstExchanges = 1021;

enum ExtensionFileKind : int32_t {
    kExtensionLibrary = 1,
    kExtensionScript = 2,
    kExtensionActions = 3, // action library: no data stored
    kExtensionOther = 4,
};

struct CExtensionConstant {
    std::string name;
    std::string value; // an expression

    bool Read(CStream& s);
    void Write(CStream& s) const;
    bool operator==(const CExtensionConstant&) const = default;
};

struct CExtensionFunction {
    std::string name;                   // what scripts call
    std::string externalName;           // the name inside the library or script file
    int32_t callType = 0;               // 12 cdecl, anything else stdcall
    int32_t id = 0;                     // index in the program-wide extension function tables
    int32_t argCount = 0;               // -1: any number
    std::array<int32_t, 17> argTypes{}; // 1 string, 2 real
    int32_t resultType = 2;             // 1 string, 2 real

    bool Read(CStream& s);
    void Write(CStream& s) const;
    // What loading does after reading: trimmed names, the name as external name when that is
    // empty, all argument types real beyond 4 arguments, a real result unless 1 or 2.
    void Normalise();
    bool operator==(const CExtensionFunction&) const = default;
};

struct CExtensionFile {
    std::string fileName;
    int32_t kind = kExtensionOther;
    std::string initFunction;
    std::string finalFunction;
    std::vector<CExtensionFunction> functions;
    std::vector<CExtensionConstant> constants;
    // The file's content from the data block (every kind but 3). Kinds 1 and 4 are also
    // written into the package folder; kind 2 holds the script text.
    std::vector<uint8_t> data;

    bool Read(CStream& s); // the record only; the content comes from the package's data block
    void Write(CStream& s) const;
    bool operator==(const CExtensionFile&) const = default;
};

struct CExtensionPackage {
    std::string name;
    std::string folderName; // the package's folder inside the temporary folder
    std::vector<CExtensionFile> files;
    int32_t seed = 0; // keys the substitution of the file data block

    // Reads the record, its file data and normalises the functions. Writes nothing to disk.
    bool Read(CStream& s);
    void Write(CStream& s) const;
    // Writes the files of kinds 1 and 4 as tempDir/folderName/fileName (the folder made first).
    // False when a name would leave tempDir or a write fails. An empty tempDir writes nothing
    // (readers that only inspect the game data).
    bool Unpack(const std::string& tempDir) const;
    bool operator==(const CExtensionPackage&) const = default;
};

// The forward table (plain byte -> stored byte) for `seed`.
std::array<uint8_t, 256> SubstitutionTable(int32_t seed);
// Decode and encode a file data block in place: the seed in bytes 0..3 keys the table; every
// byte from offset 5 on is replaced, the byte at offset 4 stays as stored. Unsubstitute leaves
// the position at 4, after the seed; a block shorter than the seed throws StreamError.
void Unsubstitute(CStream& block);
void Substitute(CStream& block);

// The extension packages chunk. Reading empties `out` first, unpacks each package's files into
// ctx.tempDir (none when it is empty), and on a failed package shows kExtensionLoadFailedMessage
// through ctx.showMessage and fails.
bool ReadExtensionChunk(CStream& s, const LoadContext& ctx, std::vector<CExtensionPackage>& out);
void WriteExtensionChunk(CStream& s, const std::vector<CExtensionPackage>& packages);

} // namespace quarrow
