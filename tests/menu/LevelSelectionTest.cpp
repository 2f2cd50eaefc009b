#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MenuFixture.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "gameplay/UIHandler.h"
#include "input/Input.h"
#include "menu/CommonUIHandler.h"
#include "menu/LevelDataUI.h"
#include "menu/MenuHandler.h"
#include "scenes/LevelFile.h"
#include "scenes/MenuPages.h"
#include "state/StaticVariables.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace {

using SV = StaticVariables;
using eng::Log;
using eng::SceneObject;
namespace ui = eng::ui;

class LevelSelectionTest : public MenuFixture {
 protected:
  LevelSelectionTest() {
    engine.RegisterScene("LoadingScene", 2, [this] { ++loadingLoads; });
    Build([&] {
      SceneObject* common = engine.CreateObject("CommonUI");
      overlay = common->AddComponent<CommonUIHandler>();
      overlay->_levelDetails = scenes::LoadLevelDetails(SNIPER_DATA_DIR);
      canvas = ui::CreateUIObject("MenuCanvas");
      canvas->AddComponent<ui::Canvas>()->expand = true;
      menu = engine.CreateObject("MenuHandler")->AddComponent<MenuHandler>();
      page = scenes::BuildLevelSelectionPage(*canvas, *menu);
    });
    Frames(1);
    overlay->CancelCall("LoadNextScene");  // the test stays in this scene
  }

  LevelDataUI* Button(int level) { return menu->obj_Levels.at(size_t(level - 1))->GetComponent<LevelDataUI>(); }
  ui::Rect ScreenRectOf(SceneObject* go) { return ui::RectOf(*go).screenRect(); }
  void SetScreen(eng::Vec2 size) {
    eng::Screen::SetSize(int(size.x), int(size.y));
    services.ui->SetScreenSize(size);
  }

  // What opening the page does around the level row: the row is set while the page is still
  // hidden, then the page shows and takes the input.
  void Open() {
    page->SetActive(false);
    SV::mGameState = eGameState::None;
    menu->SetCanvasPosition();
    page->SetActive(true);
    SV::mGameState = eGameState::LevelSelection;
  }

  // A finger's tap at the middle of the level's card.
  void Tap(int level) {
    const eng::Vec2 at = ui::RectOf(*menu->obj_Levels.at(size_t(level - 1))).screenCenter();
    services.ui->PointerDown(0, at);
    services.ui->PointerUp(0, at);
  }

  // Whether the level's card lies inside the row's clipped viewport, so the player sees all of it.
  bool CardShown(int level) {
    const ui::Rect view = ScreenRectOf(&menu->_contentRect->transform().parent()->sceneObject());
    const ui::Rect card = ScreenRectOf(menu->obj_Levels.at(size_t(level - 1)));
    return card.x >= view.x - 0.5f && card.x + card.width <= view.x + view.width + 0.5f;
  }

  SceneObject* canvas = nullptr;
  SceneObject* page = nullptr;
  MenuHandler* menu = nullptr;
  CommonUIHandler* overlay = nullptr;
  int loadingLoads = 0;
};

TEST_F(LevelSelectionTest, AFreshPlayerSeesLevelOneSelectedAndEveryOtherLevelLockedAgainstTouches) {
  Open();
  Seconds(0.5);
  EXPECT_EQ(SV::iCurrentLevel(), 1);
  EXPECT_TRUE(CardShown(1));
  EXPECT_EQ(menu->txt_LevelTitle->text, "The Informant");
  EXPECT_EQ(menu->txt_ReqBulletVal->text, "20");
  EXPECT_EQ(menu->txt_Difficulty->text, "Easy");
  EXPECT_EQ(menu->txt_RewardVal->text, "500");
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    LevelDataUI* b = Button(level);
    EXPECT_EQ(b->isLocked, level > 1);
    EXPECT_EQ(b->LockImg->selfActive(), level > 1);
    EXPECT_EQ(b->UnlockImg->selfActive(), level == 1);
    EXPECT_EQ(b->SelectedImg->selfActive(), level == 1);
    EXPECT_EQ(b->_LevelTitle1->text, "LEVEL " + std::to_string(level));
    EXPECT_EQ(b->_LevelTitle2->text, "LEVEL " + std::to_string(level));
    EXPECT_EQ(menu->obj_Levels[size_t(level - 1)]->GetComponent<ui::Image>()->raycastTarget, level == 1);
  }

  // A tap on a locked card reaches no button: nothing is selected and nothing starts.
  Log::Capture log;
  Tap(2);
  Seconds(1.0);
  EXPECT_FALSE(log.Contains("BUTTON"));
  EXPECT_EQ(SV::iCurrentLevel(), 1);
  EXPECT_EQ(loadingLoads, 0);
}

