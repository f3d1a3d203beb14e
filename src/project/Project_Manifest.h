// Reading a project manifest: YAML nodes that know their file and line, so every complaint
// names both, and typed access that turns values into game data (Windows-1252 text, 32-bit
// integers, colours).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace quarrow::project {

// A complaint about the project, already in the form "FILE:LINE: message" (or "FILE: message"
// when no line applies).
class ProjectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message);

// Text of a project file converted for the game: UTF-8 (an initial byte-order mark dropped)
// to Windows-1252, and for code every line end as CR LF. A character without a Windows-1252
// form, or malformed UTF-8, fails naming `file` and the line, counted from `firstLine` (the
// line the text starts on).
std::string ConvertText(std::string_view utf8, const std::string& file, int firstLine, bool code);

// One name-to-value table for values that may be written as a word.
using NameTable = std::vector<std::pair<std::string_view, int32_t>>;

// A manifest file: its name in complaints and its text (to tell block scalars apart).
struct SourceFile {
    std::string path;
    std::string text;
};

class Node {
  public:
    Node(YAML::Node node, const SourceFile* source) : node_(std::move(node)), source_(source) {}

    const std::string& File() const { return source_->path; }
    int Line() const; // 1-based
    [[noreturn]] void Fail(const std::string& message) const;

    bool IsNull() const { return node_.IsNull(); }
    bool IsMap() const { return node_.IsMap(); }
    bool IsList() const { return node_.IsSequence(); }
    bool IsScalar() const { return node_.IsScalar(); }

    // The items of a list (`what` names it in the complaint when this is no list). A null
    // node is an empty list.
    std::vector<Node> Items(std::string_view what) const;

    // Typed values; `what` names the value in complaints ("'depth' must be an integer").
    int32_t Int(std::string_view what) const;
    // An integer, or a word from `names`.
    int32_t Enum(std::string_view what, const NameTable& names) const;
    double Real(std::string_view what) const;
    bool Bool(std::string_view what) const;
    // A colour as the game stores it (blue-green-red): an integer, or "#RRGGBB".
    int32_t Colour(std::string_view what) const;
    // The scalar as written in the manifest (UTF-8); null reads as empty.
    std::string Utf8(std::string_view what) const;
    // The scalar as game text (Windows-1252); with `code`, line ends become CR LF.
    std::string Text(std::string_view what, bool code = false) const;
    // The line the scalar's text starts on (a block scalar's is the one after its indicator).
    int TextLine() const;

    const YAML::Node& Raw() const { return node_; }
    // A node of the same file.
    Node Child(YAML::Node node) const { return Node(std::move(node), source_); }

  private:
    std::string Scalar(std::string_view what, const char* kind) const;
    YAML::Node node_;
    const SourceFile* source_;
};

// A mapping whose keys are checked against the ones it may hold, so a misspelt key is an
// error instead of being ignored.
class MapNode {
  public:
    // `what` names the mapping in complaints ("sprite", "settings").
    MapNode(const Node& node, std::string_view what, std::initializer_list<std::string_view> keys);

    const Node& Self() const { return self_; }
    bool Has(std::string_view key) const;
    std::optional<Node> Get(std::string_view key) const;
    Node Need(std::string_view key) const; // fails naming the missing key

    int32_t Int(std::string_view key, int32_t fallback) const;
    double Real(std::string_view key, double fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    int32_t Colour(std::string_view key, int32_t fallback) const;
    int32_t Enum(std::string_view key, const NameTable& names, int32_t fallback) const;
    std::string Text(std::string_view key, const std::string& fallback = {}) const;

  private:
    Node self_;
    std::vector<std::pair<std::string, Node>> entries_;
};

// Parses a manifest file into its root node. Anchors and
// aliases are refused: they let a few lines stand for an exponential amount of data.
Node ParseManifest(const SourceFile& source);

} // namespace quarrow::project
