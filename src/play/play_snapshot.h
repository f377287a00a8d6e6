#pragma once
#include <cstdint>
#include <memory>

namespace dg {

// A run saved between two frames (PlaySession::Save): the car, the pieces'
// state and transforms (shots in flight and launched crushers too), the
// clock, the loop's accumulator, the input, the random state, the
// recording, the routines' waits and the state those that outlive their
// start keep in data, and which colliders touch. Resuming builds the
// course afresh, or goes back in a world that played on, and copies this
// in. Cheap to copy: copies share the data.
class PlaySnapshot {
  public:
    struct Data;
    explicit PlaySnapshot(std::shared_ptr<const Data> data) : _data(std::move(data)) {}

    // Frames played when it was taken (frame 0 is the build's).
    int frame() const;
    const Data& data() const { return *_data; }

  private:
    std::shared_ptr<const Data> _data;
};

}  // namespace dg
