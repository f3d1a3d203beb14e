// Reads any bytes as an INI file, then reads and changes it: nothing may crash, a file read
// and written back unchanged keeps every byte, and a value written is the value read.
#include "system/File_Text.h"
#include "system/Ini_File.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CIniText ini(text);
    if (ini.Text() != text) std::abort();
    // Names and a value taken from the input's own lines.
    const size_t cut = text.find('\n');
    const std::string_view head = text.substr(0, cut == std::string_view::npos ? 0 : cut);
    const std::string section(head.substr(0, head.size() / 2));
    const std::string key = "k" + std::string(head.substr(head.size() / 2));
    ini.Read(section, key);
    ini.SectionHasKeys(section);
    // Values without line ends or surrounding blanks and quotes come back as written.
    const std::string value = "v" + std::to_string(size);
    if (section.find_first_of("[]\r\n") == std::string::npos &&
        key.find_first_of("=\r\n[;") == std::string::npos) {
        ini.Write(section, key, value);
        if (ini.Read(section, key) != value) std::abort();
        CIniText again(ini.Text());
        if (again.Text() != ini.Text()) std::abort();
    }
    ini.DeleteKey(section, key);
    ini.DeleteSection(section);
    IniRealValue(text);
    return 0;
}
