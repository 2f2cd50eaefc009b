/*
 * Runs a mission's pages from the task pop-up to the result, with the rewards, the pause and the
 * buttons. The first frame opens the help picture or the task pop-up, and the pop-up stops the
 * clock until it is closed. A failure passes through the pre-fail countdown in OnFrame to
 * Levelfailpage; a success passes through the rating pop-up to OnLevelCompleteConfirmed. Three
 * flags (missionEnded_, completeAsked_, resultPageOpened_) let a single outcome through, so coins
 * are paid once. The result sequences set mGameState last, and OnButtonClick chooses its action by
 * that state.
 */
#include "gameplay/UIHandler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"

UIHandler* UIHandler::Instance = GameStatic(&Instance, "UIHandler::Instance", nullptr);
// Optional source of the difficulty word: when it is unset or returns nothing, the task pop-up
// says "Easy".
std::function<std::string()> UIHandler::levelDifficulty =
    GameStatic(&levelDifficulty, "UIHandler::levelDifficulty", nullptr);


using eng::Log;
using SV = StaticVariables;

namespace {

constexpr const char* kMenuScene = "MenuScene";
constexpr const char* kLoadingScene = "LoadingScene";

// Accepts null, so a scene that lacks a page loses that page and the calling sequence still runs
// on.
void SetShown(eng::SceneObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
void SetText(eng::ui::Text* t, const std::string& s) {
  if (t) t->text = s;
}
bool Shown(const eng::SceneObject* go) { return go && go->selfActive(); }

// Counts a text up from 0 to `value`, whole numbers only.
void CountUp(eng::SceneObject* owner, eng::ui::Text* text, int32_t value, float delay) {
  if (!text) return;
  // The tween outlives this call, so it holds a Ref and checks it at each step in case the text
  // has been destroyed.
  eng::Ref<eng::ui::Text> ref(text);
  eng::Tween::ValueTo(owner, 0.f, static_cast<float>(value),
                      eng::TweenArgs().Time(UIHandler::kCountSeconds).Delay(delay).Ease(eng::EaseType::Linear),
                      [ref](float v) {
                        // The cast cuts the fraction off: on the way to 1170, a value of 1169.9
                        // still shows 1169.
                        if (auto* t = ref.get()) t->text = std::to_string(static_cast<int32_t>(v));
                      });
}

}  // namespace

// --- Rewards

int32_t UIHandler::CompleteLevelReward(int32_t L) {
  // The band's rate applies to the whole level number, not band by band, so the reward jumps at
  // each border: level 3 pays 3510, level 4 pays 7200. Levels below 1 pay nothing.
  if (L < 1) return 0;
  if (L <= 3) return L * 1170;
  if (L <= 6) return L * 1800;
  if (L <= 10) return L * 2700;
  if (L <= 15) return L * 4500;
  return L * 5400;
}

// Rises in a straight line with the level until the cap holds it.
int32_t UIHandler::FailLevelReward(int32_t L) {
  if (L < 1) return 0;
  return std::min(L * kFailLevelRewardPerLevel, kFailLevelRewardCap);
}

// --- Lifecycle

void UIHandler::OnCreated() {
  // A newly created handler takes Instance over even if one is set, while OnEnabled only fills an
  // empty one, so re-enabling an older handler does not push out the current one.
  Instance = this;
  DefineOperation("OnButtonClick", [this](const std::string& name) { OnButtonClick(name); });
  DefineOperation("CloseTaskpopup", [this] { CloseTaskpopup(); });
  DefineOperation("ShowPausepage", [this] { ShowPausepage(); });
  DefineOperation("Closepause", [this] { Closepause(); });
  DefineOperation("Watchandcontinue", [this] { Watchandcontinue(); });
  DefineOperation("Gun5claim", [this] { Gun5claim(); });
  DefineOperation("freebullets", [this] { freebullets(); });
  DefineOperation("closefreebullet", [this] { closefreebullet(); });
  DefineOperation("Stopgame", [this] { Stopgame(); });
  DefineOperation("Levelfailpage", [this] { Levelfailpage(); });
  DefineOperation("ShowLevelComplete", [this] { ShowLevelComplete(); });
  DefineOperation("ShowLevelFail", [this] { ShowLevelFail(); });
  DefineOperation("OnHeadShot", [this] { OnHeadShot(); });
  // Only the exact strings "false" and "0" hide; other text, "False" included, shows.
  DefineOperation("SetAimPointerVisibility",
                  [this](const std::string& v) { SetAimPointerVisibility(v != "false" && v != "0"); });
  DefineOperation("SetInGameUIVisibility",
                  [this](const std::string& v) { SetInGameUIVisibility(v != "false" && v != "0"); });
  DefineOperation("PlayerGetHit", [this](const std::string& v) {
    try {
      size_t used = 0;
      const int health = std::stoi(v, &used);
      // std::stoi stops quietly at the first character it cannot use: "50abc" gives 50 with used =
      // 2. Comparing with the length of 5 turns that into an error, handled below like text with
      // no number or one out of range.
      if (used != v.size()) throw std::invalid_argument("trailing characters");
      PlayerGetHit(health);
    } catch (const std::exception&) {
      Log::Error("PlayerGetHit: \"" + v + "\" is not a whole number of health; ignored");
    }
  });
}

void UIHandler::OnEnabled() {
  if (!Instance) Instance = this;
}

void UIHandler::OnDisabled() {
  // Clears the pointer only while it is still this handler's, so a later handler's registration
  // survives.
  if (Instance == this) Instance = nullptr;
}

void UIHandler::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void UIHandler::OnFirstFrame() {
  const int32_t L = SV::iCurrentLevel();
  Log::Info("Mission start, level " + std::to_string(L));
  freebullet = false;
  LevelData* level = LevelData::Instance;
  if (!level) Log::Warning("UIHandler: no LevelData in the scene; the task text stays empty");
  if (level && level->isOnlyHeadSot) SetShown(Hinttext, true);

  // On level 1 the pop-up comes after the help picture, and levelreward is not computed until
  // then, because OpenTaskpopup does it.
  if (L == 1) {
    SetShown(Helpimage, true);
    StartRoutine(HelpThenTask());
  } else {
    OpenTaskpopup();
  }

  if (AdManager* ads = AdManager::instance) {
    ads->RunActions(PageType::InGame, 1, 0);
    ads->HideLCMoreGames();
  }
  prelvlavtive = false;

  SetText(_TargetText, level ? level->_targetText : "");
  SetText(_Targetmission, "Mission: " + std::to_string(L));
  if (GameManager* gm = GameManager::_instance) {
    if (level) gm->mi_totalTargetToHit = level->iTotalTarget;
  } else {
    Log::Warning("UIHandler: no GameManager in the scene; the target count is not set");
  }
  // From here on the in-game buttons act and a lost focus can pause the game.
  SV::mGameState = eGameState::GamePlay;

  // Restarting the sound state applies it to the gameplay track. Without a sound manager the
  // setting is left alone, or it would stay off.
  if (SV::iSoundStatus() == 1 && SoundsHandler::Instance) {
    SoundsHandler::Instance->OnChangeBGSound(eBGSoundSource::GamePlay);
    SV::iSoundStatus(0);
    SoundsHandler::Instance->ChangeSoundState();
  }
}

eng::Routine UIHandler::HelpThenTask() {
  co_await eng::WaitSeconds(kHelpSeconds);
  // A mission can end under the picture (the F key fires through it). The pop-up would then stop
  // the clock under the result page, whose sequence runs on game time: nothing could go on.
  if (missionEnded_) co_return;
  SetShown(Helpimage, false);
  OpenTaskpopup();
}

int32_t UIHandler::RingSecondsLeft(float fill) {
  if (fill <= 0.f) return 0;
  // Rounds up, so 2.5 seconds left shows 3 and the text does not reach 0 while real time remains.
  // The small subtraction absorbs float error: a quotient of 3.00001 shows 3, not 4.
  return static_cast<int32_t>(std::ceil(fill / kRingLossPerSecond - 1e-4f));
}

void UIHandler::OnFrame() {
  if (!prelvlavtive) return;
  // Without a ring nothing would ever reach zero and the player would be stuck here. Levelfailpage
  // clears prelvlavtive, so this happens once.
  if (!Colorciecle) {
    Log::Error("UIHandler: the pre-fail page has no countdown ring; opening the fail page");
    Levelfailpage();
    return;
  }
  Colorciecle->SetFillAmount(Colorciecle->fillAmount() - kRingLossPerSecond * eng::GameTime::frameTime());
  SetText(ringSecondsText, std::to_string(RingSecondsLeft(Colorciecle->fillAmount())));
  if (Colorciecle->fillAmount() <= 0.f) Levelfailpage();
}

// The HUD, the gift box and the free-bullets offer do not count as pages, so they do not hold back
// the pause on lost focus.
bool UIHandler::AnyPageOpen() const {
  return Shown(Helpimage) || Shown(obj_Taskpopup) || Shown(obj_Pause) || Shown(obj_Prelclfailpage) || Shown(obj_LC) ||
         Shown(obj_LF);
}

void UIHandler::OnFocusChanged(bool focused) {
  // Pausing over an open page is refused because closing the task pop-up or the pause page sets
  // the clock to 1 without looking at the other: the game would run under whichever stayed open. A
  // failed mission has already left GamePlay.
  if (focused || SV::mGameState != eGameState::GamePlay || AnyPageOpen()) return;
  Log::Info("Focus lost during play: pause");
  ShowPausepage();
}

// --- Task pop-up and pause

void UIHandler::OpenTaskpopup() {
  const int32_t L = SV::iCurrentLevel();
  // Computed before the check for the pop-up, so the reward is known even in a scene without one.
  levelreward = CompleteLevelReward(L);
  if (!obj_Taskpopup) {
    // Nothing could close it, so the clock keeps running.
    Log::Warning("UIHandler: no task pop-up; the mission starts without it");
    return;
  }
  obj_Taskpopup->SetActive(true);
  SetText(Tasktext, LevelData::Instance ? LevelData::Instance->_targetText : "");
  SetText(Tasknum, "Mission - " + std::to_string(L));
  // Calling an empty std::function throws, hence the test first.
  std::string word = levelDifficulty ? levelDifficulty() : "";
  SetText(lvldifficult, "Difficulty : " + (word.empty() ? std::string("Easy") : word));
  SetText(lvlreward, std::to_string(levelreward));
  eng::GameTime::SetClockScale(0.f);
}

void UIHandler::CloseTaskpopup() {
  Log::Info("closetask");
  // Goes back to normal speed, not to a remembered scale, so a slowed clock would not be restored.
  eng::GameTime::SetClockScale(1.f);
  SetShown(obj_Taskpopup, false);
  Log::Info("closetask popup");
}

void UIHandler::ShowPausepage() {
  // Checked before the clock is touched: with no page there would be no button to start it again.
  if (!obj_Pause) {
    Log::Warning("UIHandler: no pause page; the game goes on");
    return;
  }
  obj_Pause->SetActive(true);
  eng::GameTime::SetClockScale(0.f);
}

void UIHandler::Closepause() {
  SetShown(obj_Pause, false);
  eng::GameTime::SetClockScale(1.f);
}

void UIHandler::Stopgame() { eng::GameTime::SetClockScale(0.f); }

// --- Buttons

void UIHandler::LoadMenu() { eng::SceneLoader::LoadScene(kMenuScene); }

// The same name means different things by state: "Retry" gives the mission up during play, but
// returns to the menu from the fail page. While the state is None, as before a result sequence
// ends, a click makes its sound and does nothing else.
void UIHandler::OnButtonClick(const std::string& btnName) {
  const int32_t L = SV::iCurrentLevel();
  AdManager* ads = AdManager::instance;
  switch (SV::mGameState) {
    case eGameState::LevelWin:
      if (btnName == "Home") {
        eng::GameTime::SetClockScale(1.f);
        LoadMenu();
        if (ads) ads->RunActions(PageType::LC, L, 0);
      } else if (btnName == "Next") {
        // May run long after the click, so it captures just the level number and fetches the ad
        // manager afresh instead of relying on this handler or the pointer above.
        auto next = [L] {
          Log::Error("---- Checkanyupgradepopupinlevelcomplete Finished");
          if (AdManager* a = AdManager::instance) {
            a->RunActions(PageType::LC, L, 0);
            a->HideLCMoreGames();
          }
          eng::SceneLoader::LoadScene(kMenuScene);
          SV::isShowGuns = true;
        };
        if (ads)
          ads->CheckUpgradeUnlockPopup(L, next);
        else
          next();
      } else if (btnName == "freecoins") {
        Log::Info("Free Coins");
        if (ads) ads->ShowRewardVideo(kFreeCoinsVideo, RewardType::Coins);
      }
      break;
    case eGameState::LevelFail:
      if (btnName == "Retry") {
        // Retry differs from Home only in this flag; both load the menu.
        SV::isShowGuns = true;
        LoadMenu();
        if (ads) ads->RunActions(PageType::LF, L, 0);
      } else if (btnName == "Home") {
        LoadMenu();
        if (ads) ads->RunActions(PageType::LF, L, 0);
      } else if (btnName == "freecoins") {
        if (ads) ads->ShowRewardVideo(kFreeCoinsVideo, RewardType::Coins);
      }
      break;
    case eGameState::GamePlay:
      if (btnName == "Retry") {
        eng::GameTime::SetClockScale(1.f);
        // The pause must end first, since the fail sequence waits on game time and would hang on a
        // stopped clock. This path skips the pre-fail page and its countdown.
        Closepause();
        Levelfailpage();
      } else if (btnName == "Sound") {
        eng::GameTime::SetClockScale(1.f);
        if (SoundsHandler::Instance) SoundsHandler::Instance->ChangeSoundState();
        // The label is refreshed from the stored status after a short wait, not worked out from
        // the click.
        StartRoutine(SoundTextAfter(0.1f));
      } else if (btnName == "Home") {
        eng::GameTime::SetClockScale(1.f);
        LoadMenu();
      }
      break;
    default:
      break;
  }
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayButtonSound();
}

eng::Routine UIHandler::SoundTextAfter(float seconds) {
  co_await eng::WaitSeconds(seconds);
  UpdateSoundText();
}

void UIHandler::UpdateSoundText() { SetText(Sound_text, SV::iSoundStatus() != 0 ? "Sound Off" : "Sound On"); }

// --- Rewarded offers

void UIHandler::Watchandcontinue() {
  Log::Info("watch and Continue");
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Warning("Watchandcontinue: no AdManager; no video");
    return;
  }
  // The callback captures nothing, so it does not depend on this handler still existing. An
  // unwatched video changes nothing.
  ads->ShowRewardVideoWithCallback([](bool watched) {
    if (watched) eng::SceneLoader::LoadScene(kLoadingScene);
  });
}

