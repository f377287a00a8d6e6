#include "server/course_card.h"

#include <algorithm>

#include "course/course_render.h"
#include "platform/render/png_writer.h"

namespace dg {

namespace {

constexpr int kMargin = 24;    // sea around the course, in pixels
constexpr int kMaxScale = 24;  // a tiny course stays a picture of cells, not blocks
constexpr uint8_t kSea[3] = {0x3F, 0xA7, 0xD6};

}  // namespace

std::string RenderCourseCard(const CourseModel& course, const Entities& entities) {
    CellBox box = UsedCells(course);
    if (box.Empty()) box = {0, 0, std::max(1, course.Width()), std::max(1, course.Height())};
    // One cell of sea around what the course holds, inside the grid.
    int x0 = std::max(0, box.x - 1), y0 = std::max(0, box.y - 1);
    int x1 = std::min(std::max(course.Width(), box.x + box.width), box.x + box.width + 1);
    int y1 = std::min(std::max(course.Height(), box.y + box.height), box.y + box.height + 1);
    box = {x0, y0, x1 - x0, y1 - y0};
    // Courses run up the grid: a tall one lies on its side, start on the left.
    bool turn = box.height > box.width;
    int across = turn ? box.height : box.width, down = turn ? box.width : box.height;
    int scale = std::clamp(
        std::min((kCardWidth - 2 * kMargin) / across, (kCardHeight - 2 * kMargin) / down), 1,
        kMaxScale);
    CoursePicture picture = RenderCoursePicture(course, entities, scale, box);

    std::vector<uint8_t> card(static_cast<size_t>(kCardWidth) * kCardHeight * 3);
    for (size_t i = 0; i < card.size(); i += 3) std::copy(kSea, kSea + 3, card.begin() + i);
    int shownWidth = std::min(turn ? picture.height : picture.width, kCardWidth);
    int shownHeight = std::min(turn ? picture.width : picture.height, kCardHeight);
    int left = (kCardWidth - shownWidth) / 2, top = (kCardHeight - shownHeight) / 2;
    for (int row = 0; row < shownHeight; ++row) {
        uint8_t* out = &card[(static_cast<size_t>(top + row) * kCardWidth + left) * 3];
        for (int col = 0; col < shownWidth; ++col, out += 3) {
            // Turned a quarter clockwise: the picture's bottom row (the
            // start) becomes the card's left column.
            int px = turn ? row : col;
            int py = turn ? picture.height - 1 - col : row;
            const uint8_t* in = &picture.rgb[(static_cast<size_t>(py) * picture.width + px) * 3];
            std::copy(in, in + 3, out);
        }
    }
    return EncodePng(card.data(), kCardWidth, kCardHeight, 3);
}

}  // namespace dg
