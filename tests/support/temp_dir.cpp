/*
 * Creates a directory under TMPDIR, or under /tmp if that is unset or empty, and deletes it with
 * its contents on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace dg::testing {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/driftgrid-test-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace dg::testing
