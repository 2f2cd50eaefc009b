#pragma once
// The daily reward pop-up: a coin gift the ad pacing engine offers at most once a session
// (AdManager::Opensessionbasedpopups calls EnableDailyrewardpopup through
// AdManager::links.enableDailyrewardpopup, which this component sets while it exists). Each
// opening shows the next of its visual variants (the index is stored as "Dailyrewardpopup") and
// reveals its buttons 3 s later; the timer pauses while the menu-ad page is open. Claim pays
// 1000 coins, a completed rewarded video 2000.
//
// Obj is set when created and cleared when destroyed. The pop-up hides itself when created, so
// its object must be active when the scene is built.
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

class Dailyrewardscript : public eng::Component {
 public:
  static Dailyrewardscript* Obj;
  static constexpr const char* kPopupTypeKey = "Dailyrewardpopup";
  static constexpr int32_t kClaimCoins = 1000;
  static constexpr int32_t kVideoCoins = 2000;
  static constexpr float kButtonsAfter = 3.f;

  int32_t Sessioncount = 0;  // loaded when enabled; not used
  int32_t Popuptype = 0;     // the next variant
  std::vector<eng::SceneObject*> Rewardpopuptypes;  // the visual variants
  std::vector<eng::SceneObject*> Allclaimsbuttons;  // the pop-up's buttons
  bool Popupopened = false;                          // true while active
  float timervalue = 0.f;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;

  void EnableDailyrewardpopup();
  void Open();
  void ClaimRewardbuttonfunction();
  void Watchvideorewardbuttonfunction();

 private:
  int32_t VariantCount() const { return int32_t(Rewardpopuptypes.size()); }
  void Hide();
  // Where each variant rests (taken when it is still), so an opening during its slide lands in place.
  std::vector<eng::Vec3> restPositions_;
};

// Adds the "Dailyrewardscript" section to the automation driver's dump: whether it exists, is
// open, the next variant, the shown variant and whether its buttons show.
void RegisterDailyRewardDump();
