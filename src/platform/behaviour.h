#pragma once
#include <cstdint>
#include <string>

#include "platform/ref.h"
#include "platform/routine.h"

namespace dg {

class Node;
class Scene;
class Collider;
struct Collision;

// Which ticks a behaviour wants; behaviours that need fewer say so in their
// constructor, which keeps them out of the other tick lists.
enum HookBits : unsigned {
    kFrameHook = 1,
    kPhysicsHook = 2,
    kLateHook = 4,
    kOverlayHook = 8,
    kAllTickHooks = kFrameHook | kPhysicsHook | kLateHook,
    // Not a tick: listed among the scene's canvases while it lives.
    kCanvasListing = 16,
};

// Logic attached to a node. The scene calls the hooks:
//   OnCreate   when the node is created (all creation hooks of a template run
//              before any start hook), or when it first becomes active;
//   OnStart    once, before the first tick of an enabled, active behaviour;
//   OnFrame / OnPhysics / OnLateFrame each frame / fixed step / after routines;
//   OnTriggerEnter / OnCollisionBegin from the physics layer;
//   OnDestroy  when the node is deleted at the end of the frame;
//   OnOverlay  during the immediate-mode overlay pass.
class Behaviour {
  public:
    Behaviour() = default;
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysics() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionBegin(const Collision& /*collision*/) {}
    virtual void OnDestroy() {}
    virtual void OnOverlay() {}

    Node& node() const { return *_node; }
    Scene& scene() const;
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, started, its node active and not being destroyed.
    bool isTicking() const { return _ticking; }
    bool started() const { return _started; }
    // Exists and its node is not being destroyed.
    bool isAlive() const { return !_destroyed && _node && !_nodeDestroyRequested; }
    uint64_t id() const { return _id; }
    const LifeToken& lifeToken() const { return _life; }
    unsigned hooks() const { return _hooks; }

    // Routines run on this behaviour and stop when its node is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
    void StopAllRoutines();

  protected:
    unsigned _hooks = kAllTickHooks | kOverlayHook;

  private:
    friend class Node;
    friend class Scene;
    Node* _node = nullptr;
    uint64_t _id = 0;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _startQueued = false;
    size_t _pendingIndex = 0;  // its place in the scene's start queue while queued
    bool _ticking = false;
    bool _destroyed = false;
    bool _nodeDestroyRequested = false;  // the node's flag, kept here: asked every sweep
    LifeToken _life = NewLifeToken();
};

}  // namespace dg
