/*
 * Reads and writes one action record field by field, with Write emitting exactly the order Read
 * expects, so a loaded action written back gives the stored bytes. Read also turns the function
 * name into an index through the load context. A function-call action whose name does not resolve
 * is reported, but the action still loads.
 */
#include "data/Action_Class.h"

#include <algorithm>

namespace quarrow {

bool CAction::Read(CStream& s, const LoadContext& ctx) {
    *this = CAction();
    if (s.ReadInteger() != kVersion) return false;
    libraryId = s.ReadInteger();
    actionId = s.ReadInteger();
    kind = s.ReadInteger();
    mayBeRelative = s.ReadBoolean();
    isQuestion = s.ReadBoolean();
    hasTarget = s.ReadBoolean();
    executionType = s.ReadInteger();
    functionName = s.ReadString();
    code = s.ReadString();
    argumentCount = s.ReadInteger();
    // Preparation indexes the fixed argument arrays up to this count.
    if (argumentCount > kMaxArguments) return false;
    // Only an upper bound rejects the record; a negative count is stored as 0, so -3 reads no
    // kinds and the next field follows at once.
    int32_t m = s.ReadInteger();
    if (m > kMaxArguments) return false;
    storedKindCount = m > 0 ? m : 0;
    for (int32_t i = 0; i < storedKindCount; ++i) argumentKinds[size_t(i)] = s.ReadInteger();
    appliesTo = s.ReadInteger();
    relative = s.ReadBoolean();
    m = s.ReadInteger();
    if (m > kMaxArguments) return false;
    storedTextCount = m > 0 ? m : 0;
    for (int32_t i = 0; i < storedTextCount; ++i) argumentTexts[size_t(i)] = s.ReadString();
    invert = s.ReadBoolean();

    // Without a resolver the index stays -1, so a function-call action (execution type 1) still
    // gets the message when showMessage is set.
    functionIndex = ctx.resolveFunction ? ctx.resolveFunction(functionName) : -1;
    if (executionType == 1 && functionIndex == -1 && ctx.showMessage)
        ctx.showMessage("Failed to locate action function " + functionName);
    return true;
}

void CAction::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(libraryId);
    s.WriteInteger(actionId);
    s.WriteInteger(kind);
    s.WriteBoolean(mayBeRelative);
    s.WriteBoolean(isQuestion);
    s.WriteBoolean(hasTarget);
    s.WriteInteger(executionType);
    s.WriteString(functionName);
    s.WriteString(code);
    s.WriteInteger(argumentCount);
    // Clamping keeps the written count equal to the number of entries written, so Read, which
    // accepts 0 ... 8, can parse the record back.
    int32_t kinds = std::clamp(storedKindCount, 0, kMaxArguments);
    s.WriteInteger(kinds);
    for (int32_t i = 0; i < kinds; ++i) s.WriteInteger(argumentKinds[size_t(i)]);
    s.WriteInteger(appliesTo);
    s.WriteBoolean(relative);
    int32_t texts = std::clamp(storedTextCount, 0, kMaxArguments);
    s.WriteInteger(texts);
    for (int32_t i = 0; i < texts; ++i) s.WriteString(argumentTexts[size_t(i)]);
    s.WriteBoolean(invert);
}

} // namespace quarrow