void UIHandler::Gun5claim() {
  if (AdManager* ads = AdManager::instance) {
    ads->ShowRewardVideoWithCallback([](bool watched) {
      if (watched) eng::SceneLoader::LoadScene(kMenuScene);
    });
  } else {
    Log::Warning("Gun5claim: no AdManager; no video");
  }
  // The gift is given whatever the video does.
  SV::UnlockGun(5);
  SetShown(obj_giftbox, false);
  eng::Preferences::SetString(SV::gun5unlocked, "true");
}

void UIHandler::freebullets() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Warning("freebullets: no AdManager; no video");
    return;
  }
  // The video may end after this handler is gone, so the callback holds a Ref and gives up if it
  // is empty. An unwatched video leaves the offer on screen.
  eng::Ref<UIHandler> self(this);
  ads->ShowRewardVideoWithCallback([self](bool watched) {
    UIHandler* ui = self.get();
    if (!watched || !ui) return;
    SetShown(ui->obj_freebullets, false);
    ui->freebullet = true;
  });
}

void UIHandler::closefreebullet() { SetShown(obj_freebullets, false); }

// --- HUD

void UIHandler::SetAimPointerVisibility(bool isVisible) {
  if (img_AimPointer) img_AimPointer->sceneObject().SetActive(isVisible);
}

