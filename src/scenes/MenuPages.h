#pragma once
// The pages of the menu scene, each built under the menu canvas by its own builder and wired to
// the scene's MenuHandler. BuildMenuScene (MenuScene.cpp) calls them in this order, inside the
// scene's build batch, so every component sees its fields when it is created.
//
// Each page object is made inactive (the MenuHandler opens it); names are stable automation paths:
// "MenuCanvas/<Page>/<control>".
#include <vector>

#include "core/SceneObject.h"
#include "menu/GunDetails.h"
#include "scenes/RifleData.h"

class MenuHandler;

namespace scenes {

// The upgrade page's record of each rifle, read off the values the mission plays it with:
// accuracy from the scoped spread, fire rate from the delay between shots, reload from the reload
// time (each as a percentage of the best rifle's), the magazine, and the scope's greatest zoom.
GunDetails GunDetailsOf(const RifleSpec& rifle);
std::vector<GunDetails> GunDetailsFromRifles(const std::vector<RifleSpec>& rifles);

// "MenuCanvas/Upgrades": the rifle upgrade page (UpgradesHandler), its buttons, stats, the
// video counter and share-to-unlock; the rifle models go under `world` (the 3D view behind the
// pages), one per rifle, at the page's scale. Sets obj_Upgrades, upgradebg and gunbg.
eng::SceneObject* BuildUpgradePage(eng::SceneObject& canvas, eng::SceneObject& world, MenuHandler& handler);

// "MenuCanvas/LevelSelection": the scrolling row of 20 level buttons (LevelDataUI each), the
// details texts and the Back and Play buttons. Sets obj_LevelSelection, obj_Levels, _contentRect,
// _scrRect and the txt_ fields.
eng::SceneObject* BuildLevelSelectionPage(eng::SceneObject& canvas, MenuHandler& handler);

// "MenuCanvas/DailyBonus": the daily bonus pop-up (PopUpAnimationHandler, DailyBonusUIHandler),
// closed through the button name "DailyBonusClose". Sets obj_DailyBonus.
eng::SceneObject* BuildDailyBonusPopup(eng::SceneObject& canvas, MenuHandler& handler);

// "<canvas>/DailyReward": the daily reward pop-up (Dailyrewardscript), hidden until AdManager
// opens it. Also used outside the menu, so it takes no MenuHandler.
eng::SceneObject* BuildDailyRewardPopup(eng::SceneObject& canvas);

// "<canvas>/WatchVideoUpgrade": the watch-video rifle offer (Watchvideoupgradescript) of the
// given type (Watchvideopopuptype as its number: 1 session, 2 mission complete).
eng::SceneObject* BuildWatchVideoUpgradePopup(eng::SceneObject& canvas, int popupType);

}  // namespace scenes
