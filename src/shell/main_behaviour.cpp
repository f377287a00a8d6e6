/*
 * Publishes the start-up node's own asset, entity and colour tables through static pointers, sets
 * up the content and the courses after that, and withdraws the pointers on destruction.
 */
#include "shell/main_behaviour.h"

#include "platform/application.h"
#include "services/context.h"
#include "shell/game_content.h"
#include "story/placeholder_story.h"

namespace dg {

Node* Assets::uiRoot() {
    return Main::ui;
}

void Main::OnCreate() {
    Application::SetTargetFrameRate(60);
    Context::GenerateContext();
    Assets::assets = &assets;
    Entities::Register(&entities);
    Colors::colors = &colors;
    InitializeGameContent();
    Entities::Initialize();
    // The shipped campaign fills the story map; the development stand-ins
    // replace it when asked for.
    courses.LoadCampaign(Courses::CampaignFolder());
    if (placeholderStory) PlaceholderStory::Fill(courses, StoryMap::Story());
    courses.Initialize();
    ui = canvas;
}

// Each pointer is cleared only while it still refers to this object's own values, so another Main
// that has registered since keeps its tables.
void Main::OnDestroy() {
    if (Assets::assets == &assets) Assets::assets = nullptr;
    if (Colors::colors == &colors) Colors::colors = nullptr;
    if (Entities::entities == &entities) Entities::Register(nullptr);
    if (ui == canvas) ui = nullptr;
}

}  // namespace dg
