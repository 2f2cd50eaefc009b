/*
 * Shows a rotating reward pop-up and pays coins for a claim or a watched video. Creation loads the
 * variant index, hides the variants, hooks the opening into AdManager and then hides the pop-up
 * itself. Opening slides in one variant, hides the buttons and stores the index of the next. The
 * per-frame timer brings the buttons back, and either payment hides the pop-up again.
 */
#include "menu/Dailyrewardscript.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"

using eng::Log;
using eng::Preferences;

Dailyrewardscript* Dailyrewardscript::Obj = GameStatic(&Obj, "Dailyrewardscript::Obj", nullptr);

namespace {

void AddCoins(int32_t amount) {
  // Added in 64 bits and then capped, so a total near the 32-bit limit stays at the most instead
  // of turning negative.
  const int64_t sum = int64_t(StaticVariables::iTotalCoins()) + amount;
  if (sum > std::numeric_limits<int32_t>::max())
    Log::Warning("DailyReward: coins would pass " + std::to_string(std::numeric_limits<int32_t>::max()) +
                 "; kept at the most");
  StaticVariables::iTotalCoins(int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
}

}  // namespace

void Dailyrewardscript::OnCreated() {
  Obj = this;
  Popuptype = Preferences::GetInt(kPopupTypeKey, 0);
  // The number of variants may have changed since the index was stored: a stored 4 with three
  // variants restarts from 0. With no variants at all, 0 fails this test too but logs nothing.
  if (Popuptype < 0 || Popuptype >= VariantCount()) {
    if (Popuptype != 0)
      Log::Warning("DailyReward: the stored variant " + std::to_string(Popuptype) + " under \"" + kPopupTypeKey +
                   "\" is not one of the " + std::to_string(VariantCount()) + "; starting from 0");
    Popuptype = 0;
  }
  for (eng::SceneObject* v : Rewardpopuptypes) {
    // Null variants get an entry as well, so both lists share the same index. The zero is a
    // placeholder until Open records the real position.
    restPositions_.push_back(eng::Vec3(0.f));
    if (v) v->SetActive(false);
  }
  // AdManager must already exist here, or the hook is not set. The lambda looks up Obj when called
  // instead of holding this object.
  if (AdManager::instance)
    AdManager::instance->links.enableDailyrewardpopup = [] {
      if (Obj) Obj->EnableDailyrewardpopup();
    };
  Hide();
}

void Dailyrewardscript::OnEnabled() { Popupopened = true; }
void Dailyrewardscript::OnDisabled() { Popupopened = false; }

void Dailyrewardscript::OnDestroyed() {
  // An older instance must not clear the pointer or the hook that a newer one has taken over.
  if (Obj != this) return;
  Obj = nullptr;
  if (AdManager::instance) AdManager::instance->links.enableDailyrewardpopup = nullptr;
}

void Dailyrewardscript::Hide() { sceneObject().SetActive(false); }

void Dailyrewardscript::EnableDailyrewardpopup() {
  Sessioncount = Preferences::GetInt(AdManager::kSessionCountKey, 0);
  Open();
}

void Dailyrewardscript::Open() {
  sceneObject().SetActive(true);
  Log::Info("DailyReward popuptype=" + std::to_string(Popuptype));
  if (Popuptype < 0 || Popuptype >= VariantCount()) Popuptype = 0;
  // False only when there are no variants; the pop-up then opens without one.
  if (Popuptype < VariantCount()) {
    if (eng::SceneObject* v = Rewardpopuptypes[size_t(Popuptype)]) {
      eng::Vec3& rest = restPositions_[size_t(Popuptype)];
      v->SetActive(true);
      // A variant still sliding is away from its resting place, so its present position must not
      // be recorded. It is put back to the recorded one instead; a still variant has its position
      // taken afresh.
      if (eng::Tween::Count(v) > 0) {
        eng::Tween::Stop(v);
        v->transform().SetLocalPosition(rest);
      } else {
        rest = v->transform().localPosition();
      }
      // Starts 1000 units above the resting place and ends where the variant stands now, which is
      // why the position is restored first.
      eng::Tween::MoveFrom(v, rest + eng::Vec3(0.f, 1000.f, 0.f),
                           eng::TweenArgs().Time(0.4f).Ease(eng::EaseType::Spring).Local());
    }
  }
  for (eng::SceneObject* b : Allclaimsbuttons)
    if (b) b->SetActive(false);
  // With three variants the index runs 0, 1, 2, 0. It is stored at once, so the next run continues
  // with the following variant even if nothing is claimed.
  Popuptype += 1;
  if (Popuptype >= VariantCount()) Popuptype = 0;
  Preferences::SetInt(kPopupTypeKey, Popuptype);
  if (AdManager::instance) AdManager::instance->Sessionpopupopened = true;
}

void Dailyrewardscript::OnAfterFrame() {
  // Returning before the addition keeps the time gathered so far, so the wait resumes where it
  // paused.
  if ((AdManager::instance && AdManager::instance->IsMenuadloaded) || !sceneObject().activeInTree()) return;
  timervalue += eng::GameTime::frameTime();
  if (timervalue < kButtonsAfter) return;
  for (eng::SceneObject* b : Allclaimsbuttons) {
    // The timer restarts after each pass, so this loop runs again every 3 s while the pop-up is
    // open. Skipping visible buttons keeps their entrance from replaying.
    if (!b || b->selfActive()) continue;
    b->SetActive(true);
    const eng::Vec3 size = b->transform().localScale();
    // Width and height grow from nothing; depth keeps its own value throughout.
    eng::Tween::ScaleFrom(b, eng::Vec3(0.f, 0.f, size.z), eng::TweenArgs().Time(0.4f).Ease(eng::EaseType::Spring));
  }
  timervalue = 0.f;
}

void Dailyrewardscript::ClaimRewardbuttonfunction() {
  AddCoins(kClaimCoins);
  Hide();
}

void Dailyrewardscript::Watchvideorewardbuttonfunction() {
  if (!AdManager::instance) return;
  // The callback can come after this component is gone, so it holds a reference it can test rather
  // than a bare pointer.
  eng::Ref<Dailyrewardscript> self(this);
  AdManager::instance->ShowRewardVideoWithCallback([self](bool rewarded) {
    if (!rewarded) return;
    // The video was watched: it pays even if the pop-up went with its scene meanwhile.
    AddCoins(kVideoCoins);
    if (self) self->Hide();
  });
}

void RegisterDailyRewardDump() {
  eng::StateDump::Register("Dailyrewardscript", [] {
    nlohmann::json j;
    Dailyrewardscript* d = Dailyrewardscript::Obj;
    j["instance"] = d != nullptr;
    if (!d) return j;
    j["open"] = d->sceneObject().activeInTree();
    j["Popuptype"] = d->Popuptype;
    j["stored"] = Preferences::GetInt(Dailyrewardscript::kPopupTypeKey, 0);
    nlohmann::json shown = nlohmann::json::array();
    for (size_t i = 0; i < d->Rewardpopuptypes.size(); ++i)
      if (d->Rewardpopuptypes[i] && d->Rewardpopuptypes[i]->selfActive()) shown.push_back(i);
    j["variantsShown"] = shown;
    // True only if the list has entries and none of them is null or switched off.
    bool buttons = !d->Allclaimsbuttons.empty();
    for (eng::SceneObject* b : d->Allclaimsbuttons) buttons = buttons && b && b->selfActive();
    j["buttonsShown"] = buttons;
    j["timervalue"] = d->timervalue;
    return j;
  });
}
