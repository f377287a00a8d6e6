#pragma once

namespace dg {

// The player's rating of one course: like and dislike exclude each other,
// report stands alone.
struct RatingModel {
    bool like = false;
    bool dislike = false;
    bool report = false;

    bool operator==(const RatingModel&) const = default;
};

}  // namespace dg
