// panel_preview: the editor panel over a course, set up as the editor sets it
// up, in each of its layouts; saves one screenshot per layout.
//   panel_preview [--size WxH (720x1280)] [--out DIR (.)]
// Writes DIR/panel_<layout>.png for editor, inspect, erase, preplay, play,
// fight, summary, failure, message and tutorial.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "course/course.h"
#include "course/course_model.h"
#include "course/course_section.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "editor/camera_controller.h"
#include "editor/course_editor_ui.h"
#include "editor/placeable_entities.h"
#include "platform/backend.h"
#include "platform/command_options.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/label.h"
#include "platform/window/windowed_backend.h"
#include "presentation/course_background.h"
#include "presentation/material_image.h"
#include "presentation/presentation_content.h"
#include "presentation/rate_button.h"
#include "services/assets.h"
#include "services/colors.h"

namespace {

using namespace dg;

// Both corners belong to the rectangle: columns 24 to 55 are 32 cells wide.
void Fill(Grid& g, int x0, int y0, int x1, int y1, int id) {
    g.Fill(x0, y0, x1, y1, id);
}

// A start of a course, with a few surfaces and pieces to sit behind the panel.
CourseModel SampleCourse() {
    CourseModel m(CourseModel::WIDTH, CourseModel::HEIGHT);
    // References into the model's own layers, so each write below changes m itself.
    Grid& g = *m.groundLayer->ids;
    Grid& a = *m.aboveLayer->ids;
    Fill(g, 24, 0, 55, 150, Entities::NORMAL_GROUND);
    // Later fills replace earlier ones in the same layer, so the ice and boost strips must follow
    // the road they cut into.
    Fill(g, 24, 40, 55, 52, Entities::ICE_GROUND);
    Fill(g, 30, 70, 49, 74, Entities::BOOST);
    Fill(g, 18, 90, 23, 140, Entities::ROCK_GROUND);
    // Goes into the layer above, so the rock stays underneath. The wall covers columns 18 to 21
    // and leaves 22 and 23 as bare rock.
    Fill(a, 18, 90, 21, 140, Entities::WALL);
    g(36, 4) = Entities::START;
    a(30, 24) = Entities::KEY_1;
    a(44, 30) = Entities::BULLET_TURRET + 2;
    a(36, 60) = Entities::DOOR_1;
    a(28, 100) = Entities::PULL_MAGNET;
    a(46, 110) = Entities::MINE;
    return m;
}

// One picture to take: name becomes part of the file name, and apply brings the shared panel into
// the layout to show.
struct Shot {
    const char* name;
    std::function<void(CourseEditorUI&)> apply;
};

}  // namespace

