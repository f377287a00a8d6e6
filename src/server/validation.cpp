/*
 * Turns untrusted text and course uploads into the one form the server keeps. Both name functions
 * decode UTF-8 to code points, trim spaces, filter through one shared set of letters and encode
 * again, but a username with a fault is refused while a course name is repaired. A course goes
 * from base64 to bytes to model, is checked and adjusted, and is then written out afresh, so the
 * stream and its hash come from the model and not from the uploaded bytes. The functions share no
 * mutable state.
 */
#include "server/validation.h"

#include <algorithm>
#include <vector>

#include "course/base64.h"
#include "course/course_limits.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/nrbf_records.h"
#include "platform/server/crypto.h"

namespace dg {
namespace {

// Strict UTF-8 decoding: overlong forms, surrogates and values past
// U+10FFFF are errors. Returns false at the first error.
bool Decode(std::string_view text, std::vector<char32_t>& out, bool skipErrors) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = length == 1 ? c : length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next >> 6) == 2;
            cp = (cp << 6) | (next & 0x3f);
        }
        if (ok) {
            // Smallest code point that needs each length, indexed by length. C0 80 decodes to 0
            // with length 2, below 0x80, so it is refused as overlong.
            static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[length] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        }
        if (!ok) {
            if (!skipErrors) return false;
            // Skips one byte, not the whole claimed length, so valid text after a broken lead
            // survives: E2 41 42 still yields "AB".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return true;
}

bool Allowed(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c == ' ' || c == '_' || c == '-' || c == '.') return true;
    // The two exceptions are the multiplication and division signs, which sit among the letters.
    if (c >= 0xc0 && c <= 0xff) return c != 0xd7 && c != 0xf7;  // Latin-1 letters
    if (c >= 0x100 && c <= 0x17f) return true;                  // Latin Extended-A
    if (c == 0x386 || (c >= 0x388 && c <= 0x3ce))               // Greek letters
        return c != 0x38b && c != 0x38d && c != 0x3a2;
    if (c >= 0x400 && c <= 0x4ff) return c < 0x482 || c > 0x489;  // Cyrillic letters
    return false;
}

void Trim(std::vector<char32_t>& cps) {
    while (!cps.empty() && cps.back() == ' ') cps.pop_back();
    size_t start = 0;
    while (start < cps.size() && cps[start] == ' ') ++start;
    cps.erase(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(start));
}

std::string Encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example 0xE9 becomes C3 A9.
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            // Every allowed letter lies in the BMP.
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> CleanUsername(std::string_view text) {
    std::vector<char32_t> cps;
    if (!Decode(text, cps, false)) return std::nullopt;
    Trim(cps);
    // Lengths count code points after trimming, not bytes, so an accented letter counts once.
    if (cps.size() < kUsernameMin || cps.size() > kUsernameMax) return std::nullopt;
    if (!std::all_of(cps.begin(), cps.end(), Allowed)) return std::nullopt;
    return Encode(cps);
}

std::string CleanCourseName(std::string_view text) {
    std::vector<char32_t> cps, kept;
    Decode(text, cps, true);
    for (char32_t c : cps)
        if (Allowed(c)) kept.push_back(c);
    Trim(kept);
    if (kept.size() > kCourseNameMax) kept.resize(kCourseNameMax);
    // The cut can leave a space at the new end, hence a second trim.
    Trim(kept);
    return kept.empty() ? std::string("Untitled") : Encode(kept);
}

std::optional<CanonicalCourse> CanonicalizeCourse(std::string_view base64, std::string& error) {
    // Checked before decoding, so oversized text costs no decoding work.
    if (base64.size() > kMaxCourseDataChars) {
        error = "The course data is too large.";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = Base64Decode(base64);
    StreamResult<CourseModel> read;
    if (bytes && bytes->size() <= CourseLimits::MAX_STREAM_BYTES) read = ReadCourseStream(*bytes);
    // Bad base64, too many bytes and an unreadable stream all leave the result unset and share
    // this message.
    if (!read) {
        error = "The course data could not be read.";
        return std::nullopt;
    }
    // The reader stops at the stream's end record: anything after it is
    // refused, not dropped. A stream that still reads without its last byte
    // had bytes after its end.
    if (bytes->back() != static_cast<uint8_t>(nrbf::RecordType::MessageEnd) ||
        ReadCourseStream(std::span<const uint8_t>(bytes->data(), bytes->size() - 1))) {
        error = "The course data goes on after the course.";
        return std::nullopt;
    }
    CourseModel& course = *read.value;
    if (*course.InvalidReason() != '\0') {
        error =
            std::string("The course data is not a usable course: ") + course.InvalidReason() + ".";
        return std::nullopt;
    }
    if (course.Width() != CourseModel::WIDTH || course.Height() != CourseModel::HEIGHT) {
        error = "A course must be 80 x 360 cells.";
        return std::nullopt;
    }
    // Validation and the clamp must come before writing, so that the stream, hash and returned
    // model agree. A negative duration becomes 0.
    course.Validate(*Entities::entities);
    course.duration = std::clamp<int32_t>(course.duration, 0, CourseModel::MAX_DURATION);
    std::vector<uint8_t> canonical = WriteCourseStream(course);
    CanonicalCourse out;
    out.stream.assign(canonical.begin(), canonical.end());
    out.sha256 = Sha256(out.stream);
    // Moved last, because the writer above still needs the model.
    out.model = std::move(course);
    return out;
}

}  // namespace dg
