#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "course/background_model.h"
#include "course/course_model.h"
#include "course/object_stream.h"

namespace dg {

// A story course as shipped with the game: its stream bytes plus the story
// map's data about it.
class CourseAsset {
  public:
    // The decoded course, decoded once and kept. Bytes that are empty or
    // cannot be decoded give the empty course. Not validated: callers do.
    const CourseModel& Load();
    // Replaces the bytes with the course's stream (authoring tools only).
    void Save(const CourseModel& course);

    template <class T>
    static std::vector<uint8_t> ObjectToByteArray(const T& value) {
        return StreamCodec<T>::Write(value);
    }
    template <class T>
    static std::optional<T> ByteArrayToObject(std::span<const uint8_t> bytes) {
        return StreamCodec<T>::Read(bytes).value;
    }

    std::vector<uint8_t> _data;
    std::optional<CourseModel> _cacheCourse;
    std::string id;
    bool isFight = false;
    BackgroundModel background;
    int difficulty = 0;
    int quality = 0;
    std::string name;  // display name on the story map
};

}  // namespace dg