// Opens the window, registers the content, builds the scene and the panel, then applies each shot
// in turn, runs some frames and saves a picture. Returns 1 if the backend can't start or a picture
// can't be saved.
int main(int argc, char** argv) {
    BackendConfig config;
    config.title = "Driftgrid editor panel";
    config.width = 720;
    config.height = 1280;
    std::string out = ".", size;
    CommandOptions options(
        "panel_preview",
        "usage: panel_preview [--size WxH] [--out DIR]\n\n"
        "Draws the course editor's panel over a sample course in each of its layouts\n"
        "and saves DIR/panel_<layout>.png (default size 720x1280, default DIR .).\n\n"
        "  --help, --version\n");
    options.Value("--size", size).Value("--out", out);
    if (int code = options.Parse(argc, argv); code != CommandOptions::kContinue) return code;
    // ParseSize writes straight into the config; without --size the defaults set above remain.
    if (!size.empty() && !ParseSize(size, config.width, config.height))
        return options.Fail("--size takes WIDTHxHEIGHT in pixels, not '" + size + "'");
    auto backend = CreateWindowedBackend();
    std::string error;
    if (!backend->Init(config, error)) {
        std::fprintf(stderr, "panel_preview: %s\n", error.c_str());
        return 1;
    }

    // Static because the global pointers set below, and the registered table, refer to these
    // objects: they must outlive the scene and the loop, which are locals of main.
    static Entities table;
    static Assets assets;
    static Colors colors;
    Assets::assets = &assets;
    Colors::colors = &colors;
    // The table and the assets are filled here, before the sample course and the panel are created
    // from them. The table gets its templates before it is registered and initialized.
    RegisterCourseLayers();
    driving::RegisterDrivingTemplates(table, assets);
    RegisterCourseTemplates(table);
    RegisterCourseAssets(assets);
    Entities::Register(&table);
    Entities::Initialize();
    RegisterWidgetTemplates(assets);
    RegisterPalettes(assets);
    RegisterCloudTemplates(assets);
    assets.courseEditorUI = CourseEditorUI::Template_();

    GameClock::Reset();
    Scene scene;
    Loop loop(scene);
    Node* eye = scene.CreateNode("Main Camera");
    eye->tag = "MainCamera";
    eye->localPosition = {40, 55, CameraController::DEPTH};
    // Half the view's height: centred on y 55, the camera sees y from -20 to 130. At 720x1280 the
    // width is 150 * 720 / 1280, about 84 units, so x runs from about -2 to 82.
    eye->AddBehaviour<Camera>()->orthographicSize = 75;
    auto* background = scene.CreateNode("Background")->AddBehaviour<CourseBackground>();
    background->node().localPosition = {0, 0, 5};
    background->Generate(BackgroundModel{});
    CourseSection::Create(nullptr, SampleCourse(), false);

    Node* canvasNode = scene.CreateNode("UI");
    auto* canvas = canvasNode->AddBehaviour<Canvas>();
    // Fixed at the default window size; --size changes the window but not this reference.
    canvas->referenceResolution = {720, 1280};
    canvas->scaleMode = CanvasScaleMode::Expand;
    canvasNode->AddBehaviour<MaterialPass>();
    scene.CreateNode("EventSystem")->AddBehaviour<EventSystem>();

    // As the editor's constructor does.
    Node* panelNode = scene.Instantiate(assets.courseEditorUI, canvasNode);
    auto* ui = panelNode->GetBehaviour<CourseEditorUI>();
    // Fills the panel from the entity table before the calls below switch modes and set texts on
    // it.
    ui->Initialize(PlaceableEntities(*Entities::entities));
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(Entities::NORMAL_GROUND);
    // Both sections start hidden. The summary shot turns the rating on and the failure shot turns
    // it off again; the tutorial appears only in the last shot.
    ui->tutorialGO->SetActive(false);
    ui->ratingSection->SetActive(false);
    // Made-up counts for show; they aren't taken from the sample course, which holds a single key.
    ui->SetCapText(Entities::KEY_1, "12 / 80");
    ui->SetCapText(Entities::LASER_TURRET, "20 / 20");
    ui->SetCapText(Entities::RAIL_CLAMP, "3 / 8");
    ui->SetUndoEnabled(true);
    ui->SetRedoEnabled(false);

    // Runs whole frames until the game clock has moved on by the given seconds. Input opens its
    // frame before events are polled, and rendering comes last so that it draws the state just
    // updated.
    auto run = [&](double seconds) {
        double end = GameClock::TimePrecise() + seconds;
        while (GameClock::TimePrecise() < end) {
            Input::BeginFrame();
            backend->PollEvents();
            loop.Frame(1 / 60.f);
            backend->Render(scene);
        }
    };
    // The shots share one panel and nothing resets it between them, so each starts from what the
    // last one left. Reordering them, or adding one, can change the pictures that follow.
    const std::vector<Shot> shots = {
        {"editor", [](CourseEditorUI& p) { p.SwitchToEntity(Entities::NORMAL_GROUND); }},
        {"inspect", [](CourseEditorUI& p) { p.SwitchToEntities(Entities::NORMAL_GROUND); }},
        {"erase",
         [](CourseEditorUI& p) {
             // Selects a piece first, so that erasing doesn't start from the state the inspect
             // shot left.
             p.SwitchToEntity(Entities::KEY_1);
             p.SwitchToErase();
         }},
        {"preplay", [](CourseEditorUI& p) { p.SwitchToPrePlay(); }},
        {"play",
         [](CourseEditorUI& p) {
             p.SwitchToPlayMode(false);
             p.timerText->text = "00:42";
         }},
        {"fight",
         [](CourseEditorUI& p) {
             // A course of no cells, for the boss's pill to read.
             auto* course = Scene::Current()->CreateNode("Course")->AddBehaviour<Course>();
             // The course is made current and given its HP before the switch to play mode, so both
             // are in place when the panel changes. Its node stays in the scene for the later
             // shots.
             course->MakeCurrent();
             course->bossHP = 4;
             p.SwitchToPlayMode(true);
         }},
        {"summary",
         [](CourseEditorUI& p) {
             p.ratingSection->SetActive(true);
             p.likeButton->SetValue(true);
             p.SwitchToSummaryMode(false);
             p.ShowMessage("Success", "00:12", 0.5f);
         }},
        {"failure",
         [](CourseEditorUI& p) {
             p.ratingSection->SetActive(false);
             p.SwitchToSummaryMode(true);
             p.ShowMessage("Fail", "Out of time\n3 HP left", 0.5f);
         }},
        {"message",
         [](CourseEditorUI& p) {
             // Leaves the summary mode that the failure shot set, so the message appears over the
             // editor layout.
             p.SwitchToEditorMode();
             p.SwitchToEntity(Entities::NORMAL_GROUND);
             p.ShowMessage("Clear it once", "Drive your course to the finish to submit it", 0);
         }},
        {"tutorial",
         [](CourseEditorUI& p) {
             // Without this the message of the shot before would still be up.
             p.HideMessage();
             p.tutorialGO->SetActive(true);
             p.tutorialText->text = "Pick a piece in the palette, then paint it on the course.";
             for (int i = 0; i < 4; ++i)
                 Scene::Current()->Instantiate(p.tutorialNodeTemplate, p.tutorialNodeContainer);
         }},
    };
    run(0.5);
    for (const Shot& shot : shots) {
        shot.apply(*ui);
        // Gives the panel 1.2 s of frames to take on the new layout before the picture is saved.
        run(1.2);
        std::string path = out + "/panel_" + shot.name + ".png";
        if (!backend->SaveScreenshot(path, error)) {
            std::fprintf(stderr, "panel_preview: %s\n", error.c_str());
            return 1;
        }
        // Printed only after a successful save, so the output lists just the pictures written,
        // such as ./panel_editor.png.
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
