// Native code a game names: shared libraries loaded by name, their functions called with
// reals and strings in the platform's C calling convention, and the share of the processor the
// game's thread asks for.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace quarrow::platform {

class CSharedLibrary {
  public:
    // Loads a library by host path, or by bare name from the system's library path; null when
    // it cannot be loaded. Closing happens when the last owner lets go.
    static std::shared_ptr<CSharedLibrary> Open(const std::string& name);
    ~CSharedLibrary();
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // The entry point with exactly this name; null when there is none.
    void* Symbol(const std::string& name) const;

  private:
    explicit CSharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

struct RNativeArgument {
    bool isString = false;
    double real = 0;
    const char* text = ""; // zero-terminated
};

// Calls `proc`: reals go as doubles, strings as pointers to their bytes. The result is a
// double, or a zero-terminated string that is copied (a null pointer reads as empty). False
// when the call cannot be prepared.
bool CallNative(void* proc, std::span<const RNativeArgument> args, bool stringResult, double& real,
                std::string& text);

// Makes the calling thread's niceness `offset` steps from the one the process started with
// (positive: nicer). An unprivileged process may not go below the limit the system grants it;
// such a request stops at the lowest value allowed.
void SetThreadNiceness(int offset);

} // namespace quarrow::platform