TEST_F(LevelSelectionTest, ReopeningSelectsTheHighestUnlockedLevelNotTheOnePlayedLast) {
  SV::iUnlockLevels(6);
  SV::iCurrentLevel(3);
  Open();
  Seconds(0.5);
  EXPECT_EQ(SV::iCurrentLevel(), 6);
  EXPECT_TRUE(CardShown(6));
  EXPECT_EQ(menu->txt_LevelTitle->text, "Wheels");
  for (int level = 1; level <= 20; ++level) EXPECT_EQ(Button(level)->isLocked, level > 6) << level;
}

// The row comes to rest with the highest unlocked level in full view, whichever it is and on every
// screen shape the game is laid out for.
TEST_F(LevelSelectionTest, TheHighestUnlockedLevelEndsUpInViewOnEveryScreen) {
  const eng::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {1600, 720}, {2520, 1080}};
  for (eng::Vec2 screen : screens) {
    SetScreen(screen);
    for (int unlocked = 1; unlocked <= 20; ++unlocked) {
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " level " +
                   std::to_string(unlocked));
      SV::iUnlockLevels(unlocked);
      Open();
      Seconds(1.0);  // the row springs back from past its ends
      EXPECT_TRUE(CardShown(unlocked));
    }
  }
}

TEST_F(LevelSelectionTest, DifficultyComparesTheLevelsRequiredPowerWithTheSelectedRifle) {
  struct Case {
    int gun, required;
    const char* word;
    eng::Vec4 color;
    int difference;
  };
  const eng::Vec4 green{0, 1, 0, 1}, yellow{1, 0.9215686f, 0.0156863f, 1}, red{1, 0, 0, 1};
  const Case cases[] = {
      {1, 20, "Easy", green, 0},        {1, 40, "Medium", yellow, 20},    {1, 41, "Difficult", red, 21},
      {1, 21, "Medium", yellow, 1},     {12, 250, "Easy", green, 0},      {30, 250, "Easy", green, 0},
      {12, 20, "Easy", green, -230},    {12, 271, "Difficult", red, 21},
      // A rifle number outside 1..30 grades as rifle 1, as the mission would fire it.
      {0, 40, "Medium", yellow, 20},    {31, 41, "Difficult", red, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gun) + " vs " + std::to_string(c.required));
    overlay->_levelDetails[0]._ReqFireRate = c.required;
    SV::iSelectedGun(c.gun);
    SV::iCurrentLevel(1);
    Log::Capture log;
    menu->OnLevelClick();
    EXPECT_EQ(MenuHandler::status, c.word);
    EXPECT_EQ(menu->txt_Difficulty->text, c.word);
    EXPECT_EQ(menu->txt_Difficulty->color, c.color);
    EXPECT_EQ(menu->txt_ReqBulletVal->text, std::to_string(c.required));
    EXPECT_EQ(log.Count("DIFF VAL ::" + std::to_string(c.difference)), 1u);
    EXPECT_EQ(MenuHandler::DifficultyOf(c.required, c.gun), c.word);
    EXPECT_EQ(log.Contains(eng::LogLevel::Error, "rifle number"), c.gun < 1 || c.gun > 30);
    // The mission's task pop-up reads the word the page graded last.
    ASSERT_TRUE(UIHandler::levelDifficulty);
    EXPECT_EQ(UIHandler::levelDifficulty(), c.word);
  }
}

TEST_F(LevelSelectionTest, TheRewardFigureGrowsBy500UpTo5000FromLevel10On) {
  const std::pair<int, const char*> cases[] = {{1, "500"}, {9, "4500"}, {10, "5000"}, {11, "5000"}, {20, "5000"}};
  for (auto [level, figure] : cases) {
    SV::iCurrentLevel(level);
    menu->OnLevelClick();
    EXPECT_EQ(menu->txt_RewardVal->text, figure) << level;
  }
  EXPECT_EQ(MenuHandler::RewardFigure(INT_MAX), 5000);
}

TEST_F(LevelSelectionTest, WithoutTheOverlayTheDetailsStayButTheSelectionStillShows) {
  SV::iCurrentLevel(1);
  menu->OnLevelClick();
  CommonUIHandler::Instance = nullptr;
  SV::iUnlockLevels(2);
  SV::iCurrentLevel(2);
  SV::iSelectedGun(1);
  overlay->_levelDetails[1]._ReqFireRate = 100;  // would be Difficult
  Log::Capture log;
  menu->OnLevelClick();
  EXPECT_TRUE(log.Contains("SELECTED LEVEL::2"));
  EXPECT_EQ(menu->txt_LevelTitle->text, "The Informant");
  EXPECT_EQ(menu->txt_RewardVal->text, "500");
  EXPECT_EQ(MenuHandler::status, "Easy");
}

