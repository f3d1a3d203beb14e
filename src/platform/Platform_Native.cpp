#include "platform/Platform_Native.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

namespace quarrow::platform {

std::shared_ptr<CSharedLibrary> CSharedLibrary::Open(const std::string& name) {
    if (name.empty()) return nullptr;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::shared_ptr<CSharedLibrary>(new CSharedLibrary(handle));
}

CSharedLibrary::~CSharedLibrary() {
    dlclose(handle_);
}

void* CSharedLibrary::Symbol(const std::string& name) const {
    if (name.empty()) return nullptr;
    return dlsym(handle_, name.c_str());
}

bool CallNative(void* proc, std::span<const RNativeArgument> args, bool stringResult, double& real,
                std::string& text) {
    if (!proc) return false;
    std::vector<ffi_type*> types;
    std::vector<void*> values;
    types.reserve(args.size());
    values.reserve(args.size());
    for (const RNativeArgument& a : args) {
        types.push_back(a.isString ? &ffi_type_pointer : &ffi_type_double);
        // libffi reads the arguments through these pointers and never writes them.
        values.push_back(a.isString ? const_cast<const char**>(&a.text)
                                    : static_cast<void*>(const_cast<double*>(&a.real)));
    }
    ffi_cif cif;
    ffi_type* result = stringResult ? &ffi_type_pointer : &ffi_type_double;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(args.size()), result, types.data()) != FFI_OK)
        return false;
    if (stringResult) {
        // A pointer result fills a whole ffi_arg.
        ffi_arg out = 0;
        ffi_call(&cif, FFI_FN(proc), &out, values.data());
        const char* s = reinterpret_cast<const char*>(uintptr_t(out));
        text = s ? std::string(s) : std::string();
    } else {
        double out = 0;
        ffi_call(&cif, FFI_FN(proc), &out, values.data());
        real = out;
    }
    return true;
}

void SetThreadNiceness(int offset) {
    // Read once, before the first change.
    static const int start = [] {
        errno = 0;
        int n = getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? n : 0;
    }();
    int target = std::clamp(start + offset, -20, 19);
    if (setpriority(PRIO_PROCESS, 0, target) == 0) return;
    // Without the privilege a thread may always become nicer, and less nice only down to 20
    // minus the soft limit: stop at the lowest value it may have.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return;
    const int granted =
        limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    const int lowest = std::max(target, std::min(current, granted));
    if (lowest != target) setpriority(PRIO_PROCESS, 0, std::clamp(lowest, -20, 19));
}

} // namespace quarrow::platform
