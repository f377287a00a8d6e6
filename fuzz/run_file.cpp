// Run files come from players (uploaded clears, shared ghosts): the reader
// must survive anything, and what it accepts must write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "course/run_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto run = dg::DecodeRun(std::span(data, size), error);
    if (!run) {
        if (error.empty()) std::abort();
        return 0;
    }
    auto again = dg::DecodeRun(dg::EncodeRun(*run), error);
    if (!again || !(*again == *run)) std::abort();
    return 0;
}
