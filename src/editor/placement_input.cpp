// The editing half of the course editor: what the pointer does on the course
// in edit mode, the tool buttons, the stroke helpers and the brush preview.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "course/course.h"
#include "course/course_layer.h"
#include "course/course_rail_layer.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/position_control.h"
#include "course/round_terrain.h"
#include "editor/camera_controller.h"
#include "editor/course_editor.h"
#include "editor/course_editor_ui.h"
#include "editor/panel_colors.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "play/start_tap.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"

namespace dg {

namespace {

// Gives null until an entity table is registered, so callers test the result before they read it.
const EntityInfo* Entry(int id) {
    return Entities::entities ? Entities::entities->Get(id) : nullptr;
}

// The kind is checked before the cast, because the cast itself checks nothing. Null goes in and
// comes out as null, which lets calls be chained.
const PrefabEntityInfo* Prefab(const EntityInfo* e) {
    return e && e->Kind() == EntityKind::PREFAB ? static_cast<const PrefabEntityInfo*>(e) : nullptr;
}

// Whether `id` is the entry of `selectedId`'s family in its own direction:
// the family's ids are the entries that name it as their category (the
// thwomps stop at 104; 105 is a power-up).
bool InFamily(int selectedId, int id) {
    const EntityInfo* base = Entry(selectedId);
    const EntityInfo* e = Entry(id);
    if (!base || !e || e->Kind() != base->Kind() || !e->enableDirection) return false;
    // An entry's direction must equal its offset from the base: with 40 selected, id 42 belongs
    // only if its direction is 2. This rejects a neighbouring entry that merely has a close id.
    if (e->direction != id - selectedId) return false;
    if (const PrefabEntityInfo* p = Prefab(e)) return p->categoryId == selectedId;
    return true;
}

// The ids of a capped kind's family, in increasing order.
std::vector<int> FamilyIds(const PrefabEntityInfo& info) {
    // Probes each offset from the category id and keeps those that are members, so gaps are left
    // out. `CountIds` relies on the rising order this gives.
    std::vector<int> ids;
    if (!info.enableDirection) return {info.categoryId};
    for (int d = 0; d < Direction::COUNT; ++d)
        if (InFamily(info.categoryId, info.categoryId + d)) ids.push_back(info.categoryId + d);
    return ids;
}

int CountIds(const CourseSection& section, const std::vector<int>& ids) {
    // The ids of a family are consecutive runs; one count per run.
    int n = 0;
    // For ids 7, 8, 9 and 11 this makes two calls, one for 7 to 9 and one for 11 alone. Joining
    // across the gap would count id 10, which is not in the family.
    for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        n += section.CountEntity(ids[i], ids[j]);
        i = j + 1;
    }
    return n;
}

template <class F>
void ForEachInShape(int x, int y, int size, Shape shape, F&& f) {
    for (int i = x - size; i <= x + size; ++i)
        for (int j = y - size; j <= y + size; ++j) {
            // The extra half cell rounds the circle outwards. At size 1 the corners lie 1.41 away,
            // within 1.5, so the circle is the full 3 by 3 square; at size 2 the corners lie 2.83
            // away, beyond 2.5, and 21 of 25 cells remain.
            double dx = i - x, dy = j - y;
            if (shape == Shape::CIRCLE && std::sqrt(dx * dx + dy * dy) > size + 0.5) continue;
            f(i, j);
        }
}

void ShowButton(PressButton* button, bool shown) {
    if (button) button->node().SetActive(shown);
}

// Whether the pointer is over the interface: what the event system found
// this frame, else a ray cast of its own (the cast looks through every
// behaviour of the scene for canvases, which is dear on a dense course).
bool PointerOverUI() {
    EventSystem* events = EventSystem::current();
    if (!events) return false;
    Node* hit = nullptr;
    // A true result with a null node is an answer too: the event system looked and found nothing,
    // so no ray is cast.
    if (events->HitThisFrame(hit)) return hit != nullptr;
    return CameraController::IsPointerOverUIObject();
}

// A finger on the screen presses as the mouse does, also where a mouse is present.
Vec2 PointerPosition(bool& has) {
    const PrimaryPointer p = Input::primaryPointer();
    has = p.present;
    return p.position;
}

}  // namespace

// --- Ids, directions and caps ---

int CourseEditor::PlacedId(int selectedId, int direction) {
    // The chosen direction outlives a change of selection, so it may name a direction the new
    // family lacks. The base id is then placed instead: 43 for id 40 and direction 3 if 43 is a
    // member, else 40.
    const EntityInfo* info = Entry(selectedId);
    if (!info || !info->enableDirection) return selectedId;
    int id = selectedId + direction;
    return InFamily(selectedId, id) ? id : selectedId;
}

int CourseEditor::PlacedId() const {
    return PlacedId(_selectedId, _direction);
}

int CourseEditor::NextDirection(int selectedId, int direction) {
    const EntityInfo* info = Entry(selectedId);
    if (!info || !info->enableDirection) return (direction + 1) % Direction::COUNT;
    // The last offset tried is a full turn, which is the current direction again, so a family with
    // a single member stays where it is instead of finding nothing.
    for (int k = 1; k <= Direction::COUNT; ++k) {
        int d = (direction + k) % Direction::COUNT;
        if (InFamily(selectedId, selectedId + d)) return d;
    }
    return 0;
}

