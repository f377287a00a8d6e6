#pragma once
#include <string>

namespace dg {

// Physics layer names to indices 0..31. Names get indices in the order they
// are first asked for, which start-up fixes by registering them early.
class Layers {
  public:
    static int Get(const std::string& name);  // registers unknown names; -1 when full
    static const std::string& Name(int layer);
    static unsigned Mask(const std::string& name) {
        int l = Get(name);
        return l < 0 ? 0u : 1u << l;
    }
};

}  // namespace dg
