/*
 * Turns phase-one tokens into phase-two tokens by giving each name and literal its meaning. An
 * identifier before "(" becomes a function id. Any other identifier becomes a resource value, a
 * named constant or a variable id, tried in that order. Number and string texts become values.
 * Resource names come from a lookup that the loader installs in the shared script state, with
 * script names as the fallback.
 */
#include "script/Code_Phase2.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

namespace quarrow {

namespace {

// An installed lookup answers alone; without one, a script's index is its value.
bool ResourceValue(std::string_view name, double& value) {
    const NameLookup& lookup = ScriptState().resourceLookup;
    if (lookup) return lookup(name, value);
    int s = ScriptIndex(name);
    if (s < 0) return false;
    value = s;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Other characters count as 0; the tokenizer passes only hex digits after $.
    return 0;
}

} // namespace

void SetResourceNameLookup(NameLookup lookup) {
    ScriptState().resourceLookup = std::move(lookup);
}

double NumberValue(std::string_view text) {
    // Extended precision, as the value is built digit by digit.
    long double v = 0;
    size_t dollar = text.find('$');
    if (dollar != std::string_view::npos) {
        // Digits after the dollar are read in base 16, so $1F gives 31 and $ alone gives 0.
        for (char c : text.substr(dollar + 1)) v = v * 16 + HexDigit(c);
        return double(v);
    }
    bool fraction = false;
    long double scale = 1;
    for (char c : text) {
        // Every dot after the first changes nothing, so later digits keep extending the fraction:
        // 1.2.3 gives 1.23.
        if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            v = v * 10 + (c - '0');
        } else {
            scale /= 10;
            v = v + (c - '0') * scale;
        }
    }
    return double(v);
}

bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const RToken1& t = in[i];
        RToken2 r;
        r.kind = t.kind;
        r.pos = t.pos;
        if (t.kind == kTokIdentifier) {
            // An identifier followed by "(" must name a function or script; no other meaning is
            // tried for it.
            if (i + 1 < in.size() && in[i + 1].kind == kTokOpen) {
                int32_t f = FindFunction(t.text);
                if (f < 0) {
                    RecordError(code, t.pos, "Unknown function or script: " + t.text);
                    return false;
                }
                r.kind = kTokFunction;
                r.id = f;
            } else {
                double resource;
                // Resource names are tried first, so a resource shadows a constant or variable of
                // the same name.
                if (ResourceValue(t.text, resource)) {
                    r.kind = kTokValue;
                    r.value = RValue(resource);
                } else if (FindConstant(t.text, r.value)) {
                    r.kind = kTokValue;
                } else {
                    r.kind = kTokVariable;
                    r.id = IdOfName(t.text);
                }
            }
        } else if (t.kind == kTokNumber) {
            r.kind = kTokValue;
            r.value = RValue(NumberValue(t.text));
        } else if (t.kind == kTokString) {
            r.kind = kTokValue;
            r.value = RValue(t.text);
        }
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace quarrow
