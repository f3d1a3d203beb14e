// Project manifests on arbitrary text: the input becomes project.yaml in a scratch folder that
// also holds a small image, a code file and a data file, so that mutations reach the readers
// of every kind of project file.
#include "platform/Image_PNG.h"
#include "data/BM32_PNG.h"
#include "project/Project_Build.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace quarrow;

namespace {

// Kept alive to the very end: the exit handler that removes the folder runs after the
// destructors of statics made before it was registered.
const std::string& ProjectDir() {
    static const std::string* dir = new std::string([] {
        char tmpl[] = "/tmp/quarrow_fuzz_project_XXXXXX";
        const char* made = mkdtemp(tmpl);
        std::string d = made ? made : "/tmp/quarrow_fuzz_project";
        std::filesystem::create_directories(d);
        std::atexit([] { std::filesystem::remove_all(ProjectDir()); });
        TBitmap32 picture(2, 2);
        picture.pixels = {0xFF000000, 0x00FFFFFF, 0x80808080, 0xFF123456};
        std::vector<uint8_t> png = PNG_Encode(picture);
        std::ofstream(d + "/a.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::ofstream(d + "/a.qs", std::ios::binary) << "x = 1\ny = \"\xC3\xA9\"\n";
        std::ofstream(d + "/a.bin", std::ios::binary) << std::string("\0\1\2\3", 4);
        return d;
    }());
    return *dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = ProjectDir();
    std::ofstream(dir + "/project.yaml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CGameData game;
    std::string error;
    BuildProject(dir, game, error);
    return 0;
}
