// Second compile phase: resolves names to functions, constants and variable ids, and
// number and string texts to values.
#pragma once

#include "script/Code_Phase1.h"
#include "script/Variable_Class.h"

#include <functional>
#include <string_view>
#include <vector>

namespace quarrow {

struct RToken2 {
    int32_t kind = kTokEnd;
    int32_t id = 0;
    RValue value;
    int32_t pos = 1;
};

using RTokenList2 = std::vector<RToken2>;

// Resource names that act as constants: objects, sprites, sounds, backgrounds, paths, fonts,
// time lines, scripts and rooms, in that order, then the trigger constants. The loader sets
// it; without one only script names are known.
using NameLookup = std::function<bool(std::string_view name, double& value)>;
void SetResourceNameLookup(NameLookup lookup);

// The value of a number token's text ("$" for hexadecimal, any number of dots).
double NumberValue(std::string_view text);

bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out);

} // namespace quarrow
