#pragma once
#include "platform/behaviour.h"
#include "shell/assets.h"
#include "shell/colors.h"

namespace dg {

class Node;

// The start-up behaviour: registers the asset tables and the shared
// services on creation, before any start hook runs.
class Main : public Behaviour {
  public:
    Main() { _hooks = 0; }

    Assets assets;
    Colors colors;
    Node* canvas = nullptr;

    static inline Node* ui = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace dg
