/*
 * Offers a locked rifle in return for a rewarded video. OnCreated records each layout's resting
 * place and hides the page; Open picks the first locked candidate, slides one layout in and moves
 * the stored layout index on. OnAfterFrame reveals the claim buttons after a wait, and a watched
 * video unlocks the rifle and closes the page. Candidates and _val count from 0 while
 * StaticVariables counts rifles from 1, hence each + 1.
 */
#include "menu/Watchvideoupgradescript.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"
#include "ui/Image.h"

Watchvideoupgradescript* Watchvideoupgradescript::Obj =
    GameStatic(&Obj, "Watchvideoupgradescript::Obj", nullptr);

namespace {
constexpr float kSlideOffset = 1000.f;
constexpr float kSlideSeconds = 0.4f;
constexpr float kButtonPopSeconds = 0.4f;
}  // namespace

std::string_view WatchvideopopuptypeName(Watchvideopopuptype t) {
  switch (t) {
    case Watchvideopopuptype::None: return "None";
    case Watchvideopopuptype::Sessionbased: return "Sessionbased";
    case Watchvideopopuptype::Levelcompeltebased: return "Levelcompeltebased";
  }
  return "";
}

void Watchvideoupgradescript::OnCreated() {
  Obj = this;
  const int32_t variants = static_cast<int32_t>(Rewardpopuptypes.size());
  Popuptype = eng::Preferences::GetInt(kVariantKey, 0);
  if (Popuptype < 0) {
    eng::Log::Warning("Watchvideoupgradescript: stored variant " + std::to_string(Popuptype) +
                      " is negative; starting again from variant 0");
    Popuptype = 0;
  }
  // The stored index may come from a longer list; going back to 0 keeps it usable with the present
  // one.
  if (Popuptype >= variants) Popuptype = 0;
  variantRest_.clear();
  for (eng::SceneObject* v : Rewardpopuptypes) {
    // Recorded before any slide can move a layout. A null entry gets a zero position, so that the
    // indexes still match Rewardpopuptypes.
    variantRest_.push_back(v ? v->transform().localPosition() : eng::Vec3(0.f));
    if (v) v->SetActive(false);
  }
  if (Currentpopuptype == Watchvideopopuptype::Levelcompeltebased && AdManager::instance) {
    // The link looks up Obj when it is called instead of capturing this object, so it returns
    // false once Obj has been cleared.
    AdManager::instance->links.openUpgradeUnlockPopup = [](int) {
      return Obj && Obj->Open(Watchvideopopuptype::Levelcompeltebased);
    };
    linked_ = true;
  }
  sceneObject().SetActive(false);
}

void Watchvideoupgradescript::OnEnabled() { Popupopened = true; }
void Watchvideoupgradescript::OnDisabled() { Popupopened = false; }

void Watchvideoupgradescript::OnDestroyed() {
  // linked_ keeps a pop-up that never set the link from clearing one set by another.
  if (linked_ && AdManager::instance) AdManager::instance->links.openUpgradeUnlockPopup = nullptr;
  linked_ = false;
  // A later instance may have taken over Obj, and that one must stay registered.
  if (Obj == this) Obj = nullptr;
}

// Returns false without showing the page when no candidate is locked. With candidates 2 and 5 and
// rifle 3 already owned, index 2 is passed over, _val becomes 5 and rifle 6 is offered.
bool Watchvideoupgradescript::Open(Watchvideopopuptype temp) {
  _val = -1;
  const std::vector<int32_t>* candidates = nullptr;
  if (temp == Watchvideopopuptype::Levelcompeltebased) candidates = &_iLCItems;
  if (temp == Watchvideopopuptype::Sessionbased) candidates = &_iSessionBasedItems;
  if (candidates) {
    const std::string unlocked = StaticVariables::strUnlockedGun();
    for (int32_t i : *candidates) {
      if (i < 0 || i >= StaticVariables::iTotalGuns) {
        eng::Log::Error("Watchvideoupgradescript: candidate " + std::to_string(i) + " is no rifle; skipped");
        continue;
      }
      if (unlocked[size_t(i)] == '1') continue;
      // The picture goes to the layout this opening will show, as Popuptype moves on only at the
      // end.
      if (Popuptype >= 0 && size_t(Popuptype) < Allgunimagesinpopup.size() && Allgunimagesinpopup[size_t(Popuptype)] &&
          size_t(i) < Allweaponsimgs.size())
        Allgunimagesinpopup[size_t(Popuptype)]->sprite = Allweaponsimgs[size_t(i)];
      _val = i;
      // The offered rifle is the one the next mission plays, whether or not the video is watched.
      if (temp == Watchvideopopuptype::Levelcompeltebased) StaticVariables::iSelectedGun(i + 1);
      break;
    }
  }
  if (_val < 0) return false;

  sceneObject().SetActive(true);
  for (eng::SceneObject* v : Rewardpopuptypes)
    if (v) v->SetActive(false);
  if (Popuptype >= 0 && size_t(Popuptype) < Rewardpopuptypes.size()) {
    if (eng::SceneObject* v = Rewardpopuptypes[size_t(Popuptype)]) {
      v->SetActive(true);
      // From its resting place, so that an opening during a slide-in still ends in place.
      eng::Tween::Stop(v);
      const eng::Vec3 rest = variantRest_[size_t(Popuptype)];
      v->transform().SetLocalPosition(rest);
      eng::Tween::MoveFrom(v, rest + eng::Vec3(0.f, kSlideOffset, 0.f),
                           eng::TweenArgs().Time(kSlideSeconds).Ease(eng::EaseType::Spring).Local());
    }
  }
  for (eng::SceneObject* b : Allclaimsbuttons) {
    if (!b) continue;
    b->SetActive(false);
    b->transform().SetLocalScale(eng::Vec3(1.f));
  }
  const int32_t variants = static_cast<int32_t>(Rewardpopuptypes.size());
  // Moves on after this opening has used the index: three layouts go 0, 1, 2, 0. An empty list
  // keeps it at 0. Storing it carries the rotation over to the next run.
  Popuptype = Popuptype + 1 >= variants ? 0 : Popuptype + 1;
  eng::Preferences::SetInt(kVariantKey, Popuptype);
  if (AdManager::instance) AdManager::instance->Sessionpopupopened = true;
  return true;
}

