/*
 * Turns a text script of timed commands into events and plays them into Input and AppEvents. Parse
 * reads one command per line, starting with a frame number, and files its events in _events under
 * that frame; Load does the same from a file. Whoever runs the script asks EventsAt for the events
 * of a frame and hands them one by one to ApplyInputEvent. Events of a frame keep the order in
 * which they were filed, which matters where a move has to come before a press. One bad line
 * rejects the whole script.
 */
#include "platform/input_script.h"

#include <sstream>

#include "platform/app_events.h"
#include "platform/checked_file.h"

namespace dg {

namespace {
using Kind = ScriptEvent::Kind;

// Takes the next word and accepts it only if all of it is a finite number: "1.5x", "nan" and "inf"
// fail. std::stof throws on words that are no number or are out of range, hence the catch. The
// word is used up even on failure, so a caller that wants to try something else must seek back.
bool ReadFloat(std::istringstream& in, float& v) {
    std::string word;
    if (!(in >> word)) return false;
    try {
        size_t used = 0;
        v = std::stof(word, &used);
        return used == word.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

bool ReadInt(std::istringstream& in, int& v) {
    std::string word;
    if (!(in >> word)) return false;
    try {
        size_t used = 0;
        long long value = std::stoll(word, &used);
        // The upper limit keeps the value within int and leaves room for the frame + 1 that clicks
        // and presses use.
        if (used != word.size() || value < 0 || value > 100000000) return false;
        v = static_cast<int>(value);
        return true;
    } catch (...) {
        return false;
    }
}

// Leaves `button` untouched for another word, so a default set by the caller survives.
bool ReadButton(const std::string& word, int& button) {
    if (word == "left")
        button = kMouseLeft;
    else if (word == "right")
        button = kMouseRight;
    else if (word == "middle")
        button = kMouseMiddle;
    else
        return false;
    return true;
}

// "down", "up" or "press" (down now, up in the next frame) of a key or a
// button; false for another word.
bool AddPress(const std::string& how, ScriptEvent e, Kind down, Kind up,
              std::vector<ScriptEvent>& now, std::map<int, std::vector<ScriptEvent>>& events,
              int nextFrame) {
    // Checked before anything is stored, so a wrong word adds no event.
    if (how != "down" && how != "up" && how != "press") return false;
    e.kind = how == "up" ? up : down;
    now.push_back(e);
    if (how == "press") {
        e.kind = up;
        // The release goes straight into the map, because `now` is filed under the current frame
        // only. "10 key press Space" gives KeyDown in frame 10 and KeyUp in frame 11.
        events[nextFrame].push_back(e);
    }
    return true;
}

// Uses up a word if there is one, so it fits only as the last check of a line.
bool AtEnd(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}
}  // namespace

bool InputScript::Parse(const std::string& source, std::string& error) {
    _events.clear();
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    // Reads `number` and `line` as they are at the time of the call. Clearing the events also
    // removes releases already filed for a following frame, so a failed parse leaves nothing to
    // play. It returns false so that callers can return its result directly.
    auto fail = [&](const std::string& why) {
        error = "input script line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
        _events.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (line.size() > kMaxLineBytes) {
            // Shortened first because the error message quotes the line.
            line = line.substr(0, 40) + "...";
            return fail("longer than " + ByteSizeText(kMaxLineBytes));
        }
        // Lets files with Windows line ends through; getline strips only the '\n'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        int frame = 0;
        if (!ReadInt(in, frame)) return fail("expected a frame number");
        std::string verb;
        if (!(in >> verb)) return fail("expected a command after the frame");
        ScriptEvent e;
        e.line = number;
        std::vector<ScriptEvent> add;
        if (verb == "mouse") {
            std::string what;
            in >> what;
            // If no word follows, `what` stays empty and ends in the error branch at the bottom;
            // the other commands that read `what` this way do the same.
            if (what == "move") {
                e.kind = Kind::MouseMove;
                if (!ReadFloat(in, e.x) || !ReadFloat(in, e.y)) return fail("expected X Y");
                add.push_back(e);
            } else if (what == "down" || what == "up") {
                e.kind = what == "down" ? Kind::MouseDown : Kind::MouseUp;
                std::string word;
                // The button may be left out, and then it is the left one.
                e.id = kMouseLeft;
                std::streampos mark = in.tellg();
                if (in >> word) {
                    // The word was not a button, so it may be the X of a position: go back and let
                    // ReadFloat try it. In "10 mouse down 100 200" the word "100" is read twice,
                    // first as a button and then as X. clear() is needed because reading the last
                    // word of a line sets the end flag.
                    if (!ReadButton(word, e.id)) {
                        in.clear();
                        in.seekg(mark);
                    }
                }
                float x, y;
                std::streampos beforeXY = in.tellg();
                if (ReadFloat(in, x)) {
                    if (!ReadFloat(in, y)) return fail("expected X Y after the button");
                    // With a position given, the move is filed ahead of the button event, so the
                    // press or release happens at that spot.
                    ScriptEvent move = e;
                    move.kind = Kind::MouseMove;
                    move.x = x;
                    move.y = y;
                    add.push_back(move);
                } else {
                    // No position followed. Going back leaves a word that is neither button nor
                    // number for the AtEnd check, which then rejects the line.
                    in.clear();
                    in.seekg(beforeXY);
                }
                add.push_back(e);
            } else {
                return fail("mouse takes move, down or up");
            }
        } else if (verb == "click") {
            ScriptEvent move = e;
            move.kind = Kind::MouseMove;
            if (!ReadFloat(in, move.x) || !ReadFloat(in, move.y)) return fail("expected X Y");
            e.kind = Kind::MouseDown;
            e.id = kMouseLeft;
            // The move comes first so that the press lands on the target. "10 click 100 200" gives
            // a move and a press in frame 10 and the release in frame 11, at the same place unless
            // another event moves the mouse.
            add = {move, e};
            ScriptEvent up = e;
            up.kind = Kind::MouseUp;
            _events[frame + 1].push_back(up);
        } else if (verb == "scroll") {
            e.kind = Kind::Scroll;
            if (!ReadFloat(in, e.y)) return fail("expected the wheel amount");
            add.push_back(e);
        } else if (verb == "touch") {
            std::string what;
            in >> what;
            if (what == "begin" || what == "move") {
                e.kind = what == "begin" ? Kind::TouchBegin : Kind::TouchMove;
                if (!ReadInt(in, e.id) || !ReadFloat(in, e.x) || !ReadFloat(in, e.y))
                    return fail("expected ID X Y");
            } else if (what == "end" || what == "cancel") {
                e.kind = what == "end" ? Kind::TouchEnd : Kind::TouchCancel;
                if (!ReadInt(in, e.id)) return fail("expected the finger id");
            } else {
                return fail("touch takes begin, move, end or cancel");
            }
            add.push_back(e);
        } else if (verb == "key") {
            std::string what, name;
            if (!(in >> what >> name)) return fail("expected key down|up|press NAME");
            e.key = KeyFromName(name);
            if (e.key == Key::Unknown) return fail("unknown key name " + name);
            if (!AddPress(what, e, Kind::KeyDown, Kind::KeyUp, add, _events, frame + 1))
                return fail("key takes down, up or press");
        } else if (verb == "text") {
            // Taken from the raw line, from the first quote to the last, because reading by words
            // would lose the spacing. Quotes in between are kept as text, and "" gives an empty
            // string.
            size_t open = line.find('"');
            size_t close = line.rfind('"');
            if (open == std::string::npos || close == open) return fail("expected quoted text");
            e.kind = Kind::Text;
            e.text = line.substr(open + 1, close - open - 1);
            add.push_back(e);
            // Empties the stream, or the AtEnd check would take the quoted words for extra ones.
            in.str("");
        } else if (verb == "focus") {
            std::string what;
            in >> what;
            if (what != "lost" && what != "gained") return fail("focus takes lost or gained");
            e.kind = what == "lost" ? Kind::FocusLost : Kind::FocusGained;
            add.push_back(e);
        } else if (verb == "pause" || verb == "resume" || verb == "quit" || verb == "dump") {
            e.kind = verb == "pause"    ? Kind::Pause
                     : verb == "resume" ? Kind::Resume
                     : verb == "quit"   ? Kind::Quit
                                        : Kind::Dump;
            add.push_back(e);
        } else if (verb == "screenshot") {
            e.kind = Kind::Screenshot;
            // Reads a single word, so a path with spaces is rejected by the AtEnd check.
            if (!(in >> e.text)) return fail("expected a file path");
            add.push_back(e);
        } else if (verb == "phone") {
            std::string what;
            in >> what;
            if (what != "on" && what != "off") return fail("phone takes on or off");
            e.kind = Kind::Phone;
            // Stored as 1 for on and 0 for off; ApplyInputEvent tests it against 0.
            e.id = what == "on";
            add.push_back(e);
        } else if (verb == "pad") {
            std::string what;
            in >> what;
            if (what == "add" || what == "remove") {
                e.kind = what == "add" ? Kind::PadAdd : Kind::PadRemove;
                add.push_back(e);
            } else if (what == "axis") {
                std::string axis;
                if (!(in >> axis) || axis != "x") return fail("pad axis takes x VALUE");
                e.kind = Kind::PadAxis;
                // A value out of range is an error here, whereas SetGamepadAxisX would clamp it.
                if (!ReadFloat(in, e.x) || e.x < -1 || e.x > 1)
                    return fail("expected a stick value from -1 to 1");
                add.push_back(e);
            } else if (what == "button") {
                std::string name, how;
                if (!(in >> name >> how)) return fail("expected pad button NAME down|up|press");
                const PadButton b = PadButtonFromName(name);
                if (b == PadButton::Count) return fail("unknown pad button " + name);
                // The button travels in `id` as a number and is cast back to PadButton in
                // ApplyInputEvent.
                e.id = static_cast<int>(b);
                if (!AddPress(how, e, Kind::PadDown, Kind::PadUp, add, _events, frame + 1))
                    return fail("pad button takes down, up or press");
            } else {
                return fail("pad takes add, remove, axis or button");
            }
        } else if (verb == "state") {
            std::string word;
            while (in >> word) e.text += (e.text.empty() ? "" : " ") + word;
            // The loop above takes all words to the end of the line and joins them with single
            // spaces, so AtEnd has nothing left to find.
            if (e.text.empty()) return fail("expected the state command");
            e.kind = Kind::State;
            add.push_back(e);
        } else {
            return fail("unknown command " + verb);
        }
        // Catches leftovers for all commands in one place: "5 click 10 20 30" fails on the 30.
        if (!AtEnd(in)) return fail("unexpected words at the end");
        auto& list = _events[frame];
        // Appended, not assigned: the frame may already hold events from earlier lines or the
        // release of a press one frame before. Lines need not be sorted by frame.
        list.insert(list.end(), add.begin(), add.end());
    }
    return true;
}

// Parse runs only if the file could be read; otherwise the events of an earlier parse stay as they
// were.
bool InputScript::Load(const std::string& path, std::string& error) {
    auto source = ReadWholeFile(path, kMaxFileBytes, error, "input script");
    return source && Parse(*source, error);
}

const std::vector<ScriptEvent>& InputScript::EventsAt(int frame) const {
    // Gives frames without events something lasting to refer to. A reference to a real list holds
    // until the next Parse clears the map.
    static const std::vector<ScriptEvent> none;
    auto it = _events.find(frame);
    return it == _events.end() ? none : it->second;
}

// Call it after Input::BeginFrame of the frame that should see the event, since BeginFrame clears
// key edges, text and scroll.
void ApplyInputEvent(const ScriptEvent& e, int screenHeight) {
    // Script positions count y from the top, Input from the bottom: with a height of 720, y = 100
    // becomes 620. The wheel amount is also kept in e.y but is passed on unflipped.
    Vec2 p{e.x, static_cast<float>(screenHeight) - e.y};
    switch (e.kind) {
        case Kind::MouseMove:
            Input::SetMousePosition(p);
            break;
        case Kind::MouseDown:
            Input::SetMouseButton(e.id, true);
            break;
        case Kind::MouseUp:
            Input::SetMouseButton(e.id, false);
            break;
        case Kind::Scroll:
            Input::AddScroll({0, e.y});
            break;
        case Kind::TouchBegin:
            Input::TouchBegin(e.id, p);
            break;
        case Kind::TouchMove:
            Input::TouchMove(e.id, p);
            break;
        case Kind::TouchEnd:
            Input::TouchEnd(e.id);
            break;
        case Kind::TouchCancel:
            Input::TouchEnd(e.id, true);
            break;
        case Kind::KeyDown:
            Input::SetKey(e.key, true);
            break;
        case Kind::KeyUp:
            Input::SetKey(e.key, false);
            break;
        case Kind::Text:
            Input::AddText(e.text);
            break;
        case Kind::FocusLost:
            AppEvents::onFocus.Emit(false);
            break;
        case Kind::FocusGained:
            AppEvents::onFocus.Emit(true);
            break;
        case Kind::Pause:
            AppEvents::onPause.Emit(true);
            break;
        case Kind::Resume:
            AppEvents::onPause.Emit(false);
            break;
        case Kind::Quit:
            AppEvents::quitRequested = true;
            break;
        case Kind::Phone:
            Input::SetPhone(e.id != 0);
            break;
        case Kind::PadAdd:
            Input::AddGamepad();
            break;
        case Kind::PadRemove:
            Input::RemoveGamepad();
            break;
        case Kind::PadAxis:
            Input::SetGamepadAxisX(e.x);
            break;
        case Kind::PadDown:
        case Kind::PadUp:
            Input::SetPadButton(static_cast<PadButton>(e.id), e.kind == Kind::PadDown);
            break;
        case Kind::Screenshot:
        case Kind::Dump:
        case Kind::State:
            break;  // the runner handles these
    }
}

}  // namespace dg