void UIHandler::SetInGameUIVisibility(bool isVisible) { SetShown(obj_InGameUI, isVisible); }

void UIHandler::OnHeadShot() {
  // Counted before the banner check, because both result pages pay by this number even in a scene
  // without a banner.
  headshotCount += 1;
  eng::SceneObject* banner = obj_headshotText;
  if (!banner) return;
  // A new head shot restarts the banner rather than fighting the previous one's tweens.
  eng::Tween::Stop(banner);
  banner->SetActive(true);
  // A stopped tween leaves the banner wherever it had risen to. Without this reset a quick second
  // head shot would start higher, as the target below is measured from the current position.
  eng::ui::RectOf(*banner).SetAnchoredPosition({0.f, -150.f});
  banner->transform().SetLocalScale(eng::Vec3(0.f));
  auto* group = banner->GetComponent<eng::ui::CanvasGroup>();
  if (!group) group = banner->AddComponent<eng::ui::CanvasGroup>();
  group->alpha = 1.f;
  // The three tweens overlap: it grows during the first second, rises 500 from 1 s to 4 s, and
  // fades from 1.5 s to 4.5 s.
  eng::Tween::ScaleTo(banner, eng::vec3::one, eng::TweenArgs().Time(1.f).Ease(eng::EaseType::EaseOutElastic));
  eng::Ref<eng::ui::CanvasGroup> groupRef(group);
  eng::Tween::ValueTo(banner, 1.f, 0.f, eng::TweenArgs().Time(3.f).Delay(1.5f).Ease(eng::EaseType::Linear),
                      [groupRef](float a) {
                        if (auto* g = groupRef.get()) g->alpha = a;
                      });
  eng::Vec3 to = banner->transform().localPosition();
  to.y += 500.f;
  eng::Tween::MoveTo(banner, to,
                     eng::TweenArgs().Time(3.f).Delay(1.f).Ease(eng::EaseType::Linear).Local().Axes(eng::AxisY));
}

