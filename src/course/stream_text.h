#pragma once
#include <string>
#include <string_view>

#include "course/base64.h"
#include "course/course_limits.h"
#include "course/object_stream.h"

namespace dg {

// The text form of a stored value: base64 of its stream.
template <class T>
std::string ObjectToString(const T& value) {
    return Base64Encode(StreamCodec<T>::Write(value));
}

template <class T>
StreamResult<T> StringToObject(std::string_view text) {
    // Refused before decoding: the text of the longest stream read is 4/3 of it.
    if (text.size() / 4 > (CourseLimits::MAX_STREAM_BYTES + 2) / 3)
        return StreamResult<T>::Failure("the text is longer than any stored stream");
    std::string error;
    auto bytes = Base64Decode(text, &error);
    if (!bytes) return StreamResult<T>::Failure(error);
    return StreamCodec<T>::Read(*bytes);
}

}  // namespace dg
