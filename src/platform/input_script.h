#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/input.h"

namespace dg {

// A frame-stamped script of input and runner commands. One command a line:
//   <frame> mouse move X Y            pointer at X, Y (pixels from the top left)
//   <frame> mouse down|up [left|right|middle] [X Y]
//   <frame> click X Y                 left button down now, up next frame
//   <frame> scroll DY                 wheel (positive: up)
//   <frame> touch begin|move ID X Y   /  <frame> touch end|cancel ID
//   <frame> key down|up|press NAME    press: down now, up next frame
//   <frame> text "typed text"
//   <frame> focus lost|gained         <frame> pause   <frame> resume   <frame> quit
//   <frame> screenshot PATH           <frame> dump
//   <frame> phone on|off
//   <frame> state WORDS...            headless only: a saved-state command for the
//                                     game (tests drive the real save path with it)
// Blank lines and lines starting with # are ignored. Frames count from 0.
struct ScriptEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        Scroll,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        KeyDown,
        KeyUp,
        Text,
        FocusLost,
        FocusGained,
        Pause,
        Resume,
        Quit,
        Screenshot,
        Dump,
        Phone,
        State
    };
    Kind kind = Kind::Dump;
    float x = 0, y = 0;
    int id = 0;  // mouse button, finger id, or phone flag
    Key key = Key::Unknown;
    std::string text;  // typed text, screenshot path or state command
    int line = 0;
};

class InputScript {
  public:
    // Returns false with a message naming the line when the script is malformed.
    bool Parse(const std::string& source, std::string& error);
    bool Load(const std::string& path, std::string& error);

    const std::vector<ScriptEvent>& EventsAt(int frame) const;
    int lastFrame() const { return _events.empty() ? -1 : _events.rbegin()->first; }
    bool empty() const { return _events.empty(); }

  private:
    std::map<int, std::vector<ScriptEvent>> _events;
};

// Applies the input events of one frame; `screenHeight` turns top-left
// script coordinates into the bottom-left ones that Input reports.
void ApplyInputEvent(const ScriptEvent& e, int screenHeight);

}  // namespace dg