bool CourseEditor::CheckIfCanPlaceMore(const EntityInfo* info) const {
    // Without an entry or a course there is nothing to count against, so placing is not held back.
    if (!info || !_editedCourse) return true;
    // Clamps have no limit of their own entry here; the editor's `MAX_CLAMPS` applies to them as a
    // group.
    if (info->Kind() == EntityKind::RAIL_CLAMP)
        return _editedCourse->CountEntity(Entities::RAIL_CLAMP, Entities::RAIL_CLAMP_RIGHT) <
               MAX_CLAMPS;
    const PrefabEntityInfo* p = Prefab(info);
    if (!p || p->max == 0) return true;
    // Members of a family share one count, taken from the category's entry, so turning a piece
    // does not win a fresh allowance. With a maximum of 50, the 50th may be placed and the 51st is
    // refused.
    const PrefabEntityInfo* family = Prefab(Entry(p->categoryId));
    return CountIds(*_editedCourse, FamilyIds(family ? *family : *p)) < p->max;
}

std::string CourseEditor::CapText(int count, int max) {
    return std::to_string(count) + " / " + std::to_string(max);
}

std::vector<CourseEditor::Cap> CourseEditor::Caps() const {
    std::vector<Cap> caps;
    if (!_editedCourse) return caps;
    // One pass over the layers counts every id at once.
    std::vector<int> byId(Entities::SLOT_COUNT, 0);
    const CourseSection& s = *_editedCourse;
    // Empty cells hold 0 and are not counted; ids outside the table are dropped, so they can't
    // write past the tally.
    auto add = [&](int id) {
        if (id > 0 && id < Entities::SLOT_COUNT) ++byId[static_cast<size_t>(id)];
    };
    for (int x = 0; x < s.Width(); ++x)
        for (int y = 0; y < s.Height(); ++y) {
            add(s.groundLayer().Get(x, y));
            add(s.aboveLayer().Get(x, y));
            add(s.ClampAt(x, y));
        }
    const int clamps = byId[Entities::RAIL_CLAMP] + byId[Entities::RAIL_CLAMP_LEFT] +
                       byId[Entities::RAIL_CLAMP_RIGHT];
    // The palette holds one entry per family, so each cap is reported once, under the id of the
    // option that displays it.
    for (const EntityInfo* info : _cachedPlaceableEntities) {
        if (info->Kind() == EntityKind::RAIL_CLAMP) {
            caps.push_back({info->id, clamps, MAX_CLAMPS});
            continue;
        }
        const PrefabEntityInfo* p = Prefab(info);
        if (!p || p->max == 0) continue;
        int count = 0;
        for (int id : FamilyIds(*p)) count += byId[static_cast<size_t>(id)];
        caps.push_back({info->id, count, p->max});
    }
    return caps;
}

void CourseEditor::ResetCapDisplay() {
    // Cleared before the test for a panel, so a host without one does not come back here every
    // frame.
    _capsDirty = false;
    if (!_ui) return;
    for (const Cap& cap : Caps()) _ui->SetCapText(cap.optionId, CapText(cap.count, cap.max));
}

const char* CourseEditor::ToolName() const {
    // Tested first because entering inspection leaves the drag and erase flags as they were.
    if (_isInspecting) return "inspect";
    if (_dragMode) return "drag";
    if (_eraseMode) return "erase";
    return "brush";
}

// --- Pointer ---

bool CourseEditor::PointerHeld() const {
    return Input::primaryPointer().held;
}

bool CourseEditor::PointerDown() const {
    return Input::primaryPointer().down;
}

// Fills `x` and `y` only when it returns true. The cell may lie outside the course, so whoever
// paints must still check the bounds.
bool CourseEditor::PointerCell(int& x, int& y) const {
    bool has = false;
    Vec2 screen = PointerPosition(has);
    Camera* cam = Camera::main();
    if (!has || !cam || !_editedCourse) return false;
    Point p = _editedCourse->WorldToCourse(cam->ScreenToWorld(screen).xy());
    x = p.x;
    y = p.y;
    return true;
}

// Tests the press point against the active arrows under the course. It walks the course's whole
// tree, so `InputHandling` calls it just in the frame the pointer goes down.
bool CourseEditor::ArrowTookPress() const {
    bool has = false;
    Vec2 screen = PointerPosition(has);
    Camera* cam = Camera::main();
    if (!has || !cam || !_editedCourse) return false;
    Vec2 world = cam->ScreenToWorld(screen).xy();
    std::vector<ArrowButton*> arrows;
    _editedCourse->node().GetBehavioursInChildren<ArrowButton>(arrows);
    for (ArrowButton* a : arrows)
        if (a->node().activeInHierarchy() && a->Hits(world)) return true;
    return false;
}

// No cell has a negative index, so -1 means there is no previous cell: the next press paints even
// the same cell, and `PaintStroke` draws no line to it.
void CourseEditor::ResetLastClick() {
    _lastClickLocationX = -1;
    _lastClickLocationY = -1;
}

