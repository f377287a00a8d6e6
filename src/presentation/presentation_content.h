#pragma once

namespace dg {

struct Assets;

// Fill the asset table's slots that this subsystem authors.
void RegisterWidgetTemplates(Assets& a);  // popup, ripple
void RegisterMusic(Assets& a);            // music entries by generated clip name
void RegisterPalettes(Assets& a);         // background palettes
void RegisterCloudTemplates(Assets& a);   // background clouds

}  // namespace dg
