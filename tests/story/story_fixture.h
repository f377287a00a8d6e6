#pragma once
// A settings store in memory, analytics kept off disk, and the story map
// filled with placeholder courses of which some are bosses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "services/analytics.h"
#include "story/courses.h"

namespace dg::test {

class StoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        Analytics::SetFileEnabled(false);
        Analytics::ClearRecent();
    }

    // Every course of the story map except `missing`; `bosses` are fights.
    void MakeCourses(const std::set<std::string>& bosses,
                     const std::set<std::string>& missing = {}) {
        std::vector<CourseAsset> list;
        for (const auto& line : StoryMap::Story().gridDefinition) {
            for (const std::string& id : line) {
                if (id == StoryMap::EMPTY || missing.count(id)) continue;
                CourseAsset asset;
                asset.id = id;
                asset.isFight = bosses.count(id) > 0;
                list.push_back(std::move(asset));
            }
        }
        courses = std::make_unique<Courses>(std::move(list));
        courses->Initialize();
    }

    LogCapture quiet;  // the expected warnings stay out of the test output
    std::unique_ptr<Courses> courses;
};

}  // namespace dg::test