// --- Per frame ---

void CourseEditor::InputHandling() {
    // Each state handles its own input and returns; edit mode alone goes on to the tools and
    // painting below the switch.
    if (_disposed) return;
    switch (_state) {
        case PRE_PLAY:
            if (StartTapInput()) ToPlayMode();
            return;
        case PLAY_MODE: {
            const float left = TimeLeft();
            // The verdict comes before the keys, so a run decided in this frame can no longer be
            // paused.
            const RunRules::Verdict verdict = _world->Judge();
            if (verdict == RunRules::Verdict::OutOfTime) {
                ToFailure(true);
            } else if (verdict == RunRules::Verdict::BossDefeated) {
                ToSuccess();
            } else {
                if (_useDuration && _ui && _ui->timerText)
                    _ui->timerText->text = FormatDurationLeft(left);
                // W, not D, wins: D steers.
                const bool pause =
                    Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::Start);
                if (developmentKeys && Input::GetKeyDown(Key::F)) {
                    ToFailure(false);
                } else if (developmentKeys && Input::GetKeyDown(Key::W)) {
                    ToSuccess();
                } else if (pause) {
                    // In a run Escape or Start pauses (and resumes); elsewhere
                    // Escape is the back key, which the host maps
                    // (AndroidBackMapper).
                    RunPaused() ? ResumeRun() : PauseRun();
                } else if (Input::GamepadRemoved()) {
                    // The car would drive on unsteered.
                    PauseRun();
                }
            }
            return;
        }
        case SUCCESS_BOSS_ANIMATION:
            if (PointerDown()) FinishSuccess();
            return;
        case SUCCESS:
        case FAILURE:
            return;
        case EDITOR_MODE:
            break;
    }
    if (!_editedCourse) return;
    // True means play was asked for, which may already have taken the editor out of edit mode, so
    // no editing may follow in this frame.
    if (DesktopKeys()) return;
    // The camera moves before the pointer's cell is read, so the cell matches the view as it now
    // stands.
    DesktopCamera();
    if (TwoFingerGesture()) return;

    int x = 0, y = 0;
    const bool onCourse = PointerCell(x, y);
    // Both helpers rewrite the cell in place, Shift first, so painting and the brush preview below
    // follow the same constrained position.
    if (onCourse) {
        ShiftInput(x, y);
        CircleInput(x, y);
    }

    // A press that moved the start or the finish belongs to its arrow until
    // it is released; so does one that began on an arrow.
    const Point start = _editedCourse->groundLayer().startAnchor();
    const Point finish = _editedCourse->groundLayer().finishAnchor();
    // Found by comparing with the last frame's anchors. Code that moves an anchor by other means
    // must refresh `_lastStart` and `_lastFinish`, or its change is taken for an arrow's.
    const bool arrowMoved = start != _lastStart || finish != _lastFinish;
    _lastStart = start;
    _lastFinish = finish;
    const bool held = PointerHeld();
    if (arrowMoved) RecordEdit();  // a start or finish move is one step
    if (!held) {
        // Lifting the pointer ends the stroke: the next tap may paint the same
        // cell, and what the stroke drew is one step.
        if (_strokePainted) RecordEdit();
        _strokePainted = false;
        _pressTakenByArrow = false;
        _capPopupShown = false;
        ResetLastClick();
    } else if (arrowMoved || (PointerDown() && ArrowTookPress())) {
        _pressTakenByArrow = true;
    }

    // Becomes true when a cap turns the stroke away; the brush preview then stays where it was
    // instead of following the pointer.
    bool refused = false;
    // The UI ray cast is the dearest test: it goes last.
    if (onCourse && held && !_pressTakenByArrow &&
        (x != _lastClickLocationX || y != _lastClickLocationY) && _editedCourse->IsInBound(x, y) &&
        !PointerOverUI()) {
        refused = !PaintStroke(x, y);
        // The drag tool accepts cells without painting them, so it must not mark a stroke, or a
        // pan would be recorded as an edit.
        _strokePainted = _strokePainted || !_dragMode;
    }
    // Painting merely raises the flag. A line of many cells thus costs one recount of the course,
    // not one per cell.
    if (_capsDirty) ResetCapDisplay();
    // The offset puts the middle cell of the brush grid, where `ResetBrush` centres its marks, on
    // the pointer's cell.
    if (Node* brush = _brushNode.get(); brush && onCourse && !refused)
        brush->localPosition = {static_cast<float>(x - BRUSH_CENTER),
                                static_cast<float>(y - BRUSH_CENTER), -5};
}

bool CourseEditor::GapFilled() const {
    // The eraser, sizeable kinds and rails are drawn as unbroken strokes. Other pieces go down
    // only where the pointer was sampled, so a fast drag doesn't pack them side by side.
    if (_eraseMode) return true;
    const EntityInfo* info = Entry(_selectedId);
    return info && (info->enableSize || info->Kind() == EntityKind::RAIL);
}

