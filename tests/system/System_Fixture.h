// A game world with the system state, run inside a fresh folder that is the working directory
// for the test, and helpers to run code and read the messages it gave.
#pragma once

#include "../fixtures/Scratch_Folder.h"
#include "../world/World_Fixture.h"

#include "system/System_State.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quarrow::test {

class SystemTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
        // Each test has a store of its own.
        ::setenv("QUARROW_REGISTRY", (folder_.Path() / "store" / "registry.db").c_str(), 1);
        system_ = std::make_unique<CSystem>();
        AddObject("o");
        Start();
        self = Place(0);
    }
    void TearDown() override {
        system_.reset();
        std::filesystem::current_path(previous_);
        ::unsetenv("QUARROW_REGISTRY");
        WorldTest::TearDown();
    }
    RValue Call(const std::string& expr) { return Run(self, "return " + expr); }
    double Real(const std::string& expr) { return Call(expr).Real(); }
    std::string Str(const std::string& expr) { return std::string(Call(expr).Str()); }
    // The message of the one error given since the last call, or "" for none; the event
    // header in front of it is dropped.
    std::string TakeError() {
        const size_t n = errors.size();
        if (n == 0) return "";
        std::string e = errors.back();
        errors.clear();
        while (!e.empty() && e.back() == '|') e.pop_back();
        const size_t cut = e.rfind('|');
        std::string message = cut == std::string::npos ? e : e.substr(cut + 1);
        return n == 1 ? message : "(" + std::to_string(n) + " errors) " + message;
    }
    static std::string Bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

    CInstance* self = nullptr;

  private:
    ScratchFolder folder_;
    std::filesystem::path previous_;
    std::unique_ptr<CSystem> system_;
};

} // namespace quarrow::test
