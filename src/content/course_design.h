#pragma once
#include <optional>
#include <string>
#include <vector>

#include "content/course_generator.h"

namespace dg {

// The overall shape a design's route is laid in.
enum class DesignShape : int {
    ROAD,   // one winding road, start to finish
    ARENA,  // a wide open field with gentle bends
    FORKS,  // every long calm stretch splits around an island and joins again
};

// One piece of a hand-written design and roughly where it goes.
struct DesignPiece {
    Piece piece = Piece::SLOW_STRIP;
    // Part of the way from start to finish (0 to 1) where the piece begins;
    // negative: right after the piece before it.
    float at = -1;
    // A fight course's middle band it goes in (1 to 4), 0 for a plain course.
    int band = 0;
    int line = 0;  // where the design names it, for messages
};

// A course written by hand as a short text: its idea, its shape and its
// pieces. The generator lays the route and paints the pieces from a seed.
struct CourseDesign {
    std::string name;
    std::string idea;
    int tier = 5;
    bool fight = false;
    DesignShape shape = DesignShape::ROAD;
    float width = 0;  // the road's half width in cells; 0 for the tier's own
    std::vector<DesignPiece> pieces;
};

struct DesignParse {
    std::optional<CourseDesign> design;
    std::string error;  // "FILE:LINE: what is wrong" when design is empty
};

// Reads a design; `file` names it in messages.
DesignParse ParseCourseDesign(const std::string& text, const std::string& file);

// The piece a design calls by `name` (its name in reports, "platform crossing").
std::optional<Piece> PieceNamed(const std::string& name);

}  // namespace dg