bool CourseEditor::PaintStroke(int x, int y) {
    // The new cell is stored before anything can fail, so a refused cell is not tried again each
    // frame while the pointer rests on it.
    const int fromX = _lastClickLocationX, fromY = _lastClickLocationY;
    _lastClickLocationX = x;
    _lastClickLocationY = y;
    if (_dragMode) return true;  // the camera pans instead
    if (fromX < 0 || !GapFilled()) return PaintCell(x, y);
    // A fast drag jumps cells between two samples: paint the line between them.
    int cx = fromX, cy = fromY;
    // Bresenham's line, with `dy` kept negative so that one error term serves both axes. From (0,
    // 0) to (3, 1) the error starts at 2 and the cells are (1, 0), (2, 1) and (3, 1); the starting
    // cell was handled by the previous sample.
    const int dx = std::abs(x - cx), dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
    int err = dx + dy;
    while (cx != x || cy != y) {
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
        // Cells outside the course are passed over and the line goes on, as it may come back in. A
        // refusal ends it, since later cells would meet the same cap.
        if (_editedCourse->IsInBound(cx, cy) && !PaintCell(cx, cy)) return false;
    }
    return true;
}

// Returns false for a reached cap and nothing else. Erasing and an unknown selection count as
// accepted, so the preview keeps following the pointer.
bool CourseEditor::PaintCell(int x, int y) {
    if (_eraseMode) {
        Erase(x, y);
        _capsDirty = true;
        return true;
    }
    const EntityInfo* info = Entry(_selectedId);
    if (!info) return true;
    if (!CheckIfCanPlaceMore(info)) {
        // One popup per press: the flag falls when the pointer is lifted, so dragging on over
        // further cells doesn't open another.
        if (!_capPopupShown) {
            _capPopupShown = true;
            PopupModel popup;
            popup.titleText = "Cap reached";
            popup.descriptionText = "Can't place more of these";
            popup.rightButtonText = "Ok";
            PopupUI::Show(popup);
        }
        return false;
    }
    const int id = PlacedId();
    // The size button keeps its value while a fixed-size piece is selected, so the size must be
    // dropped here for kinds that don't use it.
    const int size = info->enableSize ? _size : 0;
    // Replacing only means something for ground kinds painted on the ground.
    const bool replace =
        _replace && info->Kind() == EntityKind::TERRAIN && info->layer == EntityLayer::GROUND;
    if (info->Kind() == EntityKind::PREFAB && size > 0)
        PlaceEphemeral(x, y, id);
    else
        _editedCourse->Set(x, y, id, size, true, _shape, replace);
    // Ground kinds have no cap, so painting them leaves the displayed counts valid and needs no
    // recount.
    if (Prefab(info) || info->Kind() == EntityKind::RAIL_CLAMP) _capsDirty = true;
    return true;
}

void CourseEditor::PlaceEphemeral(int x, int y, int id) {
    // One tile per cell of the shape; a cell that takes none is skipped.
    CourseLayer& ground = _editedCourse->groundLayer();
    // Held off while the cells go in, so the terrain is rebuilt once for the whole shape and not
    // once per cell. It must be on again before this method returns.
    ground._enableRegeneration = false;
    ForEachInShape(x, y, _size, _shape, [&](int i, int j) {
        if (_editedCourse->IsInBound(i, j)) _editedCourse->Set(i, j, id, 0, false, _shape, false);
    });
    ground._enableRegeneration = true;
    // The area reaches one cell beyond the shape on each side: for x 10 and size 2 the painted
    // columns are 8 to 12 and the rebuilt ones 7 to 13.
    for (RoundTerrain* t : ground.terrains())
        t->RegenerateArea(x - _size - 1, y - _size - 1, x + _size + 1, y + _size + 1, -1);
}

void CourseEditor::Erase(int x, int y) {
    // At size 0 both shapes are the same single cell, so the section's own clear serves for the
    // round eraser too.
    if (_shape == Shape::SQUARE || _size == 0) {
        _editedCourse->Clear(x, y, _size, _shape);
        return;
    }
    // The section clears rails over the whole square; a round eraser keeps
    // the corners.
    _editedCourse->groundLayer().Clear(x, y, _size, Shape::CIRCLE);
    _editedCourse->aboveLayer().Clear(x, y, _size, Shape::CIRCLE);
    CourseRailLayer& rails = _editedCourse->railLayer();
    ForEachInShape(x, y, _size, Shape::CIRCLE, [&](int i, int j) {
        if (!_editedCourse->IsInBound(i, j)) return;
        rails._Clear(i, j);
        // A clamp is taken off through the section, one cell at a time, so clamps in the square's
        // corners outside the circle stay.
        if (_editedCourse->ClampAt(i, j) != 0) _editedCourse->Clear(i, j, 0, Shape::SQUARE);
    });
}

// --- Stroke helpers ---

