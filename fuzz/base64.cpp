// Base64 text arrives from the course server and the settings store.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "course/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = dg::Base64Decode(text)) {
        // Accepted text is canonical up to the unused bits of the last group.
        if (dg::Base64Encode(*bytes).size() != size) std::abort();
    }
    auto back = dg::Base64Decode(dg::Base64Encode(std::span(data, size)));
    if (!back || !std::equal(back->begin(), back->end(), data, data + size) || back->size() != size)
        std::abort();
    return 0;
}
