// MenuHandler's level page: the row of level buttons, the selected level's details with its
// difficulty against the selected rifle, and the start of the chosen mission.
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "menu/CommonUIHandler.h"
#include "menu/LevelDataUI.h"
#include "menu/LevelProgress.h"
#include "menu/MenuHandler.h"
#include "state/StaticVariables.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace {

using eng::Log;

// How far from the row's left edge the highest unlocked level's centre comes to rest, in the
// scroll view's units: on the level page's row the level before it shows (partly), so the player
// sees that the row scrolls both ways.
constexpr float kScrollLead = 220.f;
constexpr float kDetailsDelay = 0.07f;
constexpr int32_t kRewardPerLevel = 500;
constexpr int32_t kRewardCap = 5000;
constexpr const char* kLoadingScene = "LoadingScene";

struct Grade {
  std::string_view word;
  eng::Vec4 color;
};
const Grade kEasy{"Easy", {0.f, 1.f, 0.f, 1.f}};
const Grade kMedium{"Medium", {1.f, 0.9215686f, 0.0156863f, 1.f}};
const Grade kDifficult{"Difficult", {1.f, 0.f, 0.f, 1.f}};

// Required power minus the rifle's: 0 or less is within the rifle's reach, up to 20 is one step
// of rifle beyond it, more is far beyond.
const Grade& GradeOf(int32_t difference) {
  if (difference <= 0) return kEasy;
  if (difference <= 20) return kMedium;
  return kDifficult;
}

// The bullet power of a rifle; a rifle number outside 1..iTotalGuns grades (and plays, see the
// mission's hit rules) as rifle 1.
int32_t BulletPower(int32_t gun) {
  if (gun < 1 || gun > StaticVariables::iTotalGuns) {
    Log::Error("MenuHandler: rifle number " + std::to_string(gun) + " is outside 1.." +
               std::to_string(StaticVariables::iTotalGuns) + "; rifle 1's bullet power is used");
    gun = 1;
  }
  return StaticVariables::_bullethitValues[static_cast<size_t>(gun - 1)];
}

void SetText(eng::ui::Text* t, const std::string& s) {
  if (t) t->text = s;
}

// The button component of a level, or null (with a warning) when the scene has none for it.
LevelDataUI* LevelButton(const std::vector<eng::SceneObject*>& levels, int32_t level) {
  if (level < 1 || static_cast<size_t>(level) > levels.size()) {
    Log::Warning("MenuHandler: no level button for level " + std::to_string(level) + " (the page has " +
                 std::to_string(levels.size()) + ")");
    return nullptr;
  }
  eng::SceneObject* go = levels[static_cast<size_t>(level - 1)];
  LevelDataUI* button = go ? go->GetComponent<LevelDataUI>() : nullptr;
  if (!button) Log::Warning("MenuHandler: the button of level " + std::to_string(level) + " has no LevelDataUI");
  return button;
}

}  // namespace

void MenuHandler::SetCanvasPosition() {
  const int32_t unlocked = MendedUnlockLevels();
  for (eng::SceneObject* go : obj_Levels)
    if (auto* button = go ? go->GetComponent<LevelDataUI>() : nullptr) button->SetLockValues();

  // The page may still be hidden: lay out every canvas, shown or not, so the positions read below
  // are the ones the page will show.
  eng::ui::Canvas::LayOutAllCanvases();
  LevelDataUI* target = LevelButton(obj_Levels, unlocked);
  eng::ui::LayoutRect* view = _scrRect ? _scrRect->GetComponent<eng::ui::LayoutRect>() : nullptr;
  if (target && view && _contentRect) {
    using eng::ui::LayoutRectUtility;
    const eng::Vec2 a = LayoutRectUtility::WorldToLocal(*view, _contentRect->transform().position());
    const eng::Vec2 b = LayoutRectUtility::WorldToLocal(*view, target->transform().position());
    const eng::Vec2 now = _contentRect->anchoredPosition();
    _contentRect->SetAnchoredPosition({(a - b).x + kScrollLead, now.y});
  } else if (!view || !_contentRect) {
    Log::Warning("MenuHandler: the level row has no scroll view or content; it is not scrolled");
  }

  // Opening the page always selects the highest unlocked level.
  StaticVariables::iCurrentLevel(unlocked);
  if (!HasOperation("OnLevelClick")) DefineOperation("OnLevelClick", [this] { OnLevelClick(); });
  CallLater("OnLevelClick", kDetailsDelay);
}

void MenuHandler::OnLevelClick() {
  const int32_t L = MendedCurrentLevel();
  if (LevelDataUI* button = LevelButton(obj_Levels, L)) button->OnSetSelectedLevel();
  CommonUIHandler* common = CommonUIHandler::Instance;
  if (!common) return;
  if (static_cast<size_t>(L) > common->_levelDetails.size()) {
    Log::Warning("MenuHandler: no details for level " + std::to_string(L) + " (" +
                 std::to_string(common->_levelDetails.size()) + " records); the details are kept");
    return;
  }
  const LevelDetails& D = common->_levelDetails[static_cast<size_t>(L - 1)];
  SetText(txt_LevelTitle, D._Title);
  SetText(txt_lvlDes, D._description);
  SetText(txt_ReqBulletVal, std::to_string(D._ReqFireRate));

  const int32_t difference = D._ReqFireRate - BulletPower(StaticVariables::iSelectedGun());
  Log::Info("DIFF VAL ::" + std::to_string(difference));
  const Grade& grade = GradeOf(difference);
  status = std::string(grade.word);
  if (txt_Difficulty) txt_Difficulty->color = grade.color;
  SetText(txt_Difficulty, status);

  // Shown only: the mission's result page computes what it pays.
  SetText(txt_RewardVal, std::to_string(RewardFigure(L)));
}

void MenuHandler::OnResetOldLevelPage(int no) {
  if (LevelDataUI* button = LevelButton(obj_Levels, no)) button->SetLockValues();
}

void MenuHandler::OnPlayClick() {
  const int32_t L = MendedCurrentLevel();
  const std::string scene = SceneForLevel(L);
  if (scene.empty())
    Log::Warning("MenuHandler: level " + std::to_string(L) + " is in no scene's level list; loading \"" +
                 StaticVariables::str_SceneToLoad + "\" again");
  else
    StaticVariables::str_SceneToLoad = scene;
  Log::Info("OnPlayClick: level " + std::to_string(L) + " in \"" + StaticVariables::str_SceneToLoad + "\"");
  eng::SceneLoader::LoadScene(kLoadingScene);
}

std::string MenuHandler::SceneForLevel(int level) { return std::string(StaticVariables::SceneOfLevel(level)); }

int MenuHandler::RewardFigure(int level) {
  // Compared before multiplying, so no level number can overflow the product.
  return level >= kRewardCap / kRewardPerLevel ? kRewardCap : level * kRewardPerLevel;
}

std::string MenuHandler::DifficultyOf(int reqFireRate, int selectedGun) {
  return std::string(GradeOf(reqFireRate - BulletPower(selectedGun)).word);
}
