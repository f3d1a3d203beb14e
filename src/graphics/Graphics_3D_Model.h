// Models: recorded lists of 3D drawing calls (primitives, vertices, shapes) that can be
// replayed anywhere and kept in a text file. The table hands out ids, reusing the lowest
// empty slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Kinds 0 and 1 begin and end a primitive, 2 to 9 are the vertex forms, 10 to 15 the shapes
// (block, cylinder, cone, ellipsoid, wall, floor); unused values are 0.
enum EModelRecord : int32_t {
    kModelBegin = 0,
    kModelEnd = 1,
    kModelVertex = 2,
    kModelVertexColor = 3,
    kModelVertexTexture = 4,
    kModelVertexTextureColor = 5,
    kModelVertexNormal = 6,
    kModelVertexNormalColor = 7,
    kModelVertexNormalTexture = 8,
    kModelVertexNormalTextureColor = 9,
    kModelBlock = 10,
    kModelCylinder = 11,
    kModelCone = 12,
    kModelEllipsoid = 13,
    kModelWall = 14,
    kModelFloor = 15,
};

struct RModelRecord {
    int32_t kind = 0;
    std::array<double, 10> values{};
    bool operator==(const RModelRecord&) const = default;
};

inline constexpr int32_t kModelFileVersion = 100;
// Bounds that keep a script or a file from taking all memory; beyond them is a reported
// error.
inline constexpr size_t kMaxModelRecords = 1000000;
inline constexpr int32_t kMaxModels = 100000;

class C3D_Model {
  public:
    // False, leaving the model as it was, when it already holds kMaxModelRecords.
    bool Add(const RModelRecord& record);
    void Clear() { records_.clear(); }
    const std::vector<RModelRecord>& Records() const { return records_; }
    void Assign(std::vector<RModelRecord> records) { records_ = std::move(records); }

  private:
    std::vector<RModelRecord> records_;
};

class C3D_ModelTable {
  public:
    // The new model's id; -1 when kMaxModels exist.
    int32_t Create();
    // Null for an id outside the table or an empty slot.
    C3D_Model* Get(int32_t id);
    void Destroy(int32_t id);
    void Clear() { slots_.clear(); }

  private:
    std::vector<std::unique_ptr<C3D_Model>> slots_;
};

// The file's text: the version, the record count and one line per record (the kind, then
// the ten values each after one space in fixed notation with four decimals), lines ended by
// CR LF.
std::string Model_Write(const std::vector<RModelRecord>& records);
// One value as the file writes it: rounded to ten significant digits, four decimals; a
// value of more than ten whole digits in scientific notation.
std::string Model_FormatReal(double value);

enum class EModelRead { Ok, BadVersion, Malformed, TooLarge };
// Reads the file's text: the version, the count and that many records of an integer kind
// from 0 to 15 and ten finite reals, separated by white space (what follows them is not
// read). Anything else leaves `out` empty.
EModelRead Model_Read(std::string_view text, std::vector<RModelRecord>& out);

} // namespace quarrow
