/*
 * Builds the course editor's panel from generated entries so that tests can address it by row and
 * column. Build fills the palette, instantiates the panel's template under the canvas and hands it
 * the entries. It has to run before the row helpers, which read through the panel pointer it sets.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "course/course.h"
#include "course/entity_info.h"
#include "editor/course_editor_ui.h"
#include "editor/entity_option_row_view.h"
#include "platform/node.h"
#include "platform/ui/rect_transform.h"
#include "widgets/ui_fixture.h"

namespace dg::testing {

// The editor panel on a phone-sized canvas, built from a palette of made-up
// entries: ground kinds first (every third one with a rim), then objects
// with an icon. Entry k gets id k + 3.
class EditorPanelFixture : public UIFixture {
  protected:
    CourseEditorUI* Build(int entries, const std::vector<std::string>& names = {}) {
        for (int k = 0; k < entries; ++k) {
            std::unique_ptr<EntityInfo> info;
            // Integer division gives the objects the extra entry when the count is odd.
            if (k < entries / 2) {
                auto terrain = std::make_unique<TerrainEntityInfo>();
                terrain->border = k % 3 == 0;
                info = std::move(terrain);
            } else {
                auto prefab = std::make_unique<PrefabEntityInfo>();
                prefab->icon = SpriteRef{"key"};
                prefab->iconColor = Color::Hex(0x3A86FF);
                info = std::move(prefab);
            }
            info->id = k + 3;
            info->name =
                k < static_cast<int>(names.size()) ? names[k] : "entry " + std::to_string(k);
            info->color = Color::Hex(0x7ED957);
            info->borderColor = Color::Hex(0x2FB344);
            // The palette holds bare pointers, so this list keeps the entries alive as long as the
            // fixture. Growing it moves the unique_ptrs but not the entries they point to.
            _owned.push_back(std::move(info));
            _palette.push_back(_owned.back().get());
        }
        Node* n = scene->Instantiate(CourseEditorUI::Template_(), &canvas->node());
        ui = n->GetBehaviour<CourseEditorUI>();
        ui->tutorialGO->SetActive(false);
        ui->Initialize(_palette);
        Frame();
        return ui;
    }

    static float Y(const RectTransform* rect) { return rect->anchoredPosition.y; }
    float RowY(int row) const { return Y(ui->rows()[row]->rect); }
    float BaseY(int row) const { return ui->rows()[row]->baseY(); }
    // With six options to a row, row 2 and column 3 give 3 + 12 + 3 = 18, the id of entry 15.
    int IdAt(int row, int column) const { return 3 + row * CourseEditorUI::ROW_LENGTH + column; }

    CourseEditorUI* ui = nullptr;
    std::vector<const EntityInfo*> _palette;

  private:
    std::vector<std::unique_ptr<EntityInfo>> _owned;
};

}  // namespace dg::testing
