// The campaign's plan on the story map, its table and its packed streams.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "content/campaign.h"
#include "content/course_pack.h"
#include "story/story_map.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

// Checks three stages a campaign passes through as data: the plan drawn from the story map, the
// text table that stores it, and the packed bytes of a course stream. The helper here turns the
// story map into the planner's input, and the plan and table tests start from it. Plans are
// compared through their written tables, so one string comparison covers every column the table
// holds. The refusal tests feed in damaged input and look for the part of the error text that
// names the cause.
CampaignMap StoryCampaignMap() {
    const StoryMap& s = StoryMap::Story();
    return {s.gridDefinition, s.startId, s.finalId, s.initialPath};
}

TEST(CampaignPlanTest, EveryMapIdOnceWithBossesOnFarTilesOnePerRegion) {
    std::vector<CampaignEntry> plan = PlanCampaign(StoryCampaignMap(), 1224);
    std::set<std::string> ids, names;
    int finals = 0;
    std::vector<const CampaignEntry*> bosses;
    // Starts at zero and is raised to the greatest distance per region, final sections left out.
    // It is complete after the loop, which is why the bosses are collected first and compared
    // afterwards.
    int farthest[kRegionCount] = {};
    for (const CampaignEntry& e : plan) {
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_FALSE(e.name.empty()) << e.id;
        EXPECT_TRUE(names.insert(e.name).second) << "two courses named " << e.name;
        finals += e.final;
        // 155 is a fight as well, but it is checked by itself at the end and must not count
        // towards the five.
        if (!e.final && e.fight && e.id != "155") bosses.push_back(&e);
        if (!e.final) farthest[e.region] = std::max(farthest[e.region], e.distance);
        EXPECT_EQ(e.background.palette, e.region) << e.id;
    }
    // Each id was checked as new on insertion, so this size is also the number of entries: 118 on
    // the map and 3 final sections.
    EXPECT_EQ(ids.size(), 118u + 3u);
    EXPECT_EQ(finals, 3);
    for (const auto& line : StoryMap::Story().gridDefinition)
        for (const std::string& id : line)
            if (id != StoryMap::EMPTY) {
                EXPECT_TRUE(ids.count(id)) << id;
            }
    ASSERT_EQ(bosses.size(), 5u);
    std::set<int> regions;
    const auto& path = StoryMap::Story().initialPath;
    for (const CampaignEntry* b : bosses) {
        // The insert fails on a repeated region, so five bosses that pass stand in five different
        // regions.
        EXPECT_TRUE(regions.insert(b->region).second) << "two bosses in " << RegionName(b->region);
        EXPECT_EQ(b->distance, farthest[b->region]) << b->id;
        EXPECT_EQ(std::find(path.begin(), path.end(), b->id), path.end()) << b->id;
    }
    for (const CampaignEntry& e : plan)
        if (e.id == "155") {
            EXPECT_TRUE(e.fight);
        }
}

TEST(CampaignPlanTest, TiersRiseWithDistanceAndTheSeedOnlyMovesTheDraws) {
    std::vector<CampaignEntry> plan = PlanCampaign(StoryCampaignMap(), 1224);
    for (const CampaignEntry& a : plan)
        for (const CampaignEntry& b : plan)
            if (!a.fight && !b.fight && a.distance < b.distance) {
                ASSERT_LE(a.tier, b.tier) << a.id << " " << b.id;
            }
    EXPECT_EQ(plan.front().id, "142");
    EXPECT_EQ(plan.front().tier, 1);
    std::vector<CampaignEntry> again = PlanCampaign(StoryCampaignMap(), 1224);
    std::vector<CampaignEntry> other = PlanCampaign(StoryCampaignMap(), 1225);
    // The same seed must give the same plan, down to the text of the table.
    EXPECT_EQ(WriteCampaignTable(plan), WriteCampaignTable(again));
    // The loop below indexes both plans with one counter, so their sizes must agree first.
    ASSERT_EQ(other.size(), plan.size());
    int sameSeeds = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(other[i].id, plan[i].id);
        EXPECT_EQ(other[i].fight, plan[i].fight);
        sameSeeds += other[i].seed == plan[i].seed;
    }
    // Changing the plan seed from 1224 to 1225 must give every entry a new course seed, while ids
    // and fights stay where they were.
    EXPECT_EQ(sameSeeds, 0);
}

