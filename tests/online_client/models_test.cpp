/*
 * Pins the JSON form of the client's online models in both directions. Writing is compared as
 * exact text; reading has to accept missing and unknown fields, yet refuse wrong types and numbers
 * out of range without touching the target.
 */
#include "online/models.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(Models, WriteTheirFieldsInOrder) {
    EXPECT_EQ(ToJsonText(PostUsernameModel{7, "Neo"}), R"({"playerId":7,"username":"Neo"})");
    EXPECT_EQ(
        ToJsonText(SubmitRunModel{12, 7, true, false, false, true}),
        R"({"courseId":12,"playerId":7,"like":true,"dislike":false,"report":false,"cleared":true})");
    // The id is left unset to show that a course without one is written as -1. The quotes in the
    // name check escaping.
    ServerCourseModel course;
    course.name = "Loop \"1\"";
    course.data = "AAEAAAD/";
    course.ownerId = 7;
    EXPECT_EQ(ToJsonText(course), R"({"id":-1,"name":"Loop \"1\"","data":"AAEAAAD/","ownerId":7})");
    EXPECT_EQ(ToJsonText(CourseRequestModel{3}), R"({"courseId":3})");
    EXPECT_EQ(ToJsonText(DeletePlayerRequestModel{9}), R"({"playerId":9})");
    EXPECT_EQ(ToJsonText(EmptyModel{}), "{}");
}

TEST(Models, ReadLeniently) {
    CourseSummaryModel s;
    ASSERT_TRUE(FromJsonText(
        R"({"course":{"id":12,"name":"Loop","data":"","ownerId":7,"extra":1},
            "owner":{"id":7,"deviceId":"","username":"Neo"},
            "runCount":40,"clearedCount":13,"verified":true,"future":{"a":[1]}})",
        s));
    EXPECT_EQ(s.course.id, 12);
    EXPECT_EQ(s.owner.username, "Neo");
    EXPECT_EQ(s.runCount, 40);
    EXPECT_EQ(s.likeCount, 0);    // missing: the default
    EXPECT_FALSE(s.run.cleared);  // a missing nested model: defaults
    EXPECT_TRUE(s.verified);
    // Needs a fresh model: `s` already has verified set to true, which would hide a wrong default.
    CourseSummaryModel plain;
    ASSERT_TRUE(FromJsonText(R"({"course":{"id":1}})", plain));
    EXPECT_FALSE(plain.verified);  // absent means unverified
    RatingModel rating = s.GetRating();
    EXPECT_FALSE(rating.like || rating.dislike || rating.report);
}

// 4294967296 is 2^32 and would wrap to 0 in 32 bits; -2147483649 is one below the smallest int.
// Both have to fail instead of being cut down.
TEST(Models, RefuseWhatIsNotTheirForm) {
    struct Case {
        const char* text;
    };
    const Case cases[] = {
        {""},
        {"[]"},
        {"null"},
        {"{\"id\":\"7\"}"},
        {"{\"id\":1.5}"},
        {"{\"id\":4294967296}"},
        {"{\"id\":-2147483649}"},
        {"{\"username\":5}"},
        {"{\"id\":1"},
    };
    for (const Case& c : cases) {
        PlayerModel player;
        player.id = 99;
        EXPECT_FALSE(FromJsonText(c.text, player)) << c.text;
        EXPECT_EQ(player.id, 99) << c.text;  // a refused read leaves the model alone
    }
    CourseListModel list;
    // One bad value deep inside a list fails the whole read.
    EXPECT_FALSE(FromJsonText(R"({"courses":[{"course":{"id":"x"}}]})", list));
    EXPECT_FALSE(FromJsonText(R"({"courses":{}})", list));
    // The largest 32-bit int is still accepted.
    PlayerModel edge;
    EXPECT_TRUE(FromJsonText(R"({"id":2147483647})", edge));
    EXPECT_EQ(edge.id, 2147483647);
}

}  // namespace
}  // namespace dg
