/*
 * Fills the entity catalog and the asset tables in one pass. It works through Assets::assets and
 * Entities::entities and dereferences both unchecked, so the objects behind them must exist before
 * the call.
 */
#include "shell/game_content.h"

#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "editor/course_editor_ui.h"
#include "editor/focus_overlay.h"
#include "online/course_list_ui.h"
#include "online/submit_ui.h"
#include "presentation/presentation_content.h"
#include "screens/overlay_ui.h"
#include "services/assets.h"
#include "shell/main_menu_ui.h"
#include "shell/settings_ui.h"
#include "shell/tutorial_ui.h"
#include "story/story_content.h"

namespace dg {

void InitializeGameContent() {
    Assets& a = *Assets::assets;
    // Layer indices are fixed by the order in which they are first named.
    RegisterCourseLayers();
    // Runs after the layers, so a layer named while templates are registered cannot take an index
    // ahead of the course layers.
    RegisterCourseTemplates(*Entities::entities);
    driving::RegisterDrivingTemplates(*Entities::entities, a);
    RegisterCourseAssets(a);
    // Only the descriptions are stored here. A screen builds its nodes from them later, as
    // MainMenuScreen does with mainMenuUI.
    a.overlayUI = OverlayUI::Template_();
    a.mainMenuUI = MainMenuUI::Template_();
    a.settingsUI = SettingsUI::Template_();
    a.courseEditorUI = CourseEditorUI::Template_();
    a.courseListUI = CourseListUI::Template_();
    a.submitUI = SubmitUI::Template_();
    RegisterStoryTemplates(a);
    RegisterTutorialTemplates(a);
    RegisterWidgetTemplates(a);
    RegisterMusic(a);
    RegisterPalettes(a);
    RegisterCloudTemplates(a);
    RegisterCameraTemplates(a);
}

}  // namespace dg
