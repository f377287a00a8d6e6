#pragma once
#include "platform/behaviour.h"

namespace dg {

struct PieceState;

// Arms a course object: its main behaviour runs only once the course is
// activated, so freshly placed objects are inert in the editor.
class CourseBehaviour : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    CourseBehaviour() { _hooks = 0; }

    Behaviour* behaviour = nullptr;  // the object's main behaviour, set by its template
    bool isBoss = false;             // on the boss band; set when placed

    void OnCreate() override;
    void Activate();
    void Deactivate();
    // On the boss band, before the boss has been hit awake.
    bool Locked() const;
    bool activated() const { return _activated; }

  private:
    bool _activated = false;
};

}  // namespace dg
