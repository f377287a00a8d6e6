// driftgrid-course campaign: the whole story campaign from its seed.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "content/campaign.h"
#include "content/course_generator.h"
#include "content/course_pack.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course_command.h"
#include "platform/checked_file.h"
#include "platform/command_options.h"
#include "story/courses.h"
#include "story/story_map.h"

namespace dg {

namespace {

constexpr const char* kCampaignHelp =
    R"(usage: driftgrid-course campaign DIR [--seed S] [--retry ID,...]

Makes the story campaign in DIR: the table "courses.tsv" (one line per story course and per
final section: name, fight, region, distance from the start, tier, seed and attempt,
background, measured difficulty, quality, time limit, file) and every course's packed stream
under DIR/courses/. The same seed (default 1224) gives the same campaign.

A table already in DIR keeps the attempt of each course made with the same seed. --retry
moves the listed ids (such as 142,final-2) on to their next attempt: the way to replace a
course that could not be proved.
)";

constexpr uint32_t kCampaignSeed = 1224;

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

int RunCampaign(int argc, char** argv) {
    std::string seedText, retry;
    std::vector<std::string> words;
    CommandOptions options("driftgrid-course campaign", kCampaignHelp);
    options.Value("--seed", seedText).Value("--retry", retry);
    int code = options.Parse(argc, argv, 2, &words);
    if (code != CommandOptions::kContinue) return code;
    if (words.size() != 1) return options.Fail("campaign needs one output folder");
    long long seed = kCampaignSeed;
    if (!seedText.empty() && !ParseWholeNumber(seedText, 0, 4294967295LL, seed))
        return options.Fail("--seed takes a number from 0 to 4294967295");
    const std::string dir = words[0];

    const StoryMap& story = StoryMap::Story();
    CampaignMap map{story.gridDefinition, story.startId, story.finalId, story.initialPath};
    std::vector<CampaignEntry> entries = PlanCampaign(map, static_cast<uint32_t>(seed));
    std::vector<std::string> retries = SplitCommas(retry);
    for (const std::string& id : retries) {
        bool known = false;
        for (const CampaignEntry& e : entries) known |= e.id == id;
        if (!known)
            return options.Fail("--retry names '" + id + "', which is no course of the campaign");
    }

    // Accepted attempts survive a rerun with the same seed.
    std::string error;
    if (auto text = ReadWholeFile(dir + "/" + kCampaignTable, 1u << 20, error)) {
        if (auto old = ReadCampaignTable(*text, error)) {
            for (CampaignEntry& e : entries)
                for (const CampaignEntry& o : *old)
                    if (o.id == e.id && o.seed == e.seed) e.attempt = o.attempt;
        } else {
            std::cerr << "driftgrid-course: " << dir << "/" << kCampaignTable << ": " << error
                      << "; starting from attempt 0\n";
        }
    }
    for (CampaignEntry& e : entries)
        for (const std::string& id : retries)
            if (e.id == id) ++e.attempt;

    std::error_code ec;
    std::filesystem::create_directories(dir + "/courses", ec);
    if (ec) {
        std::cerr << "driftgrid-course: cannot make " << dir << "/courses: " << ec.message()
                  << "\n";
        return kCourseWriteFailed;
    }
    Entities::Initialize();
    for (CampaignEntry& e : entries) {
        GeneratorSettings settings{e.seed, e.tier, e.fight, e.attempt};
        GeneratedCourse made = GenerateCourse(settings, *Entities::entities);
        if (std::string broken = CheckCourse(made.course, *Entities::entities); !broken.empty()) {
            std::cerr << "driftgrid-course: course " << e.id << ": " << broken << "\n";
            return kCourseInvalid;
        }
        e.difficulty = static_cast<int>(made.measure.difficulty + 0.5f);
        e.quality = std::clamp(static_cast<int>(1.5f + made.measure.minClearance / 1.5f), 1, 5);
        e.duration = made.course.duration;
        std::vector<uint8_t> packed = PackCourseBytes(WriteCourseStream(made.course));
        std::string bytes(packed.begin(), packed.end());
        if (packed.empty() || !WriteWholeFile(dir + "/" + e.file, bytes, error)) {
            std::cerr << "driftgrid-course: " << (packed.empty() ? "cannot pack " + e.id : error)
                      << "\n";
            return kCourseWriteFailed;
        }
    }
    // The numbers the story map shows on its tiles follow from which tiles are fights.
    std::vector<CourseAsset> assets;
    for (const CampaignEntry& e : entries) {
        if (e.final) continue;
        CourseAsset asset;
        asset.id = e.id;
        asset.isFight = e.fight;
        assets.push_back(std::move(asset));
    }
    Courses courses(std::move(assets));
    courses.Initialize(story);
    for (CampaignEntry& e : entries)
        if (const CourseTile* tile = courses.Get(e.id)) e.number = tile->courseNumber;
    if (!WriteWholeFile(dir + "/" + kCampaignTable, WriteCampaignTable(entries), error)) {
        std::cerr << "driftgrid-course: " << error << "\n";
        return kCourseWriteFailed;
    }
    std::cout << "campaign: " << entries.size() << " courses and final sections in " << dir << "\n";
    return kCourseOk;
}

const bool registered =
    RegisterCourseCommand({"campaign",
                           "campaign DIR [--seed S] [--retry ID,...]\n        Make the story "
                           "campaign: every course and final section, and its table.\n",
                           RunCampaign});

}  // namespace
}  // namespace dg
