// Expected record bytes laid out by hand, independently of CStream's writers.
#pragma once

#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::test {

struct Bytes {
    std::vector<uint8_t> b;

    Bytes& I(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(u >> (8 * k)));
        return *this;
    }
    Bytes& B(bool v) { return I(v ? 1 : 0); }
    Bytes& D(double v) {
        uint64_t u = std::bit_cast<uint64_t>(v);
        for (int k = 0; k < 8; ++k) b.push_back(uint8_t(u >> (8 * k)));
        return *this;
    }
    Bytes& S(std::string_view s) {
        I(int32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& r) {
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    CStream Stream() const { return CStream(b); }
};

// A loader context that knows a few function names and backgrounds and records messages.
struct FakeLoader {
    std::map<std::string, int> functions;
    std::map<int, std::pair<int, int>> backgrounds; // index -> image width, height
    std::vector<std::string> messages;

    LoadContext Context() {
        LoadContext ctx;
        ctx.resolveFunction = [this](const std::string& name) {
            auto it = functions.find(name);
            return it == functions.end() ? -1 : it->second;
        };
        ctx.showMessage = [this](const std::string& text) { messages.push_back(text); };
        ctx.backgroundSize = [this](int index, int& w, int& h) {
            auto it = backgrounds.find(index);
            if (it == backgrounds.end()) return false;
            w = it->second.first;
            h = it->second.second;
            return true;
        };
        return ctx;
    }
};

// Writes a record with its own writer and returns the bytes.
template <class T> std::vector<uint8_t> Written(const T& record) {
    CStream s;
    record.Write(s);
    return s.Bytes();
}

} // namespace quarrow::test
