/*
 * Keeps the page's counters in the preferences and turns a press of the button into a share
 * request.
 */
#include "services/FBLikeNewHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "prefs/Preferences.h"

using eng::Preferences;

void FBLikeNewHandler::OnEnabled() {
  if (!Preferences::HasKey(kFBLikeCountKey))
    Preferences::SetInt(kFBLikeCountKey, eng::Random::RangeInt(kLikeCountMin, kLikeCountMax + 1));
  Preferences::SetInt(kThisPageNavCountKey, Preferences::GetInt(kThisPageNavCountKey, 0) + 1);
}

void FBLikeNewHandler::LikeBtnClick() {
  // The stored key marks the first press, so later presses skip the event and go straight to
  // sharing.
  if (!Preferences::HasKey(kFBlikeEventKey)) {
    if (AdManager::instance) AdManager::instance->StartRoutine(AdManager::instance->PassEvent(kFBlikeEventKey));
    Preferences::SetInt(kFBlikeEventKey, 1);
  }
  if (facebookShare)
    facebookShare(0);
  else
    eng::Log::Warning("like page: AdManager has no FacebookShare here; the link is not shared");
}