void Watchvideoupgradescript::EnableWatchvideoupgradepopup() { Open(Currentpopuptype); }

void Watchvideoupgradescript::OnAfterFrame() {
  // The wait makes no progress while this flag is set or the page is inactive; the time already
  // gathered is kept.
  if (AdManager::instance && AdManager::instance->IsMenuadloaded) return;
  if (!sceneObject().activeInTree()) return;
  // Not reset by an opening: a later opening may show its buttons sooner.
  timervalue += eng::GameTime::frameTime();
  if (timervalue >= kRevealSeconds) {
    RevealButtons();
    timervalue = 0.f;
  }
}

void Watchvideoupgradescript::RevealButtons() {
  for (eng::SceneObject* b : Allclaimsbuttons) {
    // The timer starts again after each reveal while the page stays open, so buttons already
    // showing are passed over and do not repeat their pop.
    if (!b || b->selfActive()) continue;
    b->SetActive(true);
    eng::Tween::Stop(b);
    b->transform().SetLocalScale(eng::Vec3(1.f));
    eng::Tween::ScaleFrom(b, eng::Vec3(0.f, 0.f, 1.f),
                          eng::TweenArgs().Time(kButtonPopSeconds).Ease(eng::EaseType::Spring));
  }
}

void Watchvideoupgradescript::WatchvideoUpgradebuttonfunction() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  // Copied at the request, because another Open may change _val before the video ends.
  const int32_t rifle = _val;
  eng::Ref<Watchvideoupgradescript> self(this);
  ads->ShowRewardVideoWithCallback([self, rifle](bool watched) {
    if (!watched) return;
    // The reward is due even if the pop-up has gone meanwhile.
    if (rifle >= 0) {
      StaticVariables::UnlockGun(rifle + 1);
    } else {
      eng::Log::Error("Watchvideoupgradescript: a video was watched with no rifle on offer");
    }
    if (Watchvideoupgradescript* s = self.get()) s->Closebuttonfunction();
  });
}

// Also ends the path of a watched video, so AdManager gets the same notice after a reward as after
// a plain close.
void Watchvideoupgradescript::Closebuttonfunction() {
  sceneObject().SetActive(false);
  if (AdManager::instance) AdManager::instance->UpgradeUnlockPopupCheckDone();
}

void RegisterWatchvideoupgradescriptDump() {
  eng::StateDump::Register("Watchvideoupgradescript", [] {
    nlohmann::json j;
    Watchvideoupgradescript* w = Watchvideoupgradescript::Obj;
    j["Obj"] = w != nullptr;
    if (!w) return j;
    j["type"] = std::string(WatchvideopopuptypeName(w->Currentpopuptype));
    j["open"] = w->sceneObject().activeInTree();
    j["Popuptype"] = w->Popuptype;
    j["_val"] = w->_val;
    j["timervalue"] = w->timervalue;
    nlohmann::json variants = nlohmann::json::array();
    // A null layout adds false, which keeps the positions in the array equal to the layout
    // indexes.
    for (eng::SceneObject* v : w->Rewardpopuptypes) variants.push_back(v && v->selfActive());
    j["variantsShown"] = variants;
    nlohmann::json buttons = nlohmann::json::object();
    for (eng::SceneObject* b : w->Allclaimsbuttons)
      if (b) buttons[b->name] = b->selfActive();
    j["buttonsShown"] = buttons;
    return j;
  });
}
