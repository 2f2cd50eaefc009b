#pragma once
// The cross-promotion views in the scenes: the long-lived promotion canvases of the start-up scene
// (the menu-ad page above everything, the more-games view under the shared pop-ups), and on the
// main menu the five promotion tiles, the social panel and the four follow buttons.
#include "core/SceneObject.h"

namespace scenes {

// Once per process, in the start-up scene after the long-lived objects; also gives AdManager the
// maker's page links.
void CreatePromoCanvases();
// On the main menu page: the promotion tiles between Play and the bottom row, the social panel
// in the lower right corner, the follow buttons in the lower left corner.
void BuildMenuPromotion(eng::SceneObject& menuPage);

// Registers the dump sections of the promotion views.
void RegisterPromoDumps();

}  // namespace scenes
