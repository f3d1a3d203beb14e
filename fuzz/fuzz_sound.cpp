// The sound files a game can carry or add: every format libsndfile reads and our MIDI reader
// with the synthesiser behind it, as the engine decodes them. Decoded lengths are capped lower
// than the engine's so each run stays short under the sanitizers.
#include "platform/Audio_File.h"

using namespace quarrow;

// libsndfile 1.2.0 leaves the Vorbis info of an Ogg stream that fails to open unfreed: a leak
// inside the libraries on bad input only, and not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto buffer = platform::DecodeSoundFile(bytes, 1, int64_t(1) << 18);
    if (buffer && buffer->samples.size() % 2 != 0) __builtin_trap();
    return 0;
}
