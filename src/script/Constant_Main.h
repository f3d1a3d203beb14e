// The constant table: built-in constants, then the game's and extensions' constants.
#pragma once

#include "script/Variable_Class.h"

#include <span>
#include <string>
#include <string_view>

namespace quarrow {

class CInstance;
class CScriptState;

void AddConstant(std::string_view name, const RValue& value);
void AddConstant(CScriptState& state, std::string_view name, const RValue& value);
// Searches from the most recent definition back, so a later one hides an earlier one.
bool FindConstant(std::string_view name, RValue& out);
int ConstantCount();
// Empties the table and enters the built-in constants in their order (a state starts so).
void InitConstants();
void InitConstants(CScriptState& state);

// The built-in constants in table order; groups name the ones that number keys and events.
enum class EConstantGroup { Other, Keys, MouseEvents, OtherEvents };
struct RBuiltInConstant {
    std::string name;
    double value;
    EConstantGroup group;
};
std::span<const RBuiltInConstant> BuiltInConstants();

// Defines a game or extension constant: the name is trimmed of blanks and must be an
// identifier; the value text is compiled as an expression and run for `temporary` (an
// instance with all fields zero, as self and other; null is enough for constant values).
// A value whose run fails becomes the string "ERROR". False, with the message to show in
// `message`, when the name is not valid or the value does not compile.
bool DefineConstant(std::string_view name, std::string_view valueText, CInstance* temporary,
                    std::string& message);
// DefineConstant's checks without running the value (tools check code they must not run);
// `name` comes back trimmed.
bool CheckConstant(std::string_view& name, std::string_view valueText, std::string& message);

} // namespace quarrow
