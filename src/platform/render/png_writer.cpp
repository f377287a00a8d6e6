/*
 * Encodes pixels to a PNG in memory and only then writes the bytes out, so a picture that fails to
 * encode leaves an existing file as it was. WritePng drops the alpha, makes the folders and hands
 * over to WritePngFile, which calls EncodePng. EncodePng reports failure as an empty string, the
 * two writers as false with a message in `error`.
 */
#include "platform/render/png_writer.h"

#include <stb_image_write.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/checked_file.h"

namespace dg {

namespace {
// stb's defaults try every row filter on every row and its strongest
// compression: twice the time of one filter ("up") at level 4 for files 2 %
// smaller. They are the library's globals, so they are set once, before the
// first picture.
void UseFastSettings() {
    // Threads that encode at the same time wait here until the globals are set, so none starts
    // with them half changed.
    static std::once_flag once;
    std::call_once(once, [] {
        stbi_write_png_compression_level = 4;
        stbi_write_force_png_filter = 2;
    });
}

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}
}  // namespace

std::string EncodePng(const uint8_t* pixels, int width, int height, int channels) {
    std::string png;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return png;
    UseFastSettings();
    // The last argument is the row stride: rows are packed, so 100 RGB pixels take 300 bytes. On
    // failure the string is cleared, since callers take an empty one as the sign of it.
    if (!stbi_write_png_to_func(Append, &png, width, height, channels, pixels, width * channels))
        png.clear();
    return png;
}

bool WritePngFile(const std::string& path, const uint8_t* pixels, int width, int height,
                  int channels, std::string& error) {
    std::string png = EncodePng(pixels, width, height, channels);
    if (png.empty()) {
        error = "cannot write " + path + ": the picture could not be encoded";
        return false;
    }
    return path == "-" ? WriteStandardOutput(png, error) : WriteWholeFile(path, png, error);
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    // Widening before the multiplication keeps a large picture's size from overflowing int; a 2 x
    // 2 picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name or "-" has no parent, so no folder is made. The error code stops an
    // exception; a folder that could not be made shows up when the write fails.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Pixel 1 copies bytes 4 to 6 into 3 to 5 and skips its alpha at 7.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
    if (!WritePngFile(path, rgb.data(), width, height, 3, error)) {
        error = "could not write the screenshot: " + error;
        return false;
    }
    return true;
}

}  // namespace dg
