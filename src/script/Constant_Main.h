// The constant table: built-in constants, then the game's and extensions' constants.
#pragma once

#include "script/Variable_Class.h"

#include <string>
#include <string_view>

namespace quarrow {

void AddConstant(std::string_view name, const RValue& value);
// Searches from the most recent definition back, so a later one hides an earlier one.
bool FindConstant(std::string_view name, RValue& out);
int ConstantCount();
// Empties the table and enters the built-in constants in their order.
void InitConstants();

} // namespace quarrow