TEST_F(LevelSelectionTest, EachLevelLoadsItsCityThroughTheLoadingScene) {
  const std::vector<std::pair<std::string, std::vector<int>>> table = {
      {"City01_Baking", {1, 5, 9, 11, 14, 17, 19}},
      {"City02_Final", {2, 4, 7, 10, 13, 18}},
      {"City01_Baking 1", {3, 6, 8, 12, 15, 16, 20}},
  };
  int levels = 0;
  for (const auto& [scene, list] : table)
    for (int level : list) {
      SCOPED_TRACE(level);
      ++levels;
      EXPECT_EQ(MenuHandler::SceneForLevel(level), scene);
      SV::str_SceneToLoad = "";
      SV::iCurrentLevel(level);
      menu->OnPlayClick();
      EXPECT_EQ(SV::str_SceneToLoad, scene);
    }
  EXPECT_EQ(levels, 20);
  // The fourth list holds only numbers above the last level.
  EXPECT_EQ(MenuHandler::SceneForLevel(24), "City04_Final");
  EXPECT_EQ(MenuHandler::SceneForLevel(21), "");
  EXPECT_EQ(MenuHandler::SceneForLevel(0), "");
  Frames(1);
  EXPECT_EQ(loadingLoads, 1);
}

// The level files name the scene each level is built in; the page must load that same scene.
TEST(LevelSceneData, EveryLevelFileNamesTheSceneThePageLoads) {
  for (int level = 1; level <= StaticVariables::iTotalLevels; ++level) {
    SCOPED_TRACE(level);
    std::ifstream in(scenes::LevelFilePath(SNIPER_DATA_DIR, level));
    ASSERT_TRUE(in) << "missing level file";
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j.at("level").get<int>(), level);
    EXPECT_EQ(j.at("scene").get<std::string>(), MenuHandler::SceneForLevel(level));
  }
}

// A tap on an open level selects it and starts it half a second later, whatever the menu is
// doing: the page may be changing (state None) or already closed.
struct TapCase {
  const char* name;
  eGameState state;
  bool closePage;
};
class LevelTapTest : public LevelSelectionTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(LevelTapTest, ATapOnAnOpenLevelStartsItHalfASecondLater) {
  const TapCase& c = GetParam();
  SV::iUnlockLevels(5);
  Open();
  Seconds(0.5);
  ASSERT_EQ(menu->txt_LevelTitle->text, "The Courier");
  SV::mGameState = c.state;
  Log::Capture log;
  Tap(4);  // the card before the highest open level shows at the row's left end
  EXPECT_TRUE(log.Contains("BUTTON"));
  EXPECT_EQ(SV::iCurrentLevel(), 4);
  // The details follow the tap only while the page has the input.
  EXPECT_EQ(menu->txt_LevelTitle->text, c.state == eGameState::LevelSelection ? "Two of a Kind" : "The Courier");
  if (c.closePage) page->SetActive(false);
  Seconds(0.45);
  EXPECT_EQ(loadingLoads, 0);
  Seconds(0.1);
  EXPECT_EQ(loadingLoads, 1);
  EXPECT_EQ(SV::str_SceneToLoad, "City02_Final");
}

