/*
 * Loads one course file into a CourseAsset and writes courses back in the form the file had. Open
 * sets the path, the form and the exists flag that Write and Holds rely on, so it has to succeed
 * first. The form comes from the content of a file that was read, and from the name only for a new
 * one. Holds compares with the course kept in the asset and does not read the file again.
 */
#include "shell/course_file_asset.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "course/course_stream.h"
#include "course/entities.h"
#include "platform/checked_file.h"

namespace dg {

namespace {

// Ignores letter case in text only, so tail has to be given in lower case.
bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i])
            return false;
    return true;
}

const Grid* Ids(const std::optional<CourseLayerModel>& layer) {
    return layer && layer->ids ? &*layer->ids : nullptr;
}

const Grid* Ids(const std::optional<Grid>& grid) {
    return grid ? &*grid : nullptr;
}

// A missing grid is a null pointer, so two missing grids are equal, while a missing one differs
// from one that is there, even an empty one.
bool SameGrid(const Grid* a, const Grid* b) {
    return a == b || (a && b && *a == *b);
}

}  // namespace

CourseFormat CourseFormatForName(const std::string& path) {
    if (EndsWith(path, ".json")) return CourseFormat::JSON;
    if (EndsWith(path, ".b64") || EndsWith(path, ".base64") || EndsWith(path, ".txt"))
        return CourseFormat::BASE64;
    return CourseFormat::BYTES;
}

bool CourseFileAsset::Open(const std::string& path, bool missingIsNew, std::string& error) {
    _path = path;
    asset = CourseAsset{};
    asset.id = std::filesystem::path(path).stem().string();
    asset.name = path;
    // symlink_status does not follow links, so a link whose target is gone still counts as there
    // and goes on to the read.
    std::error_code ec;
    // Only a file that is not there at all is new: one that cannot be read
    // is a mistake to report, and never to overwrite.
    if (missingIsNew && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        // Said now, not after an hour of editing: the course could never be saved.
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            error = "cannot write " + path + ": there is no folder " + folder.string();
            return false;
        }
        _exists = false;
        _format = CourseFormatForName(path);
        asset._cacheCourse = CourseModel::CreateEmpty();
        return true;
    }
    auto content = ReadWholeFile(path, kMaxCourseFileBytes, error);
    if (!content) return false;
    std::optional<CourseModel> course = DecodeCourseFile(*content, Entities::entities, error);
    if (!course) {
        error = path + ": " + error;
        return false;
    }
    if (!Entities::entities || !course->Validate(*Entities::entities)) {
        const char* why = course->InvalidReason();
        error = path + ": not a valid course" + (why && *why ? std::string(": ") + why : "");
        return false;
    }
    _exists = true;
    _format = CourseFileFormat(*content);
    asset.isFight = course->isFight;
    // The stream has to be written before the next line moves the course away.
    asset._data = WriteCourseStream(*course);
    asset._cacheCourse = std::move(*course);
    return true;
}

bool SameCourse(const CourseModel& a, const CourseModel& b) {
    return a.isFight == b.isFight && a.duration == b.duration &&
           SameGrid(Ids(a.groundLayer), Ids(b.groundLayer)) &&
           SameGrid(Ids(a.aboveLayer), Ids(b.aboveLayer)) &&
           SameGrid(Ids(a.railLayer), Ids(b.railLayer)) &&
           SameGrid(Ids(a.railClamp), Ids(b.railClamp));
}

bool CourseFileAsset::Holds(const CourseModel& course) {
    return _exists && SameCourse(course, asset.Load());
}

bool CourseFileAsset::Write(const CourseModel& course, std::string& error) {
    if (!Entities::entities) {
        error = "cannot write " + _path + ": no entity catalog";
        return false;
    }
    const std::string content = EncodeCourseFile(course, _format, *Entities::entities);
    if (!WriteFileAtomically(_path, content, error)) return false;
    // The asset changes only after the file was replaced, so after a failed write Holds still
    // compares with the earlier course.
    asset.Save(course);
    _exists = true;
    return true;
}

}  // namespace dg
