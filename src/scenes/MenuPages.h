#pragma once
// The pages of the menu scene, each built under the menu canvas by its own builder and wired to
// the scene's MenuHandler. BuildMenuScene (MenuScene.cpp) calls them in this order, inside the
// scene's build batch, so every component sees its fields when it is created.
//
// Each page object starts inactive (the MenuHandler opens it); names are stable automation paths:
// "MenuCanvas/<Page>/<control>".
#include <functional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/SceneObject.h"
#include "menu/GunDetails.h"
#include "scenes/RifleData.h"

class MenuHandler;
namespace eng::ui {
class Image;
}

namespace scenes {

// The upgrade page's record of each rifle, read off the values the mission plays it with:
// accuracy from the scoped spread, fire rate from the delay between shots, reload from the reload
// time (each as a percentage of the best rifle's), the magazine, and the scope's greatest zoom.
GunDetails GunDetailsOf(const RifleSpec& rifle);
std::vector<GunDetails> GunDetailsFromRifles(const std::vector<RifleSpec>& rifles);

// A button of a page that belongs to the menu's page controller sends its name through this
// (MenuHandler::OnButtonClick), so the pages need no MenuHandler of their own.
using MenuButton = std::function<void(const std::string& name)>;

// "MenuCanvas/Upgrades": the rifle upgrade page (UpgradesHandler), its buttons, stats, the video
// counter and share-to-unlock; its "Play" and "Back" buttons send their names to `menuButton`.
// The rifle models go under `world` (the 3D view behind the pages), one per rifle, at the page's
// scale. The page starts inactive.
//
// The 3D view: the models hang under "UpgradeGuns", kUpgradeGunsPosition from `world`'s origin,
// where the menu camera is meant to stand, looking along +Z with the upgrade page's field of view
// (CameraAspectRatioModifier widened: about 58 degrees high on 16:9, the same width on 21:9). At
// the page's scale of 16.85 a rifle then spans 45% (rifle 1) to 70% (rifle 30) of the screen's
// width, between the arrows and above the stats. The page's backgrounds leave that middle clear,
// since the canvas draws over the 3D view.
inline const eng::Vec3 kUpgradeGunsPosition{0.f, 1.4f, 20.f};
struct UpgradePage {
  eng::SceneObject* page = nullptr;  // obj_Upgrades
  eng::ui::Image* upgradebg = nullptr;
  eng::ui::Image* gunbg = nullptr;
};
UpgradePage BuildUpgradePage(eng::SceneObject& canvas, eng::SceneObject& world, MenuButton menuButton);

// "MenuCanvas/LevelSelection": the scrolling row of 20 level buttons (LevelDataUI each), the
// details texts and the Back and Play buttons. Sets obj_LevelSelection, obj_Levels, _contentRect,
// _scrRect and the txt_ fields of `handler`. The page starts inactive.
eng::SceneObject* BuildLevelSelectionPage(eng::SceneObject& canvas, MenuHandler& handler);

// "MenuCanvas/DailyBonus": the daily bonus pop-up (PopUpAnimationHandler, DailyBonusUIHandler);
// its close control sends "DailyBonusClose" to `menuButton`. Starts inactive; returns obj_DailyBonus.
eng::SceneObject* BuildDailyBonusPopup(eng::SceneObject& canvas, MenuButton menuButton);

// "<canvas>/DailyReward": the daily reward pop-up (Dailyrewardscript), hidden until AdManager
// opens it. Also usable outside the menu.
eng::SceneObject* BuildDailyRewardPopup(eng::SceneObject& canvas);

// "<canvas>/WatchVideoUpgrade": the watch-video rifle offer (Watchvideoupgradescript) of the
// given type (Watchvideopopuptype as its number: 1 session, 2 mission complete).
eng::SceneObject* BuildWatchVideoUpgradePopup(eng::SceneObject& canvas, int popupType);

// "MenuCanvas/LikePage": the social network's like page (FBLikeNewHandler) with its Like, log-in,
// Share and Close buttons. Starts inactive; OpenLikePage shows it over the main menu.
eng::SceneObject* BuildLikePage(eng::SceneObject& canvas);
void OpenLikePage(eng::SceneObject& page);

}  // namespace scenes
