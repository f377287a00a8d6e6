#pragma once
#include <filesystem>
#include <string>

namespace dg::testing {

// A fresh, empty directory under $TMPDIR (else /tmp), removed with all it
// holds when the object goes. A test keeps its files here and nowhere else,
// so that runs never see each other's leftovers.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // The path of `name` inside the directory (nothing is created).
    std::string File(const std::string& name) const { return (_path / name).string(); }

  private:
    std::filesystem::path _path;
};

}  // namespace dg::testing
