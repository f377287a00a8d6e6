// Listens to the generated music and effects the way a player would notice faults: level,
// seams, clicks, dull or harsh sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "audio_files.h"

namespace dg::test {
namespace {

std::vector<ManifestEntry> AudioManifest() {
    return ReadManifest(AssetPath("audio/manifest.txt"));
}

TEST(AudioAssets, ManifestListsEveryTrackAndEffectTheGameUses) {
    std::set<std::string> music, sfx;
    for (const auto& e : AudioManifest()) (e.kind == "music" ? music : sfx).insert(e.name);
    for (const char* name : {"main_menu", "boss", "editor", "online", "course_lagoon",
                             "course_dusk", "course_coral", "course_storm", "course_volcano"})
        EXPECT_TRUE(music.count(name)) << name;
    for (const char* name :
         {"button", "back_button", "interaction", "win", "loss", "puzzle_piece", "explosion"})
        EXPECT_TRUE(sfx.count(name)) << name;
}

// Neighbouring samples: how far apart they get inside the piece.
double LargeStep(const std::vector<float>& x) {
    std::vector<float> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    size_t at = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + at, steps.end());
    return steps[at];
}

// The music a player hears for a whole region, or a whole fight.
bool IsCourseOrBoss(const std::string& name) {
    return name == "boss" || name.starts_with("course_");
}

struct SectionSpan {
    std::string name;
    int from, to;  // bars, 1-based
};

// "intro:1-4,verse:5-20" from the manifest.
std::vector<SectionSpan> Sections(const ManifestEntry& e) {
    std::vector<SectionSpan> out;
    auto it = e.values.find("sections");
    if (it == e.values.end()) return out;
    std::stringstream list(it->second);
    std::string item;
    while (std::getline(list, item, ',')) {
        size_t colon = item.find(':'), dash = item.find('-', colon);
        out.push_back({item.substr(0, colon), std::stoi(item.substr(colon + 1, dash - colon - 1)),
                       std::stoi(item.substr(dash + 1))});
    }
    return out;
}

Pcm Slice(const Pcm& pcm, size_t from, size_t to) {
    Pcm part;
    part.rate = pcm.rate;
    for (const auto& ch : pcm.channels)
        part.channels.emplace_back(ch.begin() + from, ch.begin() + to);
    return part;
}

// Each section is heard: none drops out or gets much louder than the piece, and none clips.
TEST(AudioAssets, LongMusicSectionsKeepTheLevelOfThePiece) {
    for (const auto& e : AudioManifest()) {
        if (e.kind != "music" || !IsCourseOrBoss(e.name)) continue;
        SCOPED_TRACE(e.name);
        std::vector<SectionSpan> sections = Sections(e);
        ASSERT_GE(sections.size(), 3u);
        Pcm pcm = DecodeOgg(AssetPath("audio/" + e.file));
        ASSERT_GT(pcm.frames(), 0u);
        const double bar_frames =
            static_cast<double>(pcm.frames()) / std::stoi(e.values.at("bars"));
        const double whole = RmsDb(pcm);
        for (const SectionSpan& s : sections) {
            SCOPED_TRACE(s.name);
            Pcm part = Slice(pcm, static_cast<size_t>(std::llround((s.from - 1) * bar_frames)),
                             static_cast<size_t>(std::llround(s.to * bar_frames)));
            EXPECT_LT(PeakDb(part), -3.0);
            EXPECT_GT(RmsDb(part), whole - 8.0);
            EXPECT_LT(RmsDb(part), whole + 4.0);
        }
    }
}

TEST(AudioAssets, MusicLoopsAreWholeBarsAndJoinWithoutAClick) {
    for (const auto& e : AudioManifest()) {
        if (e.kind != "music") continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.values.at("loop"), "1");
        Pcm pcm = DecodeOgg(AssetPath("audio/" + e.file));
        ASSERT_GT(pcm.frames(), 0u);
        EXPECT_EQ(pcm.rate, 44100);
        double tempo = std::stod(e.values.at("tempo"));
        int bars = std::stoi(e.values.at("bars"));
        int beats = std::stoi(e.values.at("beats_per_bar"));
        size_t expected = static_cast<size_t>(std::llround(bars * beats * 60.0 / tempo * 44100));
        EXPECT_EQ(pcm.frames(), expected);
        EXPECT_EQ(std::to_string(pcm.frames()), e.values.at("frames"));
        double seconds = pcm.frames() / 44100.0;
        EXPECT_GE(seconds, IsCourseOrBoss(e.name) ? 90.0 : 20.0);
        EXPECT_LE(seconds, 150.0);

        EXPECT_LT(PeakDb(pcm), -3.0);
        EXPECT_GT(RmsDb(pcm), -28.0);  // audible next to the effects
        EXPECT_LT(RmsDb(pcm), -9.0);
        for (const auto& ch : pcm.channels) {
            double seam = std::fabs(ch.back() - ch.front());
            EXPECT_LE(seam, std::max(0.01, 2.0 * LargeStep(ch))) << "seam jump " << seam;
            double mean = 0;
            for (float s : ch) mean += s;
            EXPECT_LT(std::fabs(mean / ch.size()), 0.01);  // no DC offset
            double bright = BrightnessHz(ch, pcm.rate);
            EXPECT_GT(bright, 150.0);   // not a muffled rumble
            EXPECT_LT(bright, 4000.0);  // not a hiss
        }
        // The seam region is no quieter than the rest: the tail really wrapped to the start.
        Pcm head;
        head.channels = {{pcm.channels[0].begin(), pcm.channels[0].begin() + 4410}};
        EXPECT_GT(RmsDb(head), RmsDb(pcm) - 20) << "the loop starts from silence";
    }
}

TEST(AudioAssets, EffectsAreShortSoftEdgedAndBelowMinusThreeDb) {
    for (const auto& e : AudioManifest()) {
        if (e.kind != "sfx") continue;
        SCOPED_TRACE(e.name);
        Pcm pcm = e.file.ends_with(".wav") ? DecodeWav(AssetPath("audio/" + e.file))
                                           : DecodeOgg(AssetPath("audio/" + e.file));
        ASSERT_GT(pcm.frames(), 0u);
        EXPECT_EQ(std::to_string(pcm.frames()), e.values.at("frames"));
        EXPECT_LT(pcm.frames(), size_t(44100 * 3));
        EXPECT_LT(PeakDb(pcm), -3.0);
        EXPECT_GT(PeakDb(pcm), -12.0);
        for (const auto& ch : pcm.channels) {
            EXPECT_LT(std::fabs(ch.front()), 1e-3);
            EXPECT_LT(std::fabs(ch.back()), 1e-3);
            // The first millisecond and the last two stay small: a rise and a fade, not a cut.
            float head = 0, tail = 0;
            for (size_t i = 0; i < 44; ++i) head = std::max(head, std::fabs(ch[i]));
            for (size_t i = 0; i < 88; ++i) tail = std::max(tail, std::fabs(ch[ch.size() - 1 - i]));
            EXPECT_LT(head, 0.2f);
            EXPECT_LT(tail, 0.05f);
        }
    }
}

}  // namespace
}  // namespace dg::test