void CourseEditor::ShiftInput(int& mouseX, int& mouseY) {
    if (!Input::GetKey(Key::LeftShift)) {
        _shift = false;
        return;
    }
    // The first frame with Shift held fixes the anchor; later frames measure from it. Letting go
    // forgets it, so the next hold starts a new line.
    if (!_shift) {
        _shiftX = mouseX;
        _shiftY = mouseY;
        _shift = true;
        return;
    }
    const int dx = mouseX - _shiftX, dy = mouseY - _shiftY;
    // This close to the anchor the direction is still unclear, so the cell stays on the anchor and
    // the line doesn't jump between axes.
    if (std::abs(dx) + std::abs(dy) < SHIFT_SNAP) {
        mouseX = _shiftX;
        mouseY = _shiftY;
        return;
    }
    // How far the pointer is from the vertical, the horizontal and the two diagonals through the
    // anchor. An offset of (7, 5) gives 7, 5, 2 and 12, so the first diagonal wins and the cell
    // becomes (5, 5) from the anchor.
    const int candidates[4] = {std::abs(dx), std::abs(dy), std::abs(dx - dy), std::abs(dx + dy)};
    int best = 0;
    // The strict comparison settles ties for the earlier candidate, so the straight lines win over
    // the diagonals.
    for (int i = 1; i < 4; ++i)
        if (candidates[i] < candidates[best]) best = i;
    switch (best) {
        case 0:
            mouseX = _shiftX;
            break;
        case 1:
            mouseY = _shiftY;
            break;
        case 2:
            // On a diagonal the row is kept and the column is moved to match it.
            mouseX = _shiftX + dy;
            break;
        default:
            mouseX = _shiftX - dy;
            break;
    }
}

void CourseEditor::CircleInput(int& mouseX, int& mouseY) {
    bool any = false;
    // Ctrl+Z is undo, not a circle.
    const bool shortcut = Input::GetKey(Key::Control);
    for (const auto& [key, radius] : shortcutToRadius) {
        if (shortcut || !Input::GetKey(key)) continue;
        any = true;
        // The centre is set once, a radius away from the pointer in y, so the pointer begins on
        // the circle. While the key stays down the radius is unchanged and the centre stays put.
        if (radius != _circleRadius) {
            _circleRadius = radius;
            _circleX = mouseX;
            _circleY = mouseY + radius;
        }
    }
    if (!any) {
        // Zeroing the radius makes the next hold differ from it, which places a new centre.
        _circleRadius = 0;
        return;
    }
    // Only the pointer's angle around the centre counts, not its distance. With radius 5, a centre
    // of (10, 10) and the pointer at (20, 20), each offset is 3.53, cut to 3, which gives (13,
    // 13).
    const double a = std::atan2(mouseY - _circleY, mouseX - _circleX);
    mouseX = _circleX + static_cast<int>(std::cos(a) * _circleRadius);
    mouseY = _circleY + static_cast<int>(std::sin(a) * _circleRadius);
}

// --- Tools ---

void CourseEditor::ShowToolButtons(bool shapeAndSize, bool direction, bool replace) {
    if (!_ui) return;
    ShowButton(_ui->shapeButton, shapeAndSize);
    ShowButton(_ui->sizeButton, shapeAndSize);
    ShowButton(_ui->directionButton, direction);
    ShowButton(_ui->replaceButton, replace);
}

void CourseEditor::SetBrushVisible(bool visible) {
    // Hidden means inactive, collider and all: the car must never meet it.
    if (Node* brush = _brushNode.get()) brush->SetActive(visible && _state == EDITOR_MODE);
}

// Besides a palette pick, this is the way back to the brush: the drag, erase and inspect buttons
// call it with the current selection when pressed a second time.
void CourseEditor::HandleSelectOption(int entityId) {
    if (_disposed || _state != EDITOR_MODE) return;
    ResetLastClick();
    _selectedId = entityId;
    _dragMode = _eraseMode = _isInspecting = false;
    if (_ui) _ui->SwitchToEntity(entityId);
    if (_cameraRef) _cameraController->DisableDrag();
    const EntityInfo* info = Entry(entityId);
    // Replace is offered under the same condition that `PaintCell` puts on it, so the button never
    // shows for a kind it would not affect.
    ShowToolButtons(
        info && info->enableSize, info && info->enableDirection,
        info && info->Kind() == EntityKind::TERRAIN && info->layer == EntityLayer::GROUND);
    SetBrushVisible(true);
    // Comes after the selection and the mode flags are set, because the preview is drawn from
    // them.
    ResetBrush();
    ResetDirectionDisplay();
}

void CourseEditor::HandleDragClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    if (_dragMode) {
        HandleSelectOption(_selectedId);
        return;
    }
    _dragMode = true;
    _eraseMode = false;
    if (_ui) _ui->SwitchToDrag();
    // From here the camera takes the pointer's movement, while `PaintStroke` leaves the course
    // alone as long as `_dragMode` is set.
    if (_cameraRef) _cameraController->EnableDrag();
    ShowToolButtons(false, false, false);
    SetBrushVisible(false);
}

void CourseEditor::HandleEraseClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    ResetLastClick();
    if (_eraseMode) {
        HandleSelectOption(_selectedId);
        return;
    }
    _eraseMode = true;
    _dragMode = false;
    if (_ui) _ui->SwitchToErase();
    if (_cameraRef) _cameraController->DisableDrag();
    // The eraser has a shape and a size, but no direction or kind to replace.
    ShowToolButtons(true, false, false);
    SetBrushVisible(true);
    // Redrawn because the eraser's preview uses the shape and size even when the selected piece
    // has a fixed footprint.
    ResetBrush();
}

