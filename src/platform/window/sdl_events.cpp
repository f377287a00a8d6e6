/*
 * Feeds SDL events to Input, Screen and AppEvents in the game's own terms. Controller events are
 * offered to _pads first, and those it takes go no further. UpdateScreen must run before the first
 * pointer event, because positions depend on the scale and the Screen height it sets; most window
 * events run it again. A finger keeps one small id from touch down to touch up.
 */
#include "platform/window/sdl_events.h"

#include <algorithm>

#include "platform/app_events.h"
#include "platform/screen.h"

namespace dg {

Key KeyFromSdl(SDL_Keycode key) {
    // SDL numbers letters, digits and F1 to F12 in unbroken runs, so an offset is enough: SDLK_c
    // is SDLK_a + 2 and gives Key::A + 2. The Key enumerators must keep the same order.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

void SdlEventMapper::UpdateScreen() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    // A minimised window reports 0 x 0: Screen keeps its last real size.
    Screen::Set(dw, dh);
    // A zero size would give a zero scale or a division by zero, so the last scale stays. A window
    // 800 points wide with 1600 drawable pixels gives 2.
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
        _scaleX = static_cast<float>(dw) / ww;
        _scaleY = static_cast<float>(dh) / wh;
    }
    float dpi = 0;
    // A failed query sets no density at all.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &dpi, nullptr, nullptr) == 0)
        Screen::SetDpi(dpi * _scaleX);
    Uint32 flags = SDL_GetWindowFlags(_window);
    Screen::SetMinimised((flags & SDL_WINDOW_MINIMIZED) != 0 || dw <= 0 || dh <= 0);
}

Vec2 SdlEventMapper::WindowToPixels(float x, float y) const {
    // With a scale of 2 and a height of 1200, y = 100 from the top becomes 1200 - 200 = 1000 from
    // the bottom.
    return {x * _scaleX, static_cast<float>(Screen::height()) - y * _scaleY};
}

// A slot of -1 is free, and slots are never erased, so other fingers keep their index: with
// fingers 7 and 9 in slots 0 and 1, lifting 7 leaves 0 for the next finger. Without `create`, an
// unknown finger gives -1 and Handle drops the event.
int SdlEventMapper::FingerId(SDL_FingerID finger, bool create) {
    for (size_t i = 0; i < _fingers.size(); ++i)
        if (_fingers[i] == finger) return static_cast<int>(i);
    if (!create) return -1;
    // Reuse the lowest free slot, as phones number fingers.
    for (size_t i = 0; i < _fingers.size(); ++i)
        if (_fingers[i] == -1) {
            _fingers[i] = finger;
            return static_cast<int>(i);
        }
    _fingers.push_back(finger);
    return static_cast<int>(_fingers.size() - 1);
}

void SdlEventMapper::Handle(const SDL_Event& e) {
    if (_pads.Handle(e)) return;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            AppEvents::quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            AppEvents::onPause.Emit(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            AppEvents::onPause.Emit(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    AppEvents::onFocus.Emit(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    AppEvents::onFocus.Emit(false);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    break;
                default:
                    UpdateScreen();
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key is reported down once.
            if (!e.key.repeat) Input::SetKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            Input::AddText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            Input::SetMousePosition(
                WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = e.button.button == SDL_BUTTON_LEFT     ? kMouseLeft
                         : e.button.button == SDL_BUTTON_RIGHT  ? kMouseRight
                         : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                                : -1;
            // The position goes first, so the button changes where the click was. Buttons other
            // than these three move the pointer but press nothing.
            Input::SetMousePosition(
                WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (button >= 0) Input::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports reversed signs; -1 turns them back.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::AddScroll({dir * e.wheel.preciseX, dir * e.wheel.preciseY});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 from the top left: y = 0.25 on a height of 1000
            // becomes 750.
            Vec2 p{e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height()};
            int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                Input::TouchBegin(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                Input::TouchMove(id, p);
            } else {
                // The lift carries a position of its own, so it is passed on before the touch
                // ends. The slot is freed last, once both calls have used its id.
                Input::TouchMove(id, p);
                Input::TouchEnd(id);
                _fingers[static_cast<size_t>(id)] = -1;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace dg
