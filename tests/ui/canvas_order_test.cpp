// The canvases a scene draws and hit-tests, from the scene's own list.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace dg {
namespace {

class CanvasOrderTest : public testing::UIFixture {};

std::vector<std::string> Names(const Scene& scene) {
    std::vector<std::string> out;
    for (Canvas* c : Canvas::InDrawOrder(scene)) out.push_back(c->node().name);
    return out;
}

TEST_F(CanvasOrderTest, ListsLiveActiveCanvasesBySortThenCreation) {
    canvas->node().name = "First";
    Canvas* top = UI::CreateCanvas(*scene);
    top->node().name = "Top";
    top->sortingOrder = 5;
    Canvas* second = UI::CreateCanvas(*scene);
    second->node().name = "Second";
    Canvas* hidden = UI::CreateCanvas(*scene);
    hidden->node().name = "Hidden";
    hidden->node().SetActive(false);
    Canvas* off = UI::CreateCanvas(*scene);
    off->node().name = "Off";
    off->SetEnabled(false);
    EXPECT_EQ(Names(*scene), (std::vector<std::string>{"First", "Second", "Top"}));

    hidden->node().SetActive(true);
    second->node().Destroy();  // gone at once, deleted at the end of the frame
    EXPECT_EQ(Names(*scene), (std::vector<std::string>{"First", "Hidden", "Top"}));
    Frame();
    EXPECT_EQ(Names(*scene), (std::vector<std::string>{"First", "Hidden", "Top"}));
    EXPECT_EQ(scene->canvases().size(), 4u);  // "Off" is listed, just not drawn
}

TEST_F(CanvasOrderTest, EveryScenesCanvasesAreItsOwn) {
    Scene other;  // current while it lives
    Canvas* theirs = UI::CreateCanvas(other);
    theirs->node().name = "Theirs";
    canvas->node().name = "Mine";
    EXPECT_EQ(Names(*scene), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"Theirs"}));
}

}  // namespace
}  // namespace dg