void CourseEditor::HandleClearClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    PopupModel popup;
    popup.titleText = "Clear";
    popup.descriptionText = "Are you sure you want to clear the course and start fresh?";
    popup.hasLeftButton = true;
    popup.leftButtonText = "No";
    popup.rightButtonText = "Yes";
    // The popup's answer comes later, when the editor may be gone. The captured flag is therefore
    // read before `this` is touched.
    popup.rightButtonAction = [this, alive = _alive] {
        if (*alive) ClearCourse();
    };
    PopupUI::Show(popup);
}

void CourseEditor::ClearCourse() {
    // Checked again although the button checked it, since the state may have changed while the
    // popup was open.
    if (_disposed || _state != EDITOR_MODE) return;
    ClearLevel();
    _editedCourse = CourseSection::Create(nullptr, CourseModel::CreateEmpty(), false);
    // A fight course has no finish; the fresh course brings one back.
    if (_isFight) _editedCourse->RemoveFinish();
    ResetLastClick();
    // Takes over the new course's anchors, so the next frame doesn't mistake them for an arrow's
    // move and swallow a press.
    _lastStart = _editedCourse->groundLayer().startAnchor();
    _lastFinish = _editedCourse->groundLayer().finishAnchor();
    ResetCapDisplay();
    // Recorded after the fresh course is complete, so that undo can bring back the one it
    // replaced.
    RecordEdit();
}

void CourseEditor::HandleSizeClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    // Forgetting the last cell lets the new size be painted on the very cell that was painted
    // last.
    ResetLastClick();
    _size = (_size + 1) % (MAX_SIZE + 1);
    ResetSizeDisplay();
}

void CourseEditor::HandleDirectionClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    ResetLastClick();
    // Directions the family has no entry for are skipped.
    const int current = PlacedId() - _selectedId;
    const EntityInfo* info = Entry(_selectedId);
    // Steps from the direction really placed, not from `_direction`, which may name one this
    // family lacks. Kinds without directions just advance the stored value.
    _direction = info && info->enableDirection ? NextDirection(_selectedId, current)
                                               : (_direction + 1) % Direction::COUNT;
    ResetDirectionDisplay();
    // The footprint belongs to the entry placed, so a new direction can change the preview's
    // outline.
    ResetBrush();
}

void CourseEditor::HandleShapeClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    ResetLastClick();
    _shape = _shape == Shape::SQUARE ? Shape::CIRCLE : Shape::SQUARE;
    ResetShapeDisplay();
}

void CourseEditor::HandleReplaceClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    ResetLastClick();
    _replace = !_replace;
    ResetReplaceDisplay();
}

void CourseEditor::HandleFightClick() {
    if (_disposed || _state != EDITOR_MODE || !_editedCourse) return;
    _isFight = !_isFight;
    if (_isFight)
        _editedCourse->RemoveFinish();
    else
        _editedCourse->AddFinish();
    // Adding or removing the finish changes its anchor. Without this line the next frame would see
    // a move by an arrow and record it as one.
    _lastFinish = _editedCourse->groundLayer().finishAnchor();
    ResetLastClick();
    ResetFightDisplay();
    RecordEdit();
}

void CourseEditor::HandleInspectClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    if (_isInspecting) {
        HandleSelectOption(_selectedId);
        return;
    }
    _isInspecting = true;
    if (_ui) _ui->SwitchToEntities(_selectedId);
    SetBrushVisible(false);
}

void CourseEditor::HandleTimerPlusClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    // Single steps below the medium duration, larger ones from it upwards. The clamp keeps the
    // last step inside the range.
    const int step = _duration < CourseModel::MEDIUM_DURATION ? 1 : CourseModel::DURATION_STEP;
    _duration = std::clamp(_duration + step, CourseModel::MIN_DURATION, CourseModel::MAX_DURATION);
    ResetTimerEditorDisplay();
    RecordEdit();
}

void CourseEditor::HandleTimerMinusClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    // The limit is one higher than for plus, so the two buttons undo each other. If the medium
    // were 60 and the step 10, plus would go from 60 to 70, minus back to 60, and the next minus
    // to 59.
    const int step = _duration < CourseModel::MEDIUM_DURATION + 1 ? 1 : CourseModel::DURATION_STEP;
    _duration = std::clamp(_duration - step, CourseModel::MIN_DURATION, CourseModel::MAX_DURATION);
    ResetTimerEditorDisplay();
    RecordEdit();
}

// --- Undo and redo ---

void CourseEditor::RecordEdit() {
    if (!_editedCourse) return;
    // A step is a copy of the whole course, so call this after a change is complete; a half-made
    // one would become a state that undo returns to.
    _history.Record(CopyCourse());
    ResetUndoDisplay();
}

void CourseEditor::ResetUndoDisplay() {
    if (!_ui) return;
    _ui->SetUndoEnabled(_history.CanUndo());
    _ui->SetRedoEnabled(_history.CanRedo());
}

