// Reading hand-written course designs: what a good one holds, and a bad one
// answered with its file, line and what is wrong.
#include <gtest/gtest.h>

#include "content/course_design.h"

namespace dg {
namespace {

// Feeds design texts to ParseCourseDesign and checks which part of the returned DesignParse is
// filled: `design` for a text that reads, `error` for one that does not. Good texts are checked
// field by field, and the table of bad ones against the full message. InfoOf and PieceNamed are
// checked as a pair that must undo each other, from piece to name and back. The tests share no
// state, so their order does not matter.
constexpr const char* kGood = R"(# A comment line.
name: The ferry
idea: ride the platform across the gap
tier: 4
shape: arena
width: 8.5

piece: slow strip at 0.1
piece: platform crossing
piece: key loop at 0.75
)";

// The text gives no `fight`, and its second piece no `at`, so what the parser fills in for them is
// checked along with the written values.
TEST(DesignParse, ReadsEveryFieldInOrder) {
    DesignParse parsed = ParseCourseDesign(kGood, "ferry.design");
    ASSERT_TRUE(parsed.design) << parsed.error;
    const CourseDesign& d = *parsed.design;
    EXPECT_EQ(d.name, "The ferry");
    EXPECT_EQ(d.idea, "ride the platform across the gap");
    EXPECT_EQ(d.tier, 4);
    EXPECT_FALSE(d.fight);
    EXPECT_EQ(d.shape, DesignShape::ARENA);
    EXPECT_FLOAT_EQ(d.width, 8.5f);
    ASSERT_EQ(d.pieces.size(), 3u);
    EXPECT_EQ(d.pieces[0].piece, Piece::SLOW_STRIP);
    EXPECT_FLOAT_EQ(d.pieces[0].at, 0.1f);
    EXPECT_EQ(d.pieces[1].piece, Piece::PLATFORM_CROSSING);
    // A piece written without 'at' holds a negative number there, which cannot be mistaken for a
    // real place, as those run from 0 to 1.
    EXPECT_LT(d.pieces[1].at, 0);
    EXPECT_EQ(d.pieces[2].piece, Piece::KEY_LOOP);
    EXPECT_EQ(d.pieces[2].line, 10);
}

TEST(DesignParse, TakesWindowsLineEndsAndFightBands) {
    // A carriage return left on a value would make the third line 'yes\r', which is neither yes
    // nor no.
    DesignParse parsed = ParseCourseDesign(
        "name: Warden\r\nidea: rocks\r\nfight: yes\r\npiece: rock patch band 3\r\n", "w.design");
    ASSERT_TRUE(parsed.design) << parsed.error;
    EXPECT_TRUE(parsed.design->fight);
    EXPECT_EQ(parsed.design->pieces[0].band, 3);
    EXPECT_EQ(parsed.design->pieces[0].piece, Piece::ROCK_PATCH);
}

TEST(DesignParse, EveryPieceIsCalledByItsName) {
    // Walks the enum by number, so it relies on the values running from 0 to COUNT without gaps; a
    // piece added before COUNT is then covered with no change here.
    for (int p = 0; p < static_cast<int>(Piece::COUNT); ++p) {
        std::optional<Piece> named = PieceNamed(InfoOf(static_cast<Piece>(p)).name);
        ASSERT_TRUE(named) << InfoOf(static_cast<Piece>(p)).name;
        EXPECT_EQ(static_cast<int>(*named), p);
    }
    // The lookup minds upper and lower case: 'slow strip' is a piece, this is not.
    EXPECT_FALSE(PieceNamed("Slow Strip"));
}

struct BadCase {
    const char* text;
    const char* error;  // the whole message
};

class DesignParseErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(DesignParseErrors, SayFileLineAndWhat) {
    DesignParse parsed = ParseCourseDesign(GetParam().text, "bad.design");
    EXPECT_FALSE(parsed.design);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// A wrong line is answered before missing keys are: 'tier: 11' alone gets the tier's message,
// though it has no name either. Missing keys carry the number of the last line, or 0 for an empty
// text. 'slow strip at' without a number is taken whole as a piece name. NaN has a row because it
// compares false with both 3 and 14, so a check for 'too small or too large' would let it pass.
// Adding a piece changes the long list of names here.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignParseErrors,
    ::testing::Values(
        BadCase{"", "bad.design:0: the design has no 'name'"},
        BadCase{"name: n\npiece: slow strip\n", "bad.design:2: the design has no 'idea'"},
        BadCase{"name: n\nidea: i\n", "bad.design:2: the design has no 'piece'"},
        BadCase{"name The ferry\n", "bad.design:1: expected 'key: value', got 'name The ferry'"},
        BadCase{"name:\n", "bad.design:1: 'name' has no value"},
        BadCase{"name: a\nname: b\n", "bad.design:2: 'name' is given twice"},
        BadCase{"name: a\ncolour: red\n", "bad.design:2: unknown key 'colour'"},
        BadCase{"tier: 11\n", "bad.design:1: tier takes a whole number from 1 to 10, got '11'"},
        BadCase{"tier: 5x\n", "bad.design:1: tier takes a whole number from 1 to 10, got '5x'"},
        BadCase{"fight: maybe\n", "bad.design:1: fight takes yes or no, got 'maybe'"},
        BadCase{"shape: spiral\n", "bad.design:1: shape takes road, arena or forks, got 'spiral'"},
        BadCase{"width: 40\n",
                "bad.design:1: width takes a number of cells from 3 to 14, got '40'"},
        BadCase{"width: nan\n",
                "bad.design:1: width takes a number of cells from 3 to 14, got 'nan'"},
        BadCase{"name: a\x01\n", "bad.design:1: a control character"},
        BadCase{"piece: slow strip at 1.5\n",
                "bad.design:1: 'at' takes a part of the way from 0 to 1, got '1.5'"},
        BadCase{"piece: slow strip at\n",
                "bad.design:1: unknown piece 'slow strip at' (pieces: "
                "slow strip, rock patch, ice bend, speed strip, key and "
                "door, oneway gate, bounce gap, boost gap, oil strip, "
                "electric strip, mine field, ephemeral bridge, magnet, "
                "turret alley, crusher lane, laser gate, missile post, "
                "flight gap, seeker post, platform crossing, blade "
                "gauntlet, stasis stop, key loop, fast fork)"},
        BadCase{"piece: magnet band 5\n",
                "bad.design:1: 'band' takes a middle band from 1 to 4, got '5'"},
        BadCase{
            "piece: magnet at 0.2 band 1\n",
            "bad.design:1: a piece takes 'at' (plain course) or 'band' (fight course), not both"},
        BadCase{"name: n\nidea: i\nfight: yes\npiece: magnet\n",
                "bad.design:4: a fight course's piece needs 'band 1' to 'band 4'"},
        BadCase{"name: n\nidea: i\nfight: yes\npiece: magnet at 0.5\n",
                "bad.design:4: a fight course places pieces by 'band', not 'at'"},
        BadCase{"name: n\nidea: i\nfight: yes\npiece: platform crossing band 1\n",
                "bad.design:4: the platform crossing cannot go in a fight band"},
        BadCase{"name: n\nidea: i\npiece: magnet band 2\n",
                "bad.design:3: 'band' is for fight courses (fight: yes)"},
        BadCase{"name: n\nidea: i\npiece: magnet at 0.6\npiece: slow strip at 0.2\n",
                "bad.design:4: pieces go in order from start to finish: 'at' went back"}));

TEST(DesignParse, BinaryNoiseIsAnErrorNotACrash) {
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131) % 256);
    DesignParse parsed = ParseCourseDesign(noise, "noise");
    EXPECT_FALSE(parsed.design);
    // rfind with position 0 can match at the start only, so this asks whether the message begins
    // with the file and line; the rest is left open.
    EXPECT_EQ(parsed.error.rfind("noise:1: ", 0), 0u) << parsed.error;
}

}  // namespace
}  // namespace dg
