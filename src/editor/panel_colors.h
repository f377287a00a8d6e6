#pragma once
#include "services/colors.h"

namespace dg {

// The registered colour table, or its authored defaults before start-up has
// registered one (tools and tests that build the panel alone).
inline const Colors& PanelColors() {
    static const Colors defaults;
    return Colors::colors ? *Colors::colors : defaults;
}

}  // namespace dg