void CourseEditor::RebuildSection(const CourseModel& model) {
    // The old section is replaced, not altered, so no pointer into it may be kept across this
    // call.
    ClearLevel();
    _editedCourse = CourseSection::Create(nullptr, model, false);
    // The time limit and the fight flag are also held by the editor itself and must follow the
    // model, or they would disagree with the restored course.
    _duration = model.duration;
    _isFight = model.isFight;
    // The stroke belonged to the section just dropped. Left set, it would record the restored
    // course as a fresh edit on release.
    _strokePainted = false;
    ResetLastClick();
    _lastStart = _editedCourse->groundLayer().startAnchor();
    _lastFinish = _editedCourse->groundLayer().finishAnchor();
    ResetTimerEditorDisplay();
    ResetFightDisplay();
    ResetCapDisplay();
    ResetUndoDisplay();
}

void CourseEditor::HandleUndoClick() {
    if (_disposed || _state != EDITOR_MODE || !_editedCourse) return;
    RecordEdit();  // whatever is not yet a step becomes one first
    CourseModel model;
    // With no earlier step the model stays unfilled, so the course is rebuilt only on success.
    if (_history.Undo(model)) RebuildSection(model);
}

void CourseEditor::HandleRedoClick() {
    if (_disposed || _state != EDITOR_MODE || !_editedCourse) return;
    RecordEdit();
    CourseModel model;
    if (_history.Redo(model)) RebuildSection(model);
}

// --- Desktop helpers ---

bool CourseEditor::DesktopKeys() {
    if (Input::GetKey(Key::Control)) {
        // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
        if (Input::GetKeyDown(Key::Z) && Input::GetKey(Key::LeftShift))
            HandleRedoClick();
        else if (Input::GetKeyDown(Key::Z))
            HandleUndoClick();
        else if (Input::GetKeyDown(Key::Y))
            HandleRedoClick();
        // With Control held no other shortcut is read, so a combination can't also pick a tool or
        // start play.
        return false;
    }
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return) ||
        Input::GetPadButtonDown(PadButton::A)) {
        HandlePlayClick();
        return true;
    }
    if (Input::GetKeyDown(Key::F)) FitStartAndFinish();
    // 1 to 9 pick the first entry of a palette row.
    const Key rows[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5,
                        Key::Num6, Key::Num7, Key::Num8, Key::Num9};
    for (size_t r = 0; r < std::size(rows); ++r) {
        // Key 1 maps to index 0, key 2 to one row length, key 3 to two. A key for a row the
        // palette doesn't reach does nothing.
        const size_t first = r * CourseEditorUI::ROW_LENGTH;
        if (Input::GetKeyDown(rows[r]) && first < _cachedPlaceableEntities.size())
            HandleSelectOption(_cachedPlaceableEntities[first]->id);
    }
    return false;
}

void CourseEditor::DesktopCamera() {
    if (!_cameraRef || !Input::mousePresent()) return;
    CameraController& cam = *_cameraController;
    const Vec2 pointer = Input::mousePosition();
    // Remembered because dragging is switched on below for the length of this call and must end as
    // it was; left on, the camera would pan along with every brush stroke.
    const bool wasDragging = cam.dragEnabled();
    const Vec2 scroll = Input::mouseScrollDelta();
    const bool held = Input::GetMouseButton(kMouseRight) || Input::GetMouseButton(kMouseMiddle);
    const bool down =
        Input::GetMouseButtonDown(kMouseRight) || Input::GetMouseButtonDown(kMouseMiddle);
    const bool zoom = !wasDragging && scroll.y != 0;
    // Asked only when a wheel or a button needs it: the ray cast is dear.
    const bool overUI = (zoom || down) && PointerOverUI();
    // The drag tool pans and zooms by itself; every other tool gets the
    // wheel and the right and middle buttons.
    if (!wasDragging) cam.EnableDrag();
    // Scrolling back uses the reciprocal factor, so one notch in and one notch out multiply to 1.
    if (zoom && !overUI)
        cam.OnPinch(pointer, 1,
                    scroll.y > 0 ? CameraController::MOUSE_SCROLL_SPEED
                                 : 1 / CameraController::MOUSE_SCROLL_SPEED);
    // A pan can't begin over the interface, but one begun on the course goes on when the pointer
    // crosses a panel.
    if (down && !overUI) {
        _panning = true;
        _panFrom = pointer;
    } else if (_panning && held) {
        Vec2 delta = pointer - _panFrom;
        // Moved along each frame, so the camera gets just the latest movement and not the whole
        // distance again.
        _panFrom = pointer;
        if (delta.x != 0 || delta.y != 0) cam.OnSwipe(delta);
    }
    if (!held) _panning = false;
    if (!wasDragging) cam.DisableDrag();
}

