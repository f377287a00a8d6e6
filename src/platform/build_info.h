#pragma once
// What a program was built from, for --version: the version (one, in
// CMakeLists.txt) and the git commit.
#include <string>

#ifndef DRIFTGRID_VERSION
#error "DRIFTGRID_VERSION must be defined by the build"
#endif

namespace dg {

// The git commit of the build, 12 hex digits, with "-dirty" when tracked files
// had changes; "unknown" when built outside a git checkout. Defined in a file
// the build writes (cmake/version.cmake).
const char* BuildCommit();

// "PROGRAM VERSION (commit COMMIT)": the first line --version prints.
inline std::string VersionLine(const std::string& program) {
    return program + " " + DRIFTGRID_VERSION + " (commit " + BuildCommit() + ")";
}

}  // namespace dg
