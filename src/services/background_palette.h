#pragma once
#include "platform/color.h"

namespace dg {

// The four colours of a generated sea picture.
struct BackgroundPalette {
    Color waterColor;
    Color sandColor;
    Color groundColor;
    Color cloudColor;
};

}  // namespace dg
