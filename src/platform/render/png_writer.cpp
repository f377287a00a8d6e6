#include "platform/render/png_writer.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

namespace dg {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "could not write the screenshot " + path;
        return false;
    }
    return true;
}

}  // namespace dg