void UIHandler::PlayerGetHit(int health) {
  // Health is taken on a scale of 100, so 75 fills the bar to 0.75.
  if (_PlayerHeathProgressBar) _PlayerHeathProgressBar->SetFillAmount(static_cast<float>(health) / 100.f);
  // BleedBehavior fades it and drives the renderer's overlay.
  BleedBehavior::BloodAmount = kBloodOnHit;
}

// --- Pre-fail and fail pages

void UIHandler::ShowLevelFail() {
  // The first ending wins. Repeated calls are expected, since each hit on an officer schedules
  // another one.
  if (missionEnded_) {
    Log::Warning("ShowLevelFail: the mission has already ended; ignored");
    return;
  }
  missionEnded_ = true;
  SV::mGameState = eGameState::None;
  SetInGameUIVisibility(false);
  // HelpThenTask returns early once the mission has ended and would leave the picture up, so it is
  // hidden here.
  SetShown(Helpimage, false);
  if (!obj_Prelclfailpage) {
    Log::Warning("UIHandler: no pre-fail page; opening the fail page");
    Levelfailpage();
    return;
  }
  obj_Prelclfailpage->SetActive(true);
  // Starts the countdown in OnFrame, which opens the fail page when the ring is empty.
  prelvlavtive = true;
  if (Colorciecle) SetText(ringSecondsText, std::to_string(RingSecondsLeft(Colorciecle->fillAmount())));
}