INSTANTIATE_TEST_SUITE_P(States, LevelTapTest,
                         ::testing::Values(TapCase{"OnThePage", eGameState::LevelSelection, false},
                                           TapCase{"DuringAPageChange", eGameState::None, false},
                                           TapCase{"PageClosedMeanwhile", eGameState::None, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged store must not index past the buttons or the records: the value is mended, the
// mend is logged, and the page goes on.
TEST_F(LevelSelectionTest, StoredLevelsOutsideTheCampaignAreMendedAndLogged) {
  struct Case {
    int unlocked, current;
    int wantUnlocked;
  };
  const Case cases[] = {{0, 1, 1}, {-4, 7, 1}, {21, 3, 20}, {INT_MAX, INT_MIN, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + "/" + std::to_string(c.current));
    SV::iUnlockLevels(c.unlocked);
    SV::iCurrentLevel(c.current);
    Log::Capture log;
    Open();
    Seconds(0.3);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"AS_UnlockedLevel\" = " + std::to_string(c.unlocked)));
    EXPECT_EQ(SV::iUnlockLevels(), c.wantUnlocked);
    EXPECT_EQ(SV::iCurrentLevel(), c.wantUnlocked);
    EXPECT_FALSE(Button(1)->isLocked);
    EXPECT_EQ(Button(20)->isLocked, c.wantUnlocked < 20);
    EXPECT_TRUE(CardShown(c.wantUnlocked));
  }

  // A selected level out of range, met by the details, a tap and the start.
  const std::pair<int, const char*> selected[] = {{0, "City01_Baking"}, {42, "City01_Baking 1"}};
  for (auto [stored, scene] : selected) {
    SCOPED_TRACE(stored);
    SV::iCurrentLevel(stored);
    Log::Capture log;
    menu->OnLevelClick();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"AS_CurrentSelectedLevel\" = " + std::to_string(stored)));
    SV::iCurrentLevel(stored);
    menu->OnPlayClick();
    EXPECT_EQ(SV::str_SceneToLoad, scene);
    SV::iCurrentLevel(stored);
    Tap(20);  // the row rests on level 20, the last case above
    EXPECT_EQ(SV::iCurrentLevel(), 20);
  }
  Log::Capture log;
  menu->OnResetOldLevelPage(0);
  menu->OnResetOldLevelPage(21);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(LevelSelectionTest, AButtonRefreshesItsLockATwentiethOfASecondAfterItShows) {
  Open();
  Seconds(0.3);
  page->SetActive(false);
  SV::iUnlockLevels(4);
  page->SetActive(true);
  LevelDataUI* b = Button(4);
  Seconds(0.03);
  EXPECT_TRUE(b->isLocked);
  Seconds(0.04);
  EXPECT_FALSE(b->isLocked);
  EXPECT_TRUE(b->UnlockImg->selfActive());
  EXPECT_FALSE(b->LockImg->selfActive());
  EXPECT_TRUE(menu->obj_Levels[3]->GetComponent<ui::Image>()->raycastTarget);
}

// The page at 16:9 and at the widest shape: every block on screen, none over another, cards and
// buttons big enough for a thumb.
TEST_F(LevelSelectionTest, ThePageFitsWithoutOverlapFrom16By9To21By9) {
  Open();
  const eng::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {1680, 720}, {2520, 1080}};
  const char* blocks[] = {"Title", "Back", "Levels", "Details", "Play"};
  for (eng::Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    SetScreen(screen);
    Frames(1);
    const float scale = canvas->GetComponent<ui::Canvas>()->scaleFactor();
    std::vector<ui::Rect> rects;
    for (const char* name : blocks) {
      eng::Transform* t = page->transform().Find(name);
      ASSERT_NE(t, nullptr) << name;
      rects.push_back(ScreenRectOf(&t->sceneObject()));
      const ui::Rect& r = rects.back();
      EXPECT_GE(r.x, 0.f) << name;
      EXPECT_GE(r.y, 0.f) << name;
      EXPECT_LE(r.x + r.width, screen.x + 0.5f) << name;
      EXPECT_LE(r.y + r.height, screen.y + 0.5f) << name;
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t k = i + 1; k < rects.size(); ++k) {
        const ui::Rect &a = rects[i], &b = rects[k];
        const bool apart =
            a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << blocks[i] << " overlaps " << blocks[k];
      }
    const ui::Rect card = ScreenRectOf(menu->obj_Levels[0]);
    EXPECT_GE(card.width / scale, 72.f);
    EXPECT_GE(card.height / scale, 72.f);
  }
}

TEST_F(LevelSelectionTest, TheDumpShowsTheGradeTheSelectionTheLocksAndTheSceneToLoad) {
  RegisterLevelSelectionDump();
  SV::iUnlockLevels(2);
  Open();
  Seconds(0.3);
  const nlohmann::json j = eng::StateDump::Build().at("LevelSelection");
  EXPECT_EQ(j.at("status"), "Easy");
  EXPECT_EQ(j.at("iCurrentLevel"), 2);
  EXPECT_EQ(j.at("pageShown"), true);
  ASSERT_EQ(j.at("locked").size(), 20u);
  EXPECT_EQ(j.at("locked")[1], false);
  EXPECT_EQ(j.at("locked")[2], true);
  EXPECT_EQ(j.at("txt_LevelTitle"), "Morning Walk");
  EXPECT_EQ(j.at("txt_RewardVal"), "1000");
  EXPECT_EQ(j.at("str_SceneToLoad"), "MenuSceneNew");
}

}  // namespace