bool CourseEditor::TwoFingerGesture() {
    const Touch* fingers[2] = {nullptr, nullptr};
    int live = 0;
    // Gathers the first two touches that are still down; further fingers are ignored.
    for (const Touch& t : Input::touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && live < 2)
            fingers[live++] = &t;
    if (live == 2) {
        if (!_twoFingers) {
            // A second finger turns the stroke the first one began into a
            // gesture: what it painted is taken back.
            _twoFingers = true;
            // The history's current step is the course before this stroke, as strokes are recorded
            // on release. Rebuilding from it therefore drops exactly the unrecorded part.
            if (_strokePainted) RebuildSection(_history.current());
            _strokePainted = false;
            ResetLastClick();
        }
        if (_cameraRef) {
            // With the drag tool the camera moves by itself: on a phone it
            // pinches, on a desktop touch screen it follows the mouse, which
            // the first finger moves. The gesture adds what is left.
            CameraController& cam = *_cameraController;
            const bool wasDragging = cam.dragEnabled();
            const bool cameraPinches = wasDragging && !cam.usesMouse();
            const bool cameraPans = wasDragging && cam.usesMouse() && cam.isTouching();
            cam.EnableDrag();
            cam.OnTwoFingers(*fingers[0], *fingers[1], !cameraPinches,
                             cameraPans ? fingers[0]->deltaPosition : Vec2{});
            if (!wasDragging) cam.DisableDrag();
        }
        // Tells the caller to stop before painting, since the first finger would otherwise go on
        // drawing.
        return true;
    }
    // Back to one finger, nothing paints until a fresh press.
    if (_twoFingers && (live > 0 || PointerHeld())) return true;
    _twoFingers = false;
    return false;
}

// --- Displays ---

void CourseEditor::ResetSizeDisplay() {
    // The size counts cells on each side of the centre, so the label gives the full width: 0 reads
    // x1 and 2 reads x5.
    if (_ui && _ui->sizeText) _ui->sizeText->text = "x" + std::to_string(2 * _size + 1);
    ResetBrush();
}

void CourseEditor::ResetDirectionDisplay() {
    // One direction is an eighth of a turn: an offset of 2 shows as 90 degrees. The offset comes
    // from the id really placed, so a missing direction shows unturned.
    if (_ui && _ui->directionImage)
        _ui->directionImage->node().localRotation = 45.0f * (PlacedId() - _selectedId);
}

void CourseEditor::ResetShapeDisplay() {
    if (_ui && _ui->shapeImage)
        _ui->shapeImage->sprite = _shape == Shape::SQUARE ? _ui->squareSprite : _ui->circleSprite;
    ResetBrush();
}

void CourseEditor::ResetReplaceDisplay() {
    if (_ui && _ui->replaceButton)
        _ui->replaceButton->SetColor(_replace ? PanelColors().selected : PanelColors().deselected);
}

void CourseEditor::ResetTimerEditorDisplay() {
    if (!_ui) return;
    // The largest duration stands for no limit, so the infinity mark replaces the digits there.
    const bool noLimit = _duration >= CourseModel::MAX_DURATION;
    if (_ui->timerEditorText) {
        _ui->timerEditorText->node().SetActive(!noLimit);
        char text[16];
        // Minutes and seconds, so 95 reads 01:35.
        std::snprintf(text, sizeof text, "%02d:%02d", _duration / 60, _duration % 60);
        _ui->timerEditorText->text = text;
    }
    if (_ui->timerInfiniteGO) _ui->timerInfiniteGO->SetActive(noLimit);
    // Each button disappears at its end of the range, where pressing it would change nothing.
    ShowButton(_ui->timerMinusButton, _duration > CourseModel::MIN_DURATION);
    ShowButton(_ui->timerPlusButton, _duration < CourseModel::MAX_DURATION);
}

void CourseEditor::ResetBrush() {
    if (!_brushRender) return;
    for (int i = 0; i < BRUSH_GRID; ++i)
        for (int j = 0; j < BRUSH_GRID; ++j) _brushShape(i, j) = 0;
    auto mark = [&](int i, int j) {
        // Cells beyond the grid are left out, so a large footprint is cut off at the edge instead
        // of written outside the array.
        if (_brushShape.Contains(i, j)) _brushShape(i, j) = BRUSH_ID;
    };
    const EntityInfo* info = Entry(_selectedId);
    const PrefabEntityInfo* prefab = Prefab(Entry(PlacedId()));
    if (_eraseMode || (info && info->enableSize)) {
        ForEachInShape(BRUSH_CENTER, BRUSH_CENTER, _size, _shape, mark);
    } else if (prefab) {
        // The footprint of the entry the stroke places, turned with it.
        int w = 0, h = 0;
        CourseLayer::Footprint(*prefab, w, h);
        // An even side has no middle cell, so the extra one falls on the lower side: width 3
        // covers -1 to 1 around the centre, width 4 covers -2 to 1.
        for (int i = BRUSH_CENTER - w / 2; i < BRUSH_CENTER + w - w / 2; ++i)
            for (int j = BRUSH_CENTER - h / 2; j < BRUSH_CENTER + h - h / 2; ++j) mark(i, j);
    } else {
        mark(BRUSH_CENTER, BRUSH_CENTER);
    }
    // Called once, after all marks are in place, as the drawn shape comes from the finished grid.
    _brushRender->Regenerate();
}

}  // namespace dg
