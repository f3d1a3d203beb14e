/*
 * Reads and writes a script record, its version then its text; a wrong version leaves the text
 * empty.
 */
#include "data/Script_Class.h"

namespace quarrow {

bool CScript::Read(CStream& s) {
    text.clear();
    if (s.ReadInteger() != kVersion) return false;
    text = s.ReadString();
    return true;
}

void CScript::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(text);
}

} // namespace quarrow
