#pragma once
#include <stdexcept>
#include <string>

#include "platform/behaviour.h"

namespace dg {

class Label;

// The game's version as shown on screen.
struct VersionModel {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // What a malformed version text throws.
    struct ArgumentError : std::invalid_argument {
        ArgumentError() : std::invalid_argument("Malformed version: expected x.xx.xx") {}
        std::string paramName = "-version";
    };

    // One to three whole numbers joined by "."; anything else throws.
    static VersionModel Parse(const std::string& text);
    // The application's version, or 3.0.0 (with a log line) when it is malformed.
    static VersionModel GetCurrentVersion();
    static VersionModel FromText(const std::string& text);  // GetCurrentVersion's rule
    std::string ToString() const;

    bool operator==(const VersionModel&) const = default;
};

// Shows the version on its label when it starts.
class VersionView : public Behaviour {
  public:
    Label* label = nullptr;
    VersionView() { _hooks = 0; }
    void OnStart() override;
};

}  // namespace dg
