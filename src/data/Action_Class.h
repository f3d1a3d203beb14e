// CAction: one step of an event's or time line moment's action list, as stored.
#pragma once

#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quarrow {

// The compiled form of an action, made when the world prepares it.
struct RActionCode;

class CAction {
  public:
    static constexpr int32_t kVersion = 440;
    static constexpr int kMaxArguments = 8;

    int32_t libraryId = 0;
    int32_t actionId = 0;
    int32_t kind = 0; // 0 normal, 6 variable, 7 code; the rest structure the list
    bool mayBeRelative = false;
    bool isQuestion = false;
    bool hasTarget = false;
    int32_t executionType = 0; // 0 nothing, 1 call a function, 2 run code
    std::string functionName;  // kept so that writing back gives the stored bytes
    int32_t functionIndex = -1;
    std::string code;
    int32_t argumentCount = 0; // 0..8
    std::array<int32_t, kMaxArguments> argumentKinds{};
    int32_t appliesTo = -1; // -1 self, -2 other, >= 0 an object index
    bool relative = false;
    std::array<std::string, kMaxArguments> argumentTexts{};
    bool invert = false; // the stored "not": a question's answer is inverted
    // How many kinds and texts the record stores (0..8); the rest of the arrays stay default.
    int32_t storedKindCount = kMaxArguments;
    int32_t storedTextCount = kMaxArguments;
    // Made by preparation (null before); shared by copies of the action, and held by a run of
    // the action so that it outlives a change of the list it came from.
    std::shared_ptr<RActionCode> prepared;

    // Reads one action record starting at its version. A different version leaves the action
    // at its defaults and answers false: the rest of the record is unknown, so the caller must
    // not read on. A function action whose name resolves to nothing shows
    // "Failed to locate action function " + name and still loads.
    bool Read(CStream& s, const LoadContext& ctx);
    void Write(CStream& s) const;

    bool operator==(const CAction&) const = default;
};

} // namespace quarrow