void UIHandler::Levelfailpage() {
  // Does not test missionEnded_, because ShowLevelFail has already set it on the normal way here.
  // completeAsked_ covers the time when the rating pop-up is open and no result page exists yet.
  if (resultPageOpened_ || completeAsked_) {
    Log::Warning("Levelfailpage: a result page has already been asked for; ignored");
    return;
  }
  missionEnded_ = resultPageOpened_ = true;
  SV::mGameState = eGameState::None;
  prelvlavtive = false;
  SetShown(Helpimage, false);
  SetShown(obj_Prelclfailpage, false);
  const int32_t L = SV::iCurrentLevel();
  levelScore = FailLevelReward(L);
  headshotScore = headshotCount * kFailHeadshotReward;
  TotalScore = levelScore + headshotScore;
  // The coins are banked before the page appears. The counting numbers are display only, so
  // leaving early costs the player nothing.
  SV::iTotalCoins(SV::iTotalCoins() + TotalScore);
  StartRoutine(LevelFailSequence());
}

void UIHandler::FadeInPage(eng::SceneObject* page, eng::ui::CanvasGroup* bg) {
  // A page without a canvas group simply appears without a fade.
  if (!bg) return;
  eng::Ref<eng::ui::CanvasGroup> ref(bg);
  eng::Tween::ValueTo(page, 0.f, 1.f, eng::TweenArgs().Time(kFadeSeconds).Ease(eng::EaseType::Linear), [ref](float a) {
    if (auto* g = ref.get()) g->alpha = a;
  });
}

