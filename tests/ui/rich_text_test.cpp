/*
 * Checks how text with style tags becomes a list of characters that each carry their own style,
 * and how UTF-8 is decoded. Most tests parse a string on top of one base style, then compare the
 * characters left over and the style of a few of them. Tags that are understood vanish from the
 * text, while those that aren't stay in it as ordinary characters.
 */
#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

// Drops the styles and encodes the code points back to UTF-8, so a test can compare the visible
// text with a plain string.
std::string Plain(const std::vector<StyledChar>& chars) {
    std::string out;
    for (auto& c : chars) AppendUtf8(out, c.codepoint);
    return out;
}

const TextStyle kBase{Color{1, 1, 1, 1}, 40, false};

TEST(RichTextTest, ColourAndSizeTagsStyleWhatFollows) {
    auto chars =
        ParseRichText("<size=170%>Well done</size>\nGo <color=#FF0000>red</color>!", kBase, true);
    EXPECT_EQ(Plain(chars), "Well done\nGo red!");
    EXPECT_FLOAT_EQ(chars[0].style.size, 68);  // 170% of 40
    EXPECT_FLOAT_EQ(chars[9].style.size, 40);  // the line break, after </size>
    // Tags take up no index: nine letters, the line break and "Go " fill 0 to 12, so the red word
    // starts at 13.
    const StyledChar& r = chars[13];
    EXPECT_EQ(r.codepoint, U'r');
    EXPECT_EQ(r.style.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(chars.back().style.color, kBase.color);
}

TEST(RichTextTest, UnclosedTagsNestAndLastToTheEnd) {
    // The story map's counter: nothing is ever closed.
    auto chars = ParseRichText("<color=#FFB703>3<size=18><color=white>/7", kBase, true);
    ASSERT_EQ(Plain(chars), "3/7");
    EXPECT_EQ(chars[0].style.color, Color::Hex(0xFFB703));
    EXPECT_FLOAT_EQ(chars[0].style.size, 40);
    EXPECT_EQ(chars[1].style.color, (Color{1, 1, 1, 1}));
    // A size without a percent sign is absolute: 18, not 18% of the base. The colour tag after it
    // changes the colour and leaves this size alone.
    EXPECT_FLOAT_EQ(chars[1].style.size, 18);
    EXPECT_FLOAT_EQ(chars[2].style.size, 18);
}

TEST(RichTextTest, ClosingTagsRestoreTheOuterStyle) {
    auto chars =
        ParseRichText("<color=#00FF00>a<color=#0000FF80>b</color>c</color>d<b>e</b>", kBase, true);
    ASSERT_EQ(Plain(chars), "abcde");
    EXPECT_EQ(chars[0].style.color, (Color{0, 1, 0, 1}));
    // Eight digits include the alpha: 80 in hex is 128 of 255.
    EXPECT_NEAR(chars[1].style.color.a, 128 / 255.f, 1e-6f);
    // Closing the inner colour goes back to the green around it, not to the base style. Only the
    // second closing tag does that.
    EXPECT_EQ(chars[2].style.color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(chars[3].style.color, kBase.color);
    EXPECT_TRUE(chars[4].style.bold);
}

TEST(RichTextTest, TagColoursKeepTheLabelsFade) {
    TextStyle faded = kBase;
    faded.color.a = 0.5f;
    auto chars = ParseRichText("<color=#FF0000>x", faded, true);
    // Six digits say nothing about alpha, so the label's own is kept and coloured words fade along
    // with the rest.
    EXPECT_FLOAT_EQ(chars[0].style.color.a, 0.5f);
}

TEST(RichTextTest, MalformedTagsShowAsWritten) {
    // Each pair holds the input and the text that should show. In "<<b>x" the first bracket is no
    // tag and stays, but reading resumes right after it, so the real tag that follows is still
    // taken out.
    const char* cases[][2] = {
        {"a < b", "a < b"},
        {"<color=#GG0000>x", "<color=#GG0000>x"},
        {"<color=#12345>x", "<color=#12345>x"},
        {"<size=-3>x", "<size=-3>x"},
        {"<size=abc>x", "<size=abc>x"},
        {"</color>x", "</color>x"},
        {"<unknown>x", "<unknown>x"},
        {"<color=#FF0000", "<color=#FF0000"},
        {"<<b>x", "<x"},
        {"x</size>", "x</size>"},
        {"<>", "<>"},
    };
    for (auto& c : cases) EXPECT_EQ(Plain(ParseRichText(c[0], kBase, true)), c[1]) << c[0];
}

TEST(RichTextTest, PlainLabelsShowTagsAsText) {
    EXPECT_EQ(Plain(ParseRichText("<b>x</b>", kBase, false)), "<b>x</b>");
}

TEST(RichTextTest, StripGivesWhatThePlayerReads) {
    EXPECT_EQ(StripRichText("<size=170%>Well done</size>\nChallenges await!"),
              "Well done\nChallenges await!");
    EXPECT_EQ(StripRichText("2<size=14>/5"), "2/5");
}

TEST(RichTextTest, DecodesUtf8AndReplacesBrokenBytes) {
    // One character each of two, three and four bytes.
    EXPECT_EQ(DecodeUtf8("é€😀"), (std::u32string{0xE9, 0x20AC, 0x1F600}));
    // The literal is split because b is a hex digit and would otherwise become part of the escape
    // before it.
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    // Each byte of the unfinished sequence gets a replacement of its own, whereas the complete but
    // overlong pair below gets one for both bytes.
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD}));          // overlong
}

}  // namespace
}  // namespace dg
