#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/color.h"

namespace dg {

// A shader by name with named float properties (such as "_Scale") that reach
// its uniforms. Copy a material to change it without touching the shared one.
class Material {
  public:
    Material() = default;
    explicit Material(std::string shader) : shader(std::move(shader)) {}

    std::string shader = "sprite";
    Color color;

    void SetFloat(const std::string& property, float value) { _floats[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const {
        auto it = _floats.find(property);
        return it == _floats.end() ? fallback : it->second;
    }
    bool HasFloat(const std::string& property) const { return _floats.count(property) != 0; }
    const std::map<std::string, float>& floats() const { return _floats; }

    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

  private:
    std::map<std::string, float> _floats;
};

}  // namespace dg
