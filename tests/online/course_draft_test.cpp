// The editor's draft in the settings store: written off the main thread, the
// newest request wins, and what it stores reads back as a course file.
#include "online/course_draft.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "course/course_file.h"
#include "course/entities.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// Fills the given number of cells with ice, 80 to a row from row 30 up, so the count tells one
// version from another. 500 cells fill rows 30 to 35 and 20 cells of row 36; even 2000 end at row
// 54, below the default finish.
CourseModel Edited(int cells) {
    CourseModel m = CourseModel::CreateEmpty();
    for (int i = 0; i < cells; ++i)
        (*m.groundLayer->ids)(i % 80, 30 + i / 80) = Entities::ICE_GROUND;
    // Differs from the 45 of a new course, so a limit lost on the way shows in the comparison.
    m.duration = 60;
    m.isFight = true;
    return m;
}

TEST(CourseDraft, KeysTellNewCoursesFromServerOnes) {
    EXPECT_EQ(CourseDraft::Key(), "EDITOR_DRAFT");
    // A course the server has not numbered yet has the id -1 and shares the key of a new one.
    EXPECT_EQ(CourseDraft::Key(-1), "EDITOR_DRAFT");
    EXPECT_EQ(CourseDraft::Key(17), "EDITOR_DRAFT_17");
}

TEST(CourseDraft, StoresTheCourseAsTheCourseFileDecoderReadsIt) {
    SettingsStore store(":memory:");
    CourseDraft draft("EDITOR_DRAFT", &store);
    EXPECT_FALSE(draft.Exists());
    const CourseModel course = Edited(500);
    draft.Write(course);
    // Write only hands the course over; the store may be checked once Flush has waited for the
    // worker.
    draft.Flush();
    ASSERT_TRUE(store.HasKey("EDITOR_DRAFT"));
    std::string error;
    std::optional<CourseModel> read =
        DecodeCourseFile(store.GetString("EDITOR_DRAFT"), Entities::entities, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, course);  // the limit and the fight flag with it
    std::optional<CourseModel> again = draft.Read(nullptr, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, course);
}

TEST(CourseDraft, TheLastRequestWinsWhateverWasStillQueued) {
    SettingsStore store(":memory:");
    struct Case {
        const char* name;
        // The steps run in this order, each only if its flag is set.
        bool writeFirst, clearThen, writeLast;
        bool stored;
    };
    const Case cases[] = {
        {"write then clear", true, true, false, false},
        {"clear then write", false, true, true, true},
        {"write, clear, write", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so a draft from the case before would spoil the check.
        store.DeleteAll();
        {
            CourseDraft draft("EDITOR_DRAFT", &store);
            if (c.writeFirst) draft.Write(Edited(10));
            if (c.clearThen) draft.Clear();
            if (c.writeLast) draft.Write(Edited(20));
            draft.Flush();
            EXPECT_EQ(store.HasKey("EDITOR_DRAFT"), c.stored);
            EXPECT_TRUE(draft.idle());
        }
        if (c.stored) {
            std::string error;
            EXPECT_EQ(CourseDraft("EDITOR_DRAFT", &store).Read(nullptr, error), Edited(20));
        }
    }
}

TEST(CourseDraft, ManyQuickWritesEndWithTheNewestAndFewerStores) {
    SettingsStore store(":memory:");
    CourseDraft draft("EDITOR_DRAFT", &store);
    // A request replaced before the worker takes it is never stored, so the number done may lie
    // anywhere from 1 to 50, while the last course must be the one kept.
    for (int i = 1; i <= 50; ++i) draft.Write(Edited(i * 40));
    draft.Flush();
    std::string error;
    EXPECT_EQ(draft.Read(nullptr, error), Edited(2000));
    EXPECT_GE(draft.done(), 1u);
    EXPECT_LE(draft.done(), 50u);
}

TEST(CourseDraft, GoingAwayFinishesWhatWasHandedOver) {
    testing::TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        SettingsStore store(path);
        // Declared after the store, so it is destroyed first and can still write to the open
        // store.
        CourseDraft draft("EDITOR_DRAFT", &store);
        draft.Write(Edited(300));
    }  // no Flush: the destructor must not drop the queued write
    SettingsStore reopened(path);
    std::string error;
    EXPECT_EQ(CourseDraft("EDITOR_DRAFT", &reopened).Read(nullptr, error), Edited(300));
}

TEST(CourseDraft, TextThatIsNoCourseReadsAsNothingWithAReason) {
    SettingsStore store(":memory:");
    store.SetString("EDITOR_DRAFT", "not a course at all");
    CourseDraft draft("EDITOR_DRAFT", &store);
    // Exists looks only for the key; whether the text is a course is for Read to find out.
    EXPECT_TRUE(draft.Exists());
    std::string error;
    EXPECT_FALSE(draft.Read(nullptr, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(store.HasKey("EDITOR_DRAFT"));  // reading never destroys it
}

// The worker shares the store's connection with the main thread: SQLite must
// serialise it (the store opens it without asking for less).
TEST(CourseDraft, TheStoreIsSharedWithTheMainThreadSafely) {
    // 1 means serialized mode. In multi-thread mode, 2, two threads must not use one connection at
    // the same time.
    ASSERT_EQ(sqlite3_threadsafe(), 1) << "this SQLite does not serialise a shared connection";
    testing::TempDir dir;
    SettingsStore store(dir.File("settings.db"));
    CourseDraft draft("EDITOR_DRAFT", &store);
    for (int i = 0; i < 40; ++i) {
        // There is no Flush inside the loop, so the worker's writes can overlap with the SetInt
        // calls of this thread.
        draft.Write(Edited(i * 10));
        ASSERT_TRUE(store.SetInt("FLAG_" + std::to_string(i), i));  // the game's own writes
    }
    draft.Flush();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(store.GetInt("FLAG_" + std::to_string(i), -1), i);
    std::string error;
    // The last pass has i = 39, hence 390 cells.
    EXPECT_EQ(draft.Read(nullptr, error), Edited(390));
}

}  // namespace
}  // namespace dg
