#pragma once
// The mission scene's user interface: the help picture of level 1, the task pop-up that opens
// every mission with the game clock stopped, the HUD (task, mission number, aim pointer, health
// bar, head-shot banner), the pause page, the pre-fail page with its countdown ring, and the
// mission-complete and mission-fail pages, which pay their rewards into the coin balance and count
// them up before their buttons act. It reports its pages to AdManager and offers rewarded videos.
//
// Instance is set when created, taken when enabled if empty, and cleared when disabled.
// Scene fields are set by the scene (BuildMissionPages wires them all); every one may be missing,
// which is logged and skipped. The operations bound to controls are also defined by name, so
// DeliverMessage("OnHeadShot") and DeliverMessage("PlayerGetHit", "40") reach them.
//
// A mission ends once: the first of ShowLevelFail and ShowLevelComplete wins and later calls are
// logged and ignored; the fail page opens at most once and never after the complete page was
// asked for, so no reward is paid twice.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Component.h"
#include "core/Routine.h"

namespace eng {
class SceneObject;
}
namespace eng::ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace eng::ui

class UIHandler : public eng::Component {
 public:
  static inline UIHandler* Instance = nullptr;
  // The difficulty word last chosen on the level page ("Easy", "Medium" or "Difficult"), set by
  // the menu; empty reads "Easy".
  static inline std::function<std::string()> levelDifficulty;

  // --- Scene objects
  eng::SceneObject* Helpimage = nullptr;
  eng::SceneObject* Hinttext = nullptr;
  eng::SceneObject* obj_Taskpopup = nullptr;
  eng::ui::Text* Tasktext = nullptr;
  eng::ui::Text* Tasknum = nullptr;
  eng::ui::Text* lvldifficult = nullptr;
  eng::ui::Text* lvlreward = nullptr;
  eng::ui::Text* _TargetText = nullptr;
  eng::ui::Text* _Targetmission = nullptr;
  eng::ui::Image* img_AimPointer = nullptr;
  eng::SceneObject* obj_InGameUI = nullptr;  // the whole HUD
  eng::ui::Image* _PlayerHeathProgressBar = nullptr;
  eng::SceneObject* obj_headshotText = nullptr;  // carries a CanvasGroup
  eng::SceneObject* obj_Pause = nullptr;
  eng::ui::Text* Sound_text = nullptr;
  eng::SceneObject* obj_Prelclfailpage = nullptr;
  eng::ui::Image* Colorciecle = nullptr;  // the pre-fail countdown ring
  eng::ui::Text* ringSecondsText = nullptr;  // the whole seconds the ring has left
  eng::SceneObject* obj_LC = nullptr;
  eng::ui::CanvasGroup* _LCBg = nullptr;
  eng::ui::Text* _Mission = nullptr;
  eng::ui::Text* _LC_App = nullptr;
  eng::ui::Text* _LC_LReward = nullptr;
  eng::ui::Text* _LC_HReward = nullptr;
  eng::ui::Text* _LC_TReward = nullptr;
  eng::SceneObject* obj_LF = nullptr;
  eng::ui::CanvasGroup* _LFBg = nullptr;
  eng::ui::Text* _LF_Reason = nullptr;
  eng::ui::Text* _LF_LReward = nullptr;
  eng::ui::Text* _LF_HReward = nullptr;
  eng::ui::Text* _LF_TReward = nullptr;
  eng::SceneObject* obj_giftbox = nullptr;
  eng::SceneObject* obj_freebullets = nullptr;

  // --- State
  int32_t levelreward = 0;
  int32_t headshotCount = 0;
  bool prelvlavtive = false;
  bool freebullet = false;  // the free-bullets video was watched
  int32_t levelScore = 0, headshotScore = 0, TotalScore = 0;

  // --- Rewards and timings
  static constexpr int32_t kCompleteHeadshotReward = 500;
  static constexpr int32_t kFailHeadshotReward = 100;
  static constexpr int32_t kFailLevelRewardPerLevel = 180;
  static constexpr int32_t kFailLevelRewardCap = 450;
  static constexpr int32_t kFreeCoinsVideo = 1000;
  static constexpr float kHelpSeconds = 8.f;
  // The ring loses 0.004 of its fill a frame at 60 frames a second: it runs out in 4 1/6 s
  // whatever the frame rate.
  static constexpr float kRingStepPerFrame = 0.004f;
  static constexpr float kRingLossPerSecond = kRingStepPerFrame * 60.f;
  // The whole seconds left on a ring filled to `fill` (rounded up, as a countdown shows them).
  static int32_t RingSecondsLeft(float fill);
  static constexpr float kBloodOnHit = 0.6f;
  // The count-up sequence of both result pages.
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kAfterFadeStartSeconds = 0.35f;
  static constexpr float kCountSeconds = 0.5f;
  static constexpr float kHeadshotCountDelay = 0.25f;
  static constexpr float kTotalCountDelay = 0.5f;
  static constexpr float kAfterCountStartSeconds = 1.1f;

  // The complete page's level reward by band: L x 1170 (1-3), 1800 (4-6), 2700 (7-10),
  // 4500 (11-15), 5400 (16-20). Below 1: 0.
  static int32_t CompleteLevelReward(int32_t level);
  // The fail page's: the smaller of L x 180 and 450. Below 1: 0.
  static int32_t FailLevelReward(int32_t level);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  // Mission start.
  void OnFirstFrame() override;
  // The pre-fail ring, counted in seconds of game time.
  void OnFrame() override;
  // Losing focus during play opens the pause page.
  void OnFocusChanged(bool focused) override;

  // --- Bound to controls
  void OnButtonClick(const std::string& btnName);
  void OpenTaskpopup();
  void CloseTaskpopup();
  void ShowPausepage();
  void Closepause();
  void Watchandcontinue();
  void Gun5claim();
  void freebullets();
  void closefreebullet();
  void Stopgame();
  void SetAimPointerVisibility(bool isVisible);
  void Levelfailpage();

  // --- Called by the mission
  void SetInGameUIVisibility(bool isVisible);
  // Virtual so that tests of the callers can record them.
  virtual void ShowLevelComplete();
  virtual void ShowLevelFail();
  void OnHeadShot();
  void PlayerGetHit(int health);

  // True once the mission has ended (fail or complete asked for).
  bool missionEnded() const { return missionEnded_; }

 private:
  eng::Routine HelpThenTask();
  eng::Routine LevelCompleteSequence(int32_t level);
  eng::Routine LevelFailSequence();
  eng::Routine SoundTextAfter(float seconds);
  // Fades a result page's background in from alpha 0.
  void FadeInPage(eng::SceneObject* page, eng::ui::CanvasGroup* bg);
  void OnLevelCompleteConfirmed();
  void UpdateSoundText();
  void LoadMenu();
  bool AnyPageOpen() const;

  bool missionEnded_ = false;      // pre-fail, fail or complete asked for
  bool completeAsked_ = false;     // waiting for the rate check, or shown
  bool resultPageOpened_ = false;  // a result page has paid its reward
};

// Adds the "UIHandler" section to the automation driver's dump.
void RegisterUIHandlerDump();
