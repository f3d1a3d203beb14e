/*
 * Bridges game names in Windows-1252 and host paths in UTF-8. A game's name becomes UTF-8 before
 * the platform maps it, and a host path comes back through GameFileName.
 */
#include "data/Game_Path.h"

#include "data/Text_Encoding.h"

#include <algorithm>

namespace quarrow {

std::optional<std::string> GameHostPath(std::string_view name, platform::EPathUse use) {
    return platform::HostPath(Windows1252ToUtf8(name), use);
}

std::string GameFileName(std::string_view hostName) {
    std::string out;
    std::string_view rest = hostName;
    for (;;) {
        EncodingError error;
        std::string part;
        if (Utf8ToWindows1252(rest, part, &error)) return out + part;
        std::string head;
        Utf8ToWindows1252(rest.substr(0, error.offset), head);
        out += head + "?";
        size_t skip = 1;
        if (!error.invalidUtf8) {
            const auto lead = static_cast<unsigned char>(rest[error.offset]);
            // A character that is valid UTF-8 but missing from the code page is skipped whole, by
            // the length its lead byte gives. For example, "x漢y" fails at offset 1, the lead byte
            // 0xE6 gives a length of 3, and the result is "x?y". Invalid bytes are skipped one at
            // a time.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        rest.remove_prefix(std::min(rest.size(), error.offset + skip));
    }
}

std::string GameFormPath(std::string_view hostPath) {
    return GameFileName(platform::GameFormPath(hostPath));
}

} // namespace quarrow
