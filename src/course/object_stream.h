/*
 * Picks the byte format of a storable type at compile time: generic code names StreamCodec<T>, and
 * its Write and Read forward to the stream functions of that type. The primary template has no
 * definition, so a type without a specialization fails to compile.
 */
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "course/course_stream.h"
#include "course/string_list_stream.h"

namespace dg {

// The stream codec of each storable type.
template <class T>
struct StreamCodec;

template <>
struct StreamCodec<CourseModel> {
    static std::vector<uint8_t> Write(const CourseModel& course) {
        return WriteCourseStream(course);
    }
    static StreamResult<CourseModel> Read(std::span<const uint8_t> bytes) {
        return ReadCourseStream(bytes);
    }
};

template <>
struct StreamCodec<StringList> {
    static std::vector<uint8_t> Write(const StringList& list) {
        return WriteStringListStream(list);
    }
    static StreamResult<StringList> Read(std::span<const uint8_t> bytes) {
        return ReadStringListStream(bytes);
    }
};

}  // namespace dg
