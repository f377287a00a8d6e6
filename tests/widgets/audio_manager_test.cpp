/*
 * Checks music switching, sound effects and the on/off switch of the audio manager, and which
 * music a course gets. The static calls find the manager of the current scene, and the tests then
 * advance the clock with Run or Frame and read clip, volume and position from the sources. A faded
 * switch has two halves: the old clip fades out for a second while the new one waits in next(),
 * then the new one starts and fades in for a second. The later tests add a music table, reached
 * through the global Assets pointer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "course/course_asset.h"
#include "platform/audio/audio.h"
#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "presentation/audio_manager.h"
#include "presentation/music_selection_manager.h"
#include "presentation/presentation_content.h"
#include "services/analytics.h"
#include "services/assets.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

constexpr float kMax = AudioManager::MUSIC_SOURCE_MAX_VOLUME;

class AudioManagerTest : public testing::SceneFixture {
  protected:
    AudioManagerTest() {
        // Clips are loaded once per process; a missing one is reported at its first load only.
        Audio::Reset();
        Analytics::SetFileEnabled(false);  // saving a flag tracks an event
        // An in-memory store gives each test fresh settings and keeps the audio flag out of any
        // file.
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        Node* n = scene->CreateNode("Audio");
        manager = n->AddBehaviour<AudioManager>();
        music = manager->musicSource = n->AddBehaviour<MusicSource>();
        sound = manager->soundSource = n->AddBehaviour<SoundSource>();
        Frame();
    }
    // Starts the menu music and lets it reach full volume.
    void MenuPlaying() {
        // The fade-in takes one second, so 1.2 seconds leave a margin before full volume is
        // asserted.
        AudioManager::PlayMusic(&menu, true);
        Run(1.2);
        ASSERT_FLOAT_EQ(music->volume(), kMax);
    }
    // Names the clip the music source holds, whether or not it is sounding; empty when there is
    // none.
    std::string playing() const { return music->clip ? music->clip->name : ""; }

    AudioManager* manager = nullptr;
    MusicSource* music = nullptr;
    SoundSource* sound = nullptr;
    // The second value is the position in seconds at which the clip starts, so the editor music
    // begins two seconds in.
    MusicModel menu{"main_menu", 0}, editor{"editor", 2}, boss{"boss", 0};
};

TEST_F(AudioManagerTest, FirstMusicFadesInWithoutAFadeOut) {
    EXPECT_EQ(manager->changeAt(), AudioManager::DEFAULT_AT);
    AudioManager::PlayMusic(&menu, true);
    EXPECT_EQ(playing(), "main_menu");  // at once, no fade-out first
    // With nothing to fade out, the first clip becomes current directly and is never left pending.
    EXPECT_EQ(manager->next(), nullptr);
    Run(0.5);
    EXPECT_NEAR(music->volume(), 0.5f * kMax, 0.02f);
    Run(0.6);
    EXPECT_FLOAT_EQ(music->volume(), kMax);
}

TEST_F(AudioManagerTest, SwitchFadesOutThenStartsTheNewClipAtItsOffset) {
    MenuPlaying();
    AudioManager::PlayMusic(&editor, true);
    struct Step {
        double after;
        const char* clip;
        float volume;
    };
    // Volumes a little after each moment: down over a second, then up over one.
    const Step steps[] = {{0.25, "main_menu", 0.75f * kMax},
                          {0.5, "main_menu", 0.25f * kMax},
                          {0.5, "editor", 0.25f * kMax},
                          {0.5, "editor", 0.75f * kMax},
                          {0.5, "editor", kMax}};
    // The times are steps, not totals: the checks fall 0.25, 0.75, 1.25, 1.75 and 2.25 seconds
    // after the request. The clip changes at one second, between the second and third.
    for (const Step& s : steps) {
        Run(s.after);
        EXPECT_EQ(playing(), s.clip) << GameClock::Time();
        EXPECT_NEAR(music->volume(), s.volume, 0.03f) << GameClock::Time();
    }
    EXPECT_NEAR(music->time(), 2 + 1.25, 0.05);  // started at 2 s, 1.25 s ago
}

TEST_F(AudioManagerTest, TheMusicAlreadyPlayingChangesNothing) {
    MenuPlaying();
    // Holding on to the switch time and position lets the test show that a repeated request leaves
    // both the schedule and the playback alone.
    float changeAt = manager->changeAt();
    double position = music->time();
    AudioManager::PlayMusic(&menu, true);
    Frame();
    EXPECT_EQ(manager->changeAt(), changeAt);
    EXPECT_EQ(manager->next(), nullptr);
    EXPECT_GT(music->time(), position);  // not restarted
    EXPECT_FLOAT_EQ(music->volume(), kMax);
}

TEST_F(AudioManagerTest, ASwitchDuringAPendingOneRestartsTheFadeOut) {
    MenuPlaying();
    AudioManager::PlayMusic(&editor, true);
    Run(0.5);
    // Replaces the pending editor music and starts a new one-second fade-out from full volume. The
    // first request would have switched 0.5 seconds from here, yet the old clip is still there
    // after 0.85; the boss music arrives once the new second is over.
    AudioManager::PlayMusic(&boss, true);
    Frame();
    EXPECT_GT(music->volume(), 0.9f * kMax);
    Run(0.85);
    EXPECT_EQ(playing(), "main_menu");
    Run(0.2);
    EXPECT_EQ(playing(), "boss");
}

// Back to the menu while the switch to the editor's music is still fading:
// the menu music must come back, not the editor's.
TEST_F(AudioManagerTest, AskingForThePlayingClipDuringASwitchCancelsIt) {
    MenuPlaying();
    AudioManager::PlayMusic(&editor, true);
    Run(0.5);
    float low = music->volume();
    double position = music->time();
    AudioManager::PlayMusic(&menu, true);
    // Cancelling takes effect in the call itself: nothing is pending even before the next frame.
    EXPECT_EQ(manager->next(), nullptr);
    Frame();
    // The volume climbs back from where the fade had brought it, rather than starting again at
    // zero or full.
    EXPECT_NEAR(music->volume(), low, 0.03f);  // no jump
    Run(0.3);
    EXPECT_GT(music->volume(), low);
    // Runs well past the moment of the cancelled switch, so a clip change left scheduled would
    // show up here.
    Run(2.0);
    EXPECT_EQ(playing(), "main_menu");
    EXPECT_FLOAT_EQ(music->volume(), kMax);
    EXPECT_GT(music->time(), position);  // it kept playing
}

TEST_F(AudioManagerTest, WithoutFadeTheSwitchIsImmediateAtFullVolume) {
    MenuPlaying();
    AudioManager::PlayMusic(&boss, false);
    Frame();
    EXPECT_EQ(playing(), "boss");
    EXPECT_FLOAT_EQ(music->volume(), kMax);
    // A null model is ignored, so the boss music stays.
    AudioManager::PlayMusic(nullptr, true);
    EXPECT_EQ(playing(), "boss");
}

TEST_F(AudioManagerTest, AudioOffKeepsTheStateAndOnRestartsTheCurrentClip) {
    // The argument means "turn off": true disables both sources, false enables them again.
    AudioManager::CheckIfOn(true);
    EXPECT_FALSE(music->enabled());
    EXPECT_FALSE(sound->enabled());

    AudioManager::PlayMusic(&menu, true);
    AudioManager::PlaySound("button");
    Run(0.5);
    // The request is remembered while audio is off, which is what lets switching it on start this
    // clip.
    EXPECT_EQ(manager->current()->name, "main_menu");
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(sound->playCount(), 0);

    AudioManager::CheckIfOn(false);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(playing(), "main_menu");
    EXPECT_DOUBLE_EQ(music->time(), 0);
    AudioManager::PlaySound("button");
    // The count is one, not two: a sound asked for while audio was off is dropped, not kept for
    // later.
    EXPECT_EQ(sound->playCount(), 1);
    EXPECT_EQ(sound->lastClip()->name, "button");
}

TEST_F(AudioManagerTest, AMissingClipIsOneErrorAndStaysSilent) {
    LogCapture log;
    AudioManager::PlaySound("no_such_effect");
    AudioManager::PlaySound("no_such_effect");
    MusicModel missing{"no_such_song", 0};
    AudioManager::PlayMusic(&missing, true);
    Run(0.2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // one per missing file
    // Both calls count as plays although there is no audio to hear. The missing song likewise
    // becomes the current clip under its own name, so callers need no special case.
    EXPECT_EQ(sound->playCount(), 2);
    EXPECT_EQ(playing(), "no_such_song");
}

// Uses plain TEST because the fixture would create a scene, and the point is that none exists.
TEST(AudioManagerWithoutScene, StaticCallsDoNothing) {
    ASSERT_EQ(Scene::Current(), nullptr);
    SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
    Audio::Reset();
    LogCapture log;
    // Clips that exist nowhere: loading one would log an error.
    MusicModel song{"static_call_song", 0};
    AudioManager::PlayMusic(&song, true);
    AudioManager::PlayMusic(nullptr, false);
    AudioManager::PlaySound("static_call_sound");
    AudioManager::PlaySound(ClipRef{});
    AudioManager::CheckIfOn(false);
    EXPECT_EQ(AudioManager::instance(), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "nothing was loaded";
    // A scene made afterwards is served by its own manager: nothing was
    // cached from the calls without one.
    Scene scene;
    Node* n = scene.CreateNode("Audio");
    auto* manager = n->AddBehaviour<AudioManager>();
    manager->soundSource = n->AddBehaviour<SoundSource>();
    EXPECT_EQ(AudioManager::instance(), manager);
    // The same name as in the earlier call: the error logged now shows that call never tried to
    // load it.
    AudioManager::PlaySound("static_call_sound");
    EXPECT_EQ(manager->soundSource->playCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "now it was looked for";
}

class MusicSelection : public AudioManagerTest {
  protected:
    MusicSelection() {
        RegisterMusic(table);
        Assets::assets = &table;
    }
    // The global pointer refers to a member of this fixture, so it is cleared before the table is
    // destroyed.
    ~MusicSelection() override { Assets::assets = nullptr; }
    Assets table;
};

TEST_F(MusicSelection, CourseMusicFollowsThePaletteClampedToTheTable) {
    struct Case {
        int palette;
        const char* clip;
    };
    // Palettes run from 0 to 4 here: -3 is raised to 0 and 99 lowered to 4.
    const Case cases[] = {{-3, "course_lagoon"},
                          {0, "course_lagoon"},
                          {2, "course_coral"},
                          {4, "course_volcano"},
                          {99, "course_volcano"}};
    for (const Case& c : cases)
        EXPECT_EQ(MusicSelectionManager::CourseMusic(c.palette)->clip, c.clip) << c.palette;
}

TEST_F(MusicSelection, StoryTilesPickBossOrPaletteMusic) {
    CourseAsset fight, plain;
    fight.isFight = true;
    plain.background.palette = 3;
    struct Case {
        const CourseAsset* course;
        bool isFinal;
        const char* clip;
    };
    // Either the final flag or a fight course is enough for the boss music. Otherwise the palette
    // decides, and a null course gets the same clip as palette 0.
    const Case cases[] = {{&plain, true, "boss"},
                          {&fight, false, "boss"},
                          {&plain, false, "course_storm"},
                          {nullptr, false, "course_lagoon"}};
    for (const Case& c : cases) {
        // Puts a known clip in place at once, so that the following signal becomes a pending
        // switch that can be read from next(). With no clip playing, the choice would start
        // directly and next() would be null.
        AudioManager::PlayMusic(&table.editorMusic, false);
        MusicSelectionManager::SignalPlayCourse(c.course, c.isFinal);
        EXPECT_EQ(manager->next()->name, c.clip);
    }
}

}  // namespace
}  // namespace dg
