/*
 * Runs the rifle page around iSelectedGun. Browsing changes that number, buying and sharing change
 * the stored unlocks, and all of them end in SetSelectedGun, which redraws the model, the controls
 * and the stats. Opening the page mends the store first, because later steps index by rifle
 * number. Pointer events turn the model holder and fade the controls; the holder and the page own
 * separate tweens, so one can be stopped without the other. Video callbacks can arrive after the
 * page has gone, so they store their count first and touch the page only if it still exists.
 */
#include "menu/UpgradesHandler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "menu/CommonUIHandler.h"
#include "prefs/Preferences.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

using SV = StaticVariables;
using eng::Log;

namespace {

constexpr float kDragTilt = -10.f;          // degrees about the view axis while held
constexpr float kDegreesPerPixel = -0.5f;   // turn of the holder per pixel dragged sideways
constexpr float kFadeOutSeconds = 0.25f;
constexpr float kFadeInSeconds = 0.35f;
constexpr float kTurnBackSeconds = 0.5f;
constexpr float kShareUnlockDelay = 1.f;
// The values at which a bar is full. Zoom is in hundredths, like the stat itself: 250 reads "2.5"
// and fills 250/475, about 0.53 of the bar.
constexpr int32_t kBulletCountFull = 23;
constexpr int32_t kZoomFull = 475;

void Show(eng::SceneObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

void SetText(eng::ui::Text* t, const std::string& s) {
  if (t) t->text = s;
}

void SetFill(eng::ui::Image* img, float v) {
  if (img) img->SetFillAmount(v);
}

// Best means the highest number owned: with rifles 1 and 4 unlocked the scan from the top returns
// 4. It indexes the string without a length check, so MendStoredState calls it only after
// repairing the string.
int32_t BestOwnedRifle() {
  const std::string s = SV::strUnlockedGun();
  for (int32_t n = SV::iTotalGuns; n >= 1; --n)
    if (s[size_t(n - 1)] == '1') return n;
  return 1;
}

}  // namespace

// --- Lifecycle

void UpgradesHandler::OnCreated() {
  // Sharetounlock reaches the method by this name through a delayed call.
  DefineOperation("shareunlockgun", [this] { shareunlockgun(); });
}

void UpgradesHandler::OnEnabled() {
  // Comes before the selected rifle is read below, so that the page starts from a number within
  // 1..iTotalGuns.
  MendStoredState();
  // A drag cut short by the page closing must not leave the controls faded or the rifle turned.
  ChangeCanvasGroupValues(1.f);
  if (eng::SceneObject* holder = _GunsParent.get()) {
    holder->SetActive(true);
    holder->transform().SetEulerAngles(eng::Vec3(0.f));
  }
  iSelectedGun = SV::iSelectedGun();
  SetSelectedGun();
}

void UpgradesHandler::OnDisabled() {
  // Two owners to stop: the page carries the controls' fade and the holder its turn back. A fade
  // or turn cut off here is put right by the next OnEnabled.
  eng::Tween::Stop(&sceneObject());
  if (eng::SceneObject* holder = _GunsParent.get()) {
    eng::Tween::Stop(holder);
    holder->SetActive(false);
  }
}

// Repairs the unlock string in a fixed order: length, stray characters, then rifle 1. The length
// goes first so that fixed[0] exists and the padding is already '0'. For example "1x1" is padded
// to iTotalGuns characters and its x becomes 0, leaving rifles 1 and 3 owned. A string that is too
// long loses only characters beyond the last rifle.
void UpgradesHandler::MendStoredState() {
  const std::string raw =
      eng::Preferences::GetString(SV::str_UnlockedGun, SV::kDefaultUnlockedGun);
  std::string fixed = raw;
  std::vector<std::string> why;
  if (fixed.size() != size_t(SV::iTotalGuns)) {
    why.push_back("it had " + std::to_string(raw.size()) + " characters, not " + std::to_string(SV::iTotalGuns));
    fixed.resize(size_t(SV::iTotalGuns), '0');
  }
  // Only '1' ever owned a rifle, so anything else reads as locked and is written as such.
  if (std::any_of(fixed.begin(), fixed.end(), [](char c) { return c != '0' && c != '1'; })) {
    why.push_back("characters other than 0 and 1 became 0");
    for (char& c : fixed)
      if (c != '1') c = '0';
  }
  if (fixed[0] != '1') {
    why.push_back("rifle 1, every player's, was locked");
    fixed[0] = '1';
  }
  if (!why.empty()) {
    std::string list;
    for (const std::string& w : why) list += (list.empty() ? "" : "; ") + w;
    Log::Warning("UpgradesHandler: mended the stored unlock string \"" + raw + "\" to \"" + fixed + "\" (" + list +
                 "); no owned rifle is lost");
    // Written only when something was mended, so a sound store is left alone on each opening.
    eng::Preferences::SetString(SV::str_UnlockedGun, fixed);
  }

  const int32_t selected = SV::iSelectedGun();
  if (selected < 1 || selected > SV::iTotalGuns) {
    // The unlock string has been mended by now, so the search has a character for each rifle and
    // finds at least rifle 1.
    const int32_t best = BestOwnedRifle();
    Log::Warning("UpgradesHandler: the stored selected rifle " + std::to_string(selected) + " is outside 1.." +
                 std::to_string(SV::iTotalGuns) + "; rifle " + std::to_string(best) +
                 ", the best one owned, is selected");
    SV::iSelectedGun(best);
  }

  const int32_t coins = SV::iTotalCoins();
  if (coins < 0) {
    Log::Warning("UpgradesHandler: the stored coin balance " + std::to_string(coins) + " is negative; set to 0");
    SV::iTotalCoins(0);
  }
}

// --- Buttons

void UpgradesHandler::OnButtonClick(const std::string& _btnName) {
  // Plays for any name, including one that matches neither button.
  if (SoundsHandler::Instance) SoundsHandler::Instance->OnPlayEffect(eEffectSoundSource::Button);
  if (_btnName == "Next") {
    OnNextClick();
  } else if (_btnName == "Prev") {
    OnPrevClick();
  }
}

void UpgradesHandler::OnNextClick() {
  // Browsing stops at both ends instead of wrapping round, which keeps iSelectedGun within
  // 1..iTotalGuns here and in OnPrevClick.
  if (iSelectedGun < SV::iTotalGuns) {
    ++iSelectedGun;
    SetSelectedGun();
  }
}

void UpgradesHandler::OnPrevClick() {
  if (iSelectedGun > 1) {
    --iSelectedGun;
    SetSelectedGun();
  }
}

void UpgradesHandler::OnBuyClick() {
  // Coins are never spent on a rifle the player already has.
  if (SV::IsGunUnlocked(iSelectedGun)) {
    Log::Warning("UpgradesHandler: rifle " + std::to_string(iSelectedGun) + " is already owned; nothing bought");
    return;
  }
  // Worked out afresh, so the comparison does not rest on a price left over from an earlier rifle.
  // A balance equal to the price is enough.
  Setgunprice();
  if (SV::iTotalCoins() >= Gunprice) OnBuySuccess();
}

// Expects OnBuyClick to have checked ownership and balance, since it repeats neither. The refresh
// comes last so that it sees the new unlock and puts Play and Select in place of Buy.
void UpgradesHandler::OnBuySuccess() {
  Setgunprice();
  SV::iTotalCoins(SV::iTotalCoins() - Gunprice);
  SetUnlockData();
  SetSelectedGun();
}

// Rifle 6 costs 6 * 2070 = 12420 and rifle 7 costs 7 * 3060 = 21420. Rifle 20 first gets 216000
// and then 250200, because both of the last two ranges include it. Rifle 1 and numbers above 30
// match no range and return `unchanged`.
int32_t UpgradesHandler::PriceOf(int32_t n, int32_t unchanged) {
  // Tested in this order, a later match overwriting an earlier one: rifle 20 takes the last row.
  int32_t price = unchanged;
  if (n >= 2 && n <= 6) price = n * 2070;
  if (n >= 7 && n <= 10) price = n * 3060;
  if (n >= 11 && n <= 15) price = n * 5400;
  if (n >= 16 && n <= 20) price = n * 10800;
  if (n >= 20 && n <= 30) price = n * 12510;
  return price;
}

// Passing the old Gunprice as the fallback means that a rifle without a price range leaves the
// field as it was.
void UpgradesHandler::Setgunprice() { Gunprice = PriceOf(iSelectedGun, Gunprice); }

void UpgradesHandler::SetUnlockData() { SV::UnlockGun(iSelectedGun); }

// --- The shown rifle

eng::SceneObject* UpgradesHandler::ModelOf(int32_t n) const {
  // Callers must test the result: it is null for a number outside the list as well as for an entry
  // that holds no object.
  if (n < 1 || size_t(n) > _Guns.size()) return nullptr;
  return _Guns[size_t(n - 1)].get();
}

// The page's one refresh, called after browsing, buying and unlocking. It swaps the models,
// rebuilds the controls from the stored unlocks, then fills in the stats. When the rifle has not
// changed, as after a purchase, its model is hidden and shown again, so it repeats its pop-in.
void UpgradesHandler::SetSelectedGun() {
  // Zero means that no rifle has been shown yet, so there is nothing to hide.
  if (iPrevGun != 0) {
    if (eng::SceneObject* prev = ModelOf(iPrevGun)) {
      // A pop-in still running on the outgoing model is ended, so it does not go on scaling a
      // hidden object.
      eng::Tween::Stop(prev);
      prev->SetActive(false);
    }
  }
  if (eng::SceneObject* model = ModelOf(iSelectedGun)) {
    model->SetActive(true);
    // Stopped before the scale is zeroed; a pop-in left running would overwrite the new starting
    // value.
    eng::Tween::Stop(model);
    model->transform().SetLocalScale(eng::Vec3(0.f));
    eng::Tween::ScaleTo(model, eng::Vec3(kModelScale),
                        eng::TweenArgs().Time(kPopInSeconds).Ease(eng::EaseType::EaseOutBack));
  } else {
    Log::Warning("UpgradesHandler: no model for rifle " + std::to_string(iSelectedGun));
  }
  iPrevGun = iSelectedGun;

  // Hiding all five first lets each branch below show just what it needs, with nothing left over
  // from the previous rifle.
  for (eng::SceneObject* go : {obj_Play, obj_Select, obj_Buy, obj_WatchVideo, obj_sharetounlock}) Show(go, false);
  if (SV::IsGunUnlocked(iSelectedGun)) {
    // Browsing onto an owned rifle selects it for the next mission.
    SV::iSelectedGun(iSelectedGun);
    Show(obj_Play, true);
    Show(obj_Select, true);
  } else if (iSelectedGun == 35) {
    Show(obj_sharetounlock, true);
  } else {
    Show(obj_Buy, true);
    Setgunprice();
    SetText(txt_Cost, std::to_string(Gunprice));
  }
  SetSelectedGunDetails();
  CheckNextPrevButton();
  // Has to follow the hiding above, because it may show obj_WatchVideo again for a locked rifle 3.
  ShowOffersAndInfo();
}

std::string UpgradesHandler::ShortDecimal(int32_t hundredths) {
  const bool negative = hundredths < 0;
  // Widened to 64 bits before negating, since the lowest int32_t has no positive counterpart. The
  // sign is kept apart because -50 / 100 is 0 and would lose it: -50 gives "-0.5" and -205 gives
  // "-2.05".
  const int64_t v = negative ? -int64_t(hundredths) : int64_t(hundredths);
  std::string s = (negative ? "-" : "") + std::to_string(v / 100);
  const int64_t frac = v % 100;
  if (frac == 0) return s;
  if (frac % 10 == 0) return s + "." + std::to_string(frac / 10);
  return s + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
}

void UpgradesHandler::SetSelectedGunDetails() {
  CommonUIHandler* common = CommonUIHandler::Instance;
  if (!common) return;
  // Stays at its defaults when the rifle has no entry, so the texts and bars are still rewritten
  // and do not keep the previous rifle's figures.
  GunDetails d;
  if (iSelectedGun >= 1 && size_t(iSelectedGun) <= common->_gunDetails.size()) {
    d = common->_gunDetails[size_t(iSelectedGun - 1)];
  } else {
    Log::Warning("UpgradesHandler: no description of rifle " + std::to_string(iSelectedGun) + "; its stats show as 0");
  }
  SetText(txt_Name, d.Name);
  SetText(txt_Accuracy, std::to_string(d._iAccuracy) + "%");
  // Percentages become fractions for the bars: 85 shows as "85%" and fills 0.85.
  SetFill(_Accuracy, float(d._iAccuracy) / 100.f);
  SetText(txt_FireRate, std::to_string(d._iFireRate) + "%");
  SetFill(_FireRate, float(d._iFireRate) / 100.f);
  SetText(txt_Reloadtime, std::to_string(d._iReloadtime) + "%");
  SetFill(_Reloadtime, float(d._iReloadtime) / 100.f);
  SetText(txt_BulletCount, std::to_string(d._iBulletCount));
  SetFill(_BulletCount, float(d._iBulletCount) / float(kBulletCountFull));
  SetText(txt_Zoom, ShortDecimal(d._iZoom));
  SetFill(_Zoom, float(d._iZoom) / float(kZoomFull));
}

void UpgradesHandler::CheckNextPrevButton() {
  // Both are shown first, so leaving an end brings back the button that was hidden there.
  Show(obj_Next, true);
  Show(Obj_Prev, true);
  if (iSelectedGun == 1) {
    Show(Obj_Prev, false);
  } else if (iSelectedGun == SV::iTotalGuns) {
    Show(obj_Next, false);
  }
}

void UpgradesHandler::ShowOffersAndInfo() {
  if (txt_Info) {
    std::string info = "RIFLE " + std::to_string(iSelectedGun) + " / " + std::to_string(SV::iTotalGuns);
    // Guards the array index; outside the range the line shows the rifle number without a damage
    // figure.
    if (iSelectedGun >= 1 && iSelectedGun <= SV::iTotalGuns)
      info += "   DAMAGE " + std::to_string(SV::_bullethitValues[size_t(iSelectedGun - 1)]);
    txt_Info->text = info;
  }
  // Rifle 3 is the one the videos unlock: while it is locked its page offers them.
  if (iSelectedGun == 3 && !SV::IsGunUnlocked(3) && obj_WatchVideo) {
    Show(obj_WatchVideo, true);
    // With five needed and two counted it shows 3; the clamp keeps a count beyond the target from
    // showing as negative.
    SetText(txt_VideoCount, std::to_string(std::max(video_3rdGun - VideoCount(3), 0)));
  }
}

// --- Videos

std::string UpgradesHandler::VideoCountKey(int32_t n) { return kVideoCountPrefix + std::to_string(n); }

int32_t UpgradesHandler::VideoCount(int32_t n) {
  const int32_t count = eng::Preferences::GetInt(VideoCountKey(n), 0);
  if (count < 0) {
    Log::Warning("UpgradesHandler: stored " + VideoCountKey(n) + " = " + std::to_string(count) + " is negative; read as 0");
    return 0;
  }
  return count;
}

// Counts for any rifle, though only rifle 3 can unlock here. With four stored and five needed, the
// next video stores 5 and unlocks it. The >= also unlocks when the stored count is already past
// the target. Being static, it works from a callback whose page has gone.
int32_t UpgradesHandler::CountWatchedVideo(int32_t n, int32_t needed) {
  const int32_t count = VideoCount(n) + 1;
  eng::Preferences::SetInt(VideoCountKey(n), count);
  if (n == 3 && count >= needed) SV::UnlockGun(n);
  return count;
}

void UpgradesHandler::OnWatchVideo() {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  // The video covers the page, so the rifle asked for is the one that earns it.
  const int32_t n = iSelectedGun;
  const int32_t needed = video_3rdGun;
  // The callback may run after the page has gone. The rifle and the target are therefore captured
  // by value, and the controls are reached only if this reference still yields the page; the video
  // is counted either way.
  eng::Ref<UpgradesHandler> self(this);
  ads->ShowRewardVideoWithCallback([self, n, needed](bool watched) {
    if (!watched) return;
    const int32_t count = CountWatchedVideo(n, needed);
    if (UpgradesHandler* h = self.get()) {
      Show(h->obj_WatchVideo, true);
      SetText(h->txt_VideoCount, std::to_string(needed - count));
    }
  });
}

void UpgradesHandler::OnVideoWatchSuccess(int) {
  AdManager* ads = AdManager::instance;
  if (!ads) return;
  // Fixed at the request, so the video counts for this rifle even if iSelectedGun has changed when
  // the callback runs.
  const int32_t n = iSelectedGun;
  const int32_t needed = video_3rdGun;
  eng::Ref<UpgradesHandler> self(this);
  ads->ShowRewardVideoWithCallback([self, n, needed](bool watched) {
    if (!watched) return;
    const int32_t count = CountWatchedVideo(n, needed);
    Log::Info("SELECTED GUN ::" + std::to_string(n) + "::VIDEO::" + std::to_string(count));
    // A full refresh, so the video that completes rifle 3 replaces the offer with Play and Select
    // at once.
    if (UpgradesHandler* h = self.get()) h->SetSelectedGun();
  });
}

// --- Sharing

void UpgradesHandler::Sharetounlock() {
  if (AdManager::instance) AdManager::instance->ShareIT();
  CallLater("shareunlockgun", kShareUnlockDelay);
}

void UpgradesHandler::shareunlockgun() {
  Show(obj_sharetounlock, false);
  SetUnlockData();
  SetSelectedGun();
}

// --- Turning the rifle

void UpgradesHandler::OnPointerEnter(eng::Vec2 pointer) {
  // Sets the reference point for the first OnDrag, which would otherwise measure from where the
  // previous drag ended and make the rifle jump.
  _stPt = _edPt = eng::Vec3(pointer.x, pointer.y, 0.f);
  if (eng::SceneObject* holder = _GunsParent.get()) {
    holder->transform().SetEulerAngles(eng::Vec3(0.f, 0.f, kDragTilt));
    // Ends a turn back still running from the last drag, which would pull the holder out of its
    // tilt.
    eng::Tween::Stop(holder);
  }
  eng::Tween::ValueTo(&sceneObject(), 1.f, 0.f, eng::TweenArgs().Time(kFadeOutSeconds),
                      [this](float v) { ChangeCanvasGroupValues(v); });
}

// Turns by the movement since the previous event, not since the start, so _stPt moves along with
// the pointer. Dragging 40 pixels to the right adds -0.5 * 40 = -20 degrees. The axis passes
// through the holder's own position, so it turns in place.
void UpgradesHandler::OnDrag(eng::Vec2 pointer) {
  const float dx = pointer.x - _stPt.x;
  _stPt = eng::Vec3(pointer.x, pointer.y, 0.f);
  if (eng::SceneObject* holder = _GunsParent.get()) {
    eng::Transform& t = holder->transform();
    t.RotateAround(t.position(), eng::vec3::up, kDegreesPerPixel * dx);
  }
}

void UpgradesHandler::OnPointerExit() {
  if (eng::SceneObject* holder = _GunsParent.get()) {
    eng::Tween::Stop(holder);
    // Brings back the zero rotation, undoing both the tilt and whatever the drag added.
    eng::Tween::RotateTo(holder, eng::Vec3(0.f), eng::TweenArgs().Time(kTurnBackSeconds));
  }
  eng::Tween::ValueTo(&sceneObject(), 0.f, 1.f, eng::TweenArgs().Time(kFadeInSeconds),
                      [this](float v) { ChangeCanvasGroupValues(v); });
}

void UpgradesHandler::ChangeCanvasGroupValues(float val) {
  if (_baseGroup) _baseGroup->alpha = val;
}

// --- Dump

void RegisterUpgradesHandlerDump() {
  eng::StateDump::Register("UpgradesHandler", [] {
    nlohmann::json j;
    UpgradesHandler* h = eng::FindFirst<UpgradesHandler>(true);
    j["exists"] = h != nullptr;
    // Without a page the section holds just "exists": false, and nothing below touches the null
    // pointer.
    if (!h) return j;
    j["open"] = h->sceneObject().activeInTree();
    j["iSelectedGun"] = h->iSelectedGun;
    j["iPrevGun"] = h->iPrevGun;
    j["Gunprice"] = h->Gunprice;
    nlohmann::json shown = nlohmann::json::object();
    const std::pair<const char*, eng::SceneObject*> controls[] = {
        {"Play", h->obj_Play},         {"Select", h->obj_Select},        {"Buy", h->obj_Buy},
        {"WatchVideo", h->obj_WatchVideo}, {"ShareToUnlock", h->obj_sharetounlock},
        {"Next", h->obj_Next},         {"Prev", h->Obj_Prev}};
    // A control that is not set reads as false, the same as a hidden one, while texts and bars
    // that are not set are left out of their objects.
    for (const auto& [name, go] : controls) shown[name] = go != nullptr && go->selfActive();
    j["shown"] = shown;
    nlohmann::json texts = nlohmann::json::object();
    const std::pair<const char*, eng::ui::Text*> labels[] = {
        {"Name", h->txt_Name},           {"Accuracy", h->txt_Accuracy}, {"FireRate", h->txt_FireRate},
        {"Reloadtime", h->txt_Reloadtime}, {"BulletCount", h->txt_BulletCount}, {"Zoom", h->txt_Zoom},
        {"Cost", h->txt_Cost},           {"VideoCount", h->txt_VideoCount}, {"Info", h->txt_Info}};
    for (const auto& [name, t] : labels)
      if (t) texts[name] = t->text;
    j["texts"] = texts;
    nlohmann::json bars = nlohmann::json::object();
    const std::pair<const char*, eng::ui::Image*> fills[] = {{"Accuracy", h->_Accuracy},
                                                            {"FireRate", h->_FireRate},
                                                            {"Reloadtime", h->_Reloadtime},
                                                            {"BulletCount", h->_BulletCount},
                                                            {"Zoom", h->_Zoom}};
    for (const auto& [name, img] : fills)
      if (img) bars[name] = img->fillAmount();
    j["bars"] = bars;
    nlohmann::json models = nlohmann::json::array();
    // Lists each active model by rifle number, not just the selected one, so a model left showing
    // after a swap appears as an extra number.
    for (size_t i = 0; i < h->_Guns.size(); ++i)
      if (eng::SceneObject* m = h->_Guns[i].get(); m && m->selfActive()) models.push_back(int(i + 1));
    j["modelsShown"] = models;
    if (eng::SceneObject* m = h->iSelectedGun >= 1 && size_t(h->iSelectedGun) <= h->_Guns.size()
                                  ? h->_Guns[size_t(h->iSelectedGun - 1)].get()
                                  : nullptr)
      j["modelScale"] = m->transform().localScale().x;
    if (h->_baseGroup) j["controlsAlpha"] = h->_baseGroup->alpha;
    if (eng::SceneObject* holder = h->_GunsParent.get()) {
      const eng::Vec3 e = holder->transform().eulerAngles();
      j["holderEuler"] = {e.x, e.y, e.z};
    }
    return j;
  });
}
