#pragma once

namespace dg {

// Whether this frame's input starts a run that waits on the start: the
// primary pointer held anywhere on the screen (the first finger while any
// finger is on it, else the mouse's left button), or Space or Return
// pressed. The game and the replay of its runs ask the same question, and
// ask it the way a run records the pointer, so that a tap that starts a run
// also starts its replay.
bool StartTapInput();

}  // namespace dg
