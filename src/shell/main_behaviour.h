#pragma once
#include "course/entities.h"
#include "platform/behaviour.h"
#include "services/assets.h"
#include "services/colors.h"
#include "story/courses.h"

namespace dg {

class Node;

// The start-up behaviour: registers the asset tables and the shared
// services on creation, before any start hook runs.
class Main : public Behaviour {
  public:
    Main() { _hooks = 0; }

    Assets assets;
    Entities entities;
    Colors colors;
    Courses courses;
    Node* canvas = nullptr;
    // Development: stand-in story courses instead of the campaign.
    bool placeholderStory = false;

    static inline Node* ui = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace dg
