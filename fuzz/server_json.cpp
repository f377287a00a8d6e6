// The course server reads request bodies and names from anyone: every
// reader must answer or refuse, never crash, and what it accepts must hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/requests.h"
#include "server/validation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto r = dg::ReadRunRequest(text, error)) (void)r->courseId;
    if (auto r = dg::ReadCourseUpload(text, error)) (void)r->data.size();
    if (auto r = dg::ReadCourseIdRequest(text, error)) (void)r->courseId;
    if (auto r = dg::ReadPlayerIdRequest(text, error)) (void)r->playerId;
    if (auto r = dg::ReadUsernameRequest(text, error)) {
        // A name the server keeps is clean already: cleaning it again changes nothing.
        if (auto name = dg::CleanUsername(r->username)) {
            if (dg::CleanUsername(*name) != name) std::abort();
        }
    }
    std::string name = dg::CleanCourseName(text);
    if (name.empty() || dg::CleanCourseName(name) != name) std::abort();
    (void)dg::ParseInt32(text);
    return 0;
}
