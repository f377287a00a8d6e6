#pragma once
#include <functional>
#include <string>

namespace dg {

class Node;

// A template builds a node subtree into a freshly created root node. Asset
// tables hold templates; Scene::Instantiate runs them.
struct Template {
    std::string name;
    std::function<void(Node& root)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

// A picture by its asset name (a generated PNG under the asset directory).
struct SpriteRef {
    std::string name;
    bool empty() const { return name.empty(); }
};

}  // namespace dg
