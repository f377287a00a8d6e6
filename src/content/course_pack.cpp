/*
 * Packs a course's byte stream into gzip and back, wholly in memory, through zlib. Packing runs in
 * one call because the worst-case size can be computed first; unpacking cannot know its size, so
 * it grows the result chunk by chunk under the caller's limit. Failure shows as an empty vector
 * from the first and as nullopt with a message from the second.
 */
#include "content/course_pack.h"

#include <zlib.h>

namespace dg {

std::vector<uint8_t> PackCourseBytes(std::span<const uint8_t> stream) {
    z_stream z{};
    // 15 + 16: a gzip wrapper; zlib leaves its time stamp 0, so the same
    // course always packs to the same bytes.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst case for this stream, so the single Z_FINISH call below has
    // room to end.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(stream.size())) + 32);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int code = deflate(&z, Z_FINISH);
    // A finished gzip stream has at least a header and trailer, so an empty result can only mean
    // failure.
    out.resize(code == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

std::optional<std::vector<uint8_t>> UnpackCourseBytes(std::span<const uint8_t> packed, size_t limit,
                                                      std::string& error) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        error = "cannot start the gzip reader";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    uint8_t chunk[65536];
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    int code = Z_OK;
    while (code == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        code = inflate(&z, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Checked after each chunk, so memory passes the limit by at most 65536 bytes; exactly
        // `limit` bytes is accepted.
        if (out.size() > limit) {
            inflateEnd(&z);
            error = "unpacks to more than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        // No input left and no progress: the data ends before the stream does.
        if (code == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            code = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    if (code != Z_STREAM_END) {
        error = code == Z_BUF_ERROR ? "the gzip data is cut short" : "not gzip data";
        return std::nullopt;
    }
    return out;
}

}  // namespace dg