eng::Routine UIHandler::LevelFailSequence() {
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayLevelFail();
  SetShown(obj_LF, true);
  SetText(_LF_Reason, SV::str_DeathReason);
  // Made transparent before the first wait, so the page does not flash up at full strength ahead
  // of its fade.
  if (_LFBg) _LFBg->alpha = 0.f;
  for (auto* t : {_LF_LReward, _LF_HReward, _LF_TReward}) SetText(t, "0");
  co_await eng::WaitSeconds(0.f);
  FadeInPage(obj_LF, _LFBg);
  co_await eng::WaitSeconds(kAfterFadeStartSeconds);
  // The counts start together but for their delays, so the level reward begins first; the wait
  // after them holds the buttons back.
  CountUp(obj_LF, _LF_LReward, levelScore, 0.f);
  CountUp(obj_LF, _LF_HReward, headshotScore, kHeadshotCountDelay);
  CountUp(obj_LF, _LF_TReward, TotalScore, kTotalCountDelay);
  co_await eng::WaitSeconds(kAfterCountStartSeconds);
  // Only now do the fail page's Retry, Home and freecoins buttons act.
  SV::mGameState = eGameState::LevelFail;
}

// --- Complete page

void UIHandler::ShowLevelComplete() {
  if (missionEnded_) {
    Log::Warning("ShowLevelComplete: the mission has already ended; ignored");
    return;
  }
  // Both flags go up before the rating pop-up opens, so a failure arriving meanwhile, such as the
  // delayed call from a shot officer, cannot replace the win.
  missionEnded_ = completeAsked_ = true;
  SetShown(Helpimage, false);
  AdManager* ads = AdManager::instance;
  if (!ads) {
    OnLevelCompleteConfirmed();
    return;
  }
  // The pop-up may be answered after the scene has changed, so the callback checks that the
  // handler still exists.
  eng::Ref<UIHandler> self(this);
  ads->ShowRatePopWithCallback(SV::iCurrentLevel(), [self] {
    if (UIHandler* ui = self.get()) ui->OnLevelCompleteConfirmed();
  });
}