TEST(CampaignTableTest, ReadsWhatItWrites) {
    std::vector<CampaignEntry> plan = PlanCampaign(StoryCampaignMap(), 9);
    // Values set by hand, so the round trip also carries results that are filled in after
    // planning.
    plan[3].difficulty = 42;
    plan[3].duration = 35;
    plan[3].attempt = 2;
    std::string error;
    auto read = ReadCampaignTable(WriteCampaignTable(plan), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(WriteCampaignTable(*read), WriteCampaignTable(plan));
    // Comparing two written tables would miss a value lost in both, so two fields are also read
    // directly.
    EXPECT_EQ((*read)[3].attempt, 2);
    EXPECT_FLOAT_EQ((*read)[3].background.cloudDensity, plan[3].background.cloudDensity);
}

TEST(CampaignTableTest, RefusesBrokenLinesByNumber) {
    CampaignEntry first = PlanCampaign(StoryCampaignMap(), 9).front();
    std::string table = WriteCampaignTable({first});
    std::string header = table.substr(0, table.find('\n') + 1);
    std::string row = table.substr(header.size());
    // Swaps the first match in the row. The text must occur there, or replace throws. The tabs
    // around some patterns limit the match to a whole cell: "\tcourse\t" cannot hit the "course"
    // inside the file name.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string r = row;
        r.replace(r.find(from), from.size(), to);
        return header + r;
    };
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"", "empty"},
        {"id\tname\n", "line 1: no column"},
        {header + "142\tcourse\n", "line 2: has 2 cells"},
        {replaced("\tcourse\t", "\tlevel\t"), "line 2: needs an id"},
        {replaced("courses/142.course.gz", "../../etc/passwd"), "inside the campaign's folder"},
        {replaced("courses/142.course.gz", "/etc/passwd"), "inside the campaign's folder"},
        {replaced("\t" + std::to_string(first.seed) + "\t", "\tlots\t"), "line 2: a number column"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadCampaignTable(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(CoursePackTest, PacksSmallAndRefusesWhatIsNotAWholePack) {
    std::vector<uint8_t> stream(461271, 0);
    // Mostly zeros with a byte set at every 997th place, cut to its low 8 bits: place 997 holds
    // 229. Such a stream shrinks well, hence the bound of 8000 bytes for 461271.
    for (size_t i = 0; i < stream.size(); i += 997) stream[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> packed = PackCourseBytes(stream);
    EXPECT_LT(packed.size(), 8000u);
    EXPECT_EQ(packed, PackCourseBytes(stream));  // no time stamp inside
    std::string error;
    // The limit of 1048576 bytes is above the stream's 461271, so it does not interfere here. The
    // last case below lowers it to 100000 and the same pack is refused.
    auto back = UnpackCourseBytes(packed, 1u << 20, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, stream);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t limit;
        const char* expected;
    } cases[] = {
        {"cut short",
         std::vector<uint8_t>(packed.begin(),
                              packed.begin() + static_cast<long>(packed.size() / 2)),
         1u << 20, "cut short"},
        {"not gzip", {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'}, 1u << 20, "not gzip"},
        {"empty", {}, 1u << 20, "cut short"},
        {"past the limit", packed, 100000, "more than 100000"},
    };
    // Empty input counts as cut short rather than as not gzip, so the reason matters as well as
    // the refusal.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(UnpackCourseBytes(c.bytes, c.limit, why)) << c.what;
        EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
}  // namespace dg
