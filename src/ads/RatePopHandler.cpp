/*
 * Runs the rating pop-up from the stars to the stored answer. Open clears the stars and both
 * answer buttons; StarClick lights stars and offers either the store button or the thank-you
 * button, depending on the count. Both answers store the rating, raise RateSuccessCallBack and
 * close, but only RateClick opens the store page and pays coins. Close also tells AdManager that
 * the rating check is done, which whatever waits on it needs.
 */
#include "ads/RatePopHandler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PopUpMotion.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

RatePopHandler* RatePopHandler::instance = GameStatic(&instance, "RatePopHandler::instance", nullptr);
// Belongs to the class and not to an instance, so rate buttons can subscribe before a pop-up
// exists.
RateSuccessCheck RatePopHandler::RateSuccessCallBack =
    GameStatic(&RateSuccessCallBack, "RatePopHandler::RateSuccessCallBack", RateSuccessCheck{});

using eng::Log;

namespace {

void Show(eng::SceneObject* go, bool on) {
  if (go) go->SetActive(on);
}

void StoreRated() { eng::Preferences::SetString(AdManager::kIsRatedKey, "true"); }

}  // namespace

std::string RatePopHandler::StoreLinkFor(const std::string& applicationId) {
  return "market://details?id=" + applicationId;
}

void RatePopHandler::OnCreated() {
  instance = this;
  sceneObject().SetActive(false);
}

void RatePopHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

bool RatePopHandler::isOpen() const { return sceneObject().selfActive(); }

int RatePopHandler::litStars() const {
  // Counts active objects, so empty slots in FillStars are left out.
  return static_cast<int>(std::count_if(FillStars.begin(), FillStars.end(),
                                        [](eng::SceneObject* s) { return s && s->selfActive(); }));
}

void RatePopHandler::Open() {
  sceneObject().SetActive(true);
  for (eng::SceneObject* s : FillStars) Show(s, false);
  Show(ThankYouBtn, false);
  Show(RateBtn, false);
  // An empty RateDesc keeps the text the pop-up already had.
  if (Desc && AdManager::instance && !AdManager::instance->RateDesc.empty()) Desc->text = AdManager::instance->RateDesc;
  popup_motion::SlideIn(PopUp);
}

void RatePopHandler::Close() {
  // Released first: the waiting page may open over this one.
  if (AdManager::instance) AdManager::instance->RatePopupCheckDone();
  if (PopUp) eng::Tween::Stop(PopUp);
  sceneObject().SetActive(false);
}

void RatePopHandler::StarClick(int StarCount) {
  const int stars = static_cast<int>(FillStars.size());
  if (StarCount < 1 || StarCount > stars) {
    // With five stars, 7 becomes 5 and 0 becomes 1. With no stars the lower bound drops to 0,
    // because std::clamp needs its low bound not above its high one; the loop below then lights
    // nothing.
    const int clamped = std::clamp(StarCount, stars > 0 ? 1 : 0, stars);
    Log::Warning("StarClick: " + std::to_string(StarCount) + " stars of " + std::to_string(stars) + "; taken as " +
                 std::to_string(clamped));
    StarCount = clamped;
  }
  // Both go off first, so that a second click with another count never leaves the two answers
  // showing together.
  Show(RateBtn, false);
  Show(ThankYouBtn, false);
  for (int i = 0; i < StarCount; ++i) Show(FillStars[i], true);
  if (StarCount >= kStoreStars)
    Show(RateBtn, true);
  else
    Show(ThankYouBtn, true);
}

void RatePopHandler::RateClick() {
  // Stored before the link is tried, so the rating counts even when no store page opens; the coins
  // and the event below do not depend on it either.
  StoreRated();
  AdManager* ads = AdManager::instance;
  if (StoreLink.empty())
    Log::Warning("RateClick: no store page is set; nothing opened");
  else if (ads && ads->links.openURL)
    ads->links.openURL(StoreLink);
  else
    Log::Warning("RateClick: no browser to open " + StoreLink);
  // The wait is started on AdManager and not on this page, which Close deactivates just below.
  if (ads && ads->RateCoins > 0)
    ads->StartAddCoinsWithDelay(kPayAfterSeconds, ads->RateCoins, RewardDescType::Rating);
  if (RateSuccessCallBack.listenerCount() > 0) RateSuccessCallBack.CallLater();
  Close();
}

// The answer for fewer than kStoreStars stars: no store page and no coins, but the player counts
// as rated and the rate buttons turn off all the same.
void RatePopHandler::ThankYouClick() {
  StoreRated();
  if (RateSuccessCallBack.listenerCount() > 0) RateSuccessCallBack.CallLater();
  Close();
}

void RegisterRatePopDump() {
  eng::StateDump::Register("RatePopHandler", [] {
    nlohmann::json j;
    RatePopHandler* r = RatePopHandler::instance;
    j["instance"] = r != nullptr;
    // The listener count and the stored rating do not need a pop-up, so they are reported even
    // when there is none.
    j["subscribers"] = RatePopHandler::RateSuccessCallBack.listenerCount();
    j["IsRated"] = eng::Preferences::GetString(AdManager::kIsRatedKey, "false");
    if (!r) return j;
    j["open"] = r->isOpen();
    j["stars"] = r->litStars();
    j["rateShown"] = r->RateBtn && r->RateBtn->selfActive();
    j["thankYouShown"] = r->ThankYouBtn && r->ThankYouBtn->selfActive();
    j["Desc"] = r->Desc ? r->Desc->text : "";
    j["StoreLink"] = r->StoreLink;
    return j;
  });
}