void UIHandler::OnLevelCompleteConfirmed() {
  // Guards against the pop-up confirming twice, which would pay the reward again.
  if (resultPageOpened_) return;
  resultPageOpened_ = true;
  SV::mGameState = eGameState::None;
  const int32_t L = SV::iCurrentLevel();
  levelreward = CompleteLevelReward(L);
  levelScore = levelreward;
  headshotScore = headshotCount * kCompleteHeadshotReward;
  // Level 5 gives 9000, plus the complete page's own rate for each head shot.
  TotalScore = levelScore + headshotScore;
  SV::iTotalCoins(SV::iTotalCoins() + TotalScore);
  if (AdManager* ads = AdManager::instance) {
    // Sends the whole coin balance with this mission's reward already added, not the mission's
    // score.
    ads->SubmitScore(SV::iTotalCoins());
    // No page reports the complete page's own page type, which is where the level's achievement
    // would be unlocked; without this line no achievement could ever be earned by play.
    ads->UnlockAchievements(L);
  }
  StartRoutine(LevelCompleteSequence(L));
}

eng::Routine UIHandler::LevelCompleteSequence(int32_t L) {
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayLevelComplete();
  SetShown(obj_LC, true);
  SetText(_Mission, "Mission " + std::to_string(L) + " Completed..!!");
  SetText(_LC_App, "Excellent..!!");
  if (_LCBg) _LCBg->alpha = 0.f;
  for (auto* t : {_LC_LReward, _LC_HReward, _LC_TReward}) SetText(t, "0");
  // Only finishing the highest unlocked level opens another. With 7 unlocked, replaying 3 leaves
  // it at 7, while finishing 7 makes it 8 unless iTotalLevels is already reached.
  if (L == SV::iUnlockLevels() && SV::iUnlockLevels() < SV::iTotalLevels) SV::iUnlockLevels(SV::iUnlockLevels() + 1);
  co_await eng::WaitSeconds(0.f);
  FadeInPage(obj_LC, _LCBg);
  co_await eng::WaitSeconds(kAfterFadeStartSeconds);
  CountUp(obj_LC, _LC_LReward, levelScore, 0.f);
  CountUp(obj_LC, _LC_HReward, headshotScore, kHeadshotCountDelay);
  CountUp(obj_LC, _LC_TReward, TotalScore, kTotalCountDelay);
  co_await eng::WaitSeconds(kAfterCountStartSeconds);
  // Set last, so Home, Next and freecoins start to act once the counts have had their time.
  SV::mGameState = eGameState::LevelWin;
}

// --- Dump

void RegisterUIHandlerDump() {
  eng::StateDump::Register("UIHandler", [] {
    nlohmann::json j;
    UIHandler* ui = UIHandler::Instance;
    j["Instance"] = ui != nullptr;
    // With no handler in the scene the section holds only "Instance": false, so scripts should
    // test that key first.
    if (!ui) return j;
    j["headshotCount"] = ui->headshotCount;
    j["levelreward"] = ui->levelreward;
    j["levelScore"] = ui->levelScore;
    j["headshotScore"] = ui->headshotScore;
    j["TotalScore"] = ui->TotalScore;
    j["prelvlavtive"] = ui->prelvlavtive;
    j["freebullet"] = ui->freebullet;
    j["missionEnded"] = ui->missionEnded();
    // The ring and health keys exist only when the scene has those images.
    if (ui->Colorciecle) j["ring"] = ui->Colorciecle->fillAmount();
    if (ui->_PlayerHeathProgressBar) j["health"] = ui->_PlayerHeathProgressBar->fillAmount();
    nlohmann::json pages = nlohmann::json::object();
    const std::pair<const char*, eng::SceneObject*> all[] = {
        {"help", ui->Helpimage},       {"task", ui->obj_Taskpopup},    {"hud", ui->obj_InGameUI},
        {"pause", ui->obj_Pause},      {"prefail", ui->obj_Prelclfailpage}, {"LC", ui->obj_LC},
        {"LF", ui->obj_LF},            {"giftbox", ui->obj_giftbox},   {"freebullets", ui->obj_freebullets}};
    // Pages the scene lacks are left out, so a missing key means no such object, and false means
    // it is hidden.
    for (const auto& [name, go] : all)
      if (go) pages[name] = go->activeInTree();
    j["pages"] = pages;
    return j;
  });
}
