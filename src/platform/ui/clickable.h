#pragma once
#include <string>

namespace dg {

// Marks a behaviour as a button for the UI listing of the state dump.
// The default caption is the first visible label under the button.
class Clickable {
  public:
    virtual ~Clickable() = default;
    virtual bool clickableEnabled() const { return true; }
    // Overrides the caption; empty: use the label under the button.
    virtual std::string clickableCaption() const { return {}; }
};

}  // namespace dg
