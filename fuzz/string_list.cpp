// The stored progress list is read back from the settings store at start.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "course/string_list_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = dg::ReadStringListStream(std::span(data, size));
    if (!read) return 0;
    auto again = dg::ReadStringListStream(dg::WriteStringListStream(*read.value));
    if (!again || *again.value != *read.value) std::abort();
    return 0;
}
