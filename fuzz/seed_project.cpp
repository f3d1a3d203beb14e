// Writes the seed corpus of fuzz_project: the manifests of the fixture and demo projects, with
// their file names pointed at the scratch folder's files.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int n = 0;
    for (const char* path : {QUARROW_FIXTURE_MANIFEST, QUARROW_DEMO_MANIFEST}) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        s = std::regex_replace(s, std::regex(R"([\w/]+\.png)"), "a.png");
        s = std::regex_replace(s, std::regex(R"([\w/]+\.qs)"), "a.qs");
        s = std::regex_replace(s, std::regex(R"((files|ext)/[\w.]+)"), "a.bin");
        std::ofstream(std::string(argv[1]) + "/seed_manifest_" + std::to_string(n++),
                      std::ios::binary)
            << s;
    }
    return 0;
}
