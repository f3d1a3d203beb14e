// The rich-text reader on any bytes: it reads or fails, never crashes or grows without bound.
#include "forms/Rtf_Reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<quarrow::RRtfParagraph> out;
    std::string error;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    quarrow::Rtf_Read(in, out, error);
    // Also as the reader sees files that start right.
    quarrow::Rtf_Read(std::string("{\\rtf1 ") + std::string(in), out, error);
    quarrow::Rtf_Plain(in);
    return 0;
}
