/*
 * Answers the game's requests for ads, sharing, rating and sign-in locally, mostly by logging
 * them. A request may leave a callback in the single OnInterfaceCallback slot and its kind in
 * mButtonState; RunPendingCallback later empties the slot and calls what it held. Some requests do
 * that at once, while for the others the callback waits until OnReturn or OnVideoAdsViewSuccess is
 * called. Because there is one slot, a newer request that brings a callback replaces one still
 * waiting.
 */
#include "services/ExternalInterfaceHandler.h"

#include <string>
#include <utility>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SceneObject.h"
#include "input/Input.h"
#include "state/GameStatics.h"

ExternalInterfaceHandler* ExternalInterfaceHandler::mInstance =
    GameStatic(&mInstance, "ExternalInterfaceHandler::mInstance", nullptr);

std::string_view eBUTTON_CALL_STATEName(eBUTTON_CALL_STATE s) {
  switch (s) {
    case eBUTTON_CALL_STATE::None: return "None";
    case eBUTTON_CALL_STATE::SignIn: return "SignIn";
    case eBUTTON_CALL_STATE::ShowLeaderboard: return "ShowLeaderboard";
    case eBUTTON_CALL_STATE::ShowAchievement: return "ShowAchievement";
    case eBUTTON_CALL_STATE::SubmitScore: return "SubmitScore";
    case eBUTTON_CALL_STATE::SubmitAchievement: return "SubmitAchievement";
    case eBUTTON_CALL_STATE::CoinVideoAds: return "CoinVideoAds";
    case eBUTTON_CALL_STATE::ResumeVideoAds: return "ResumeVideoAds";
    case eBUTTON_CALL_STATE::MoreGames: return "MoreGames";
    case eBUTTON_CALL_STATE::FBShare: return "FBShare";
    case eBUTTON_CALL_STATE::Rate: return "Rate";
    case eBUTTON_CALL_STATE::GiftBox: return "GiftBox";
    case eBUTTON_CALL_STATE::YouTubeSubscribe: return "YouTubeSubscribe";
    case eBUTTON_CALL_STATE::AdsState: return "AdsState";
  }
  // Reached for numbers the enum skips, such as 6 or 9, which an integer cast can still produce.
  return "";
}

std::string_view eADS_STATEName(eADS_STATE s) {
  switch (s) {
    case eADS_STATE::None: return "None";
    case eADS_STATE::Menu: return "Menu";
    case eADS_STATE::GamePlay: return "GamePlay";
    case eADS_STATE::LevelComplete: return "LevelComplete";
    case eADS_STATE::LevelFailed: return "LevelFailed";
    case eADS_STATE::ResumePage: return "ResumePage";
    case eADS_STATE::LevelSelection: return "LevelSelection";
    case eADS_STATE::Pause: return "Pause";
  }
  return "";
}

std::string_view eVIDEO_ADS_STATEName(eVIDEO_ADS_STATE s) {
  switch (s) {
    case eVIDEO_ADS_STATE::None: return "None";
    case eVIDEO_ADS_STATE::Coin: return "Coin";
    case eVIDEO_ADS_STATE::ResumeGame: return "ResumeGame";
  }
  return "";
}

// Nothing in this method assigns mInstance: the returned pointer relies on OnCreated having run by
// the time AddComponent returns. Once a handler exists, later calls skip the whole block, so the
// idle-sleep setting is applied only when a handler is made here.
ExternalInterfaceHandler* ExternalInterfaceHandler::Instance() {
  if (!mInstance) {
    eng::SceneObject* go = eng::Engine::Get().CreateObject("ExternalInterfaceHandler");
    eng::KeepAcrossLoads(go);
    go->AddComponent<ExternalInterfaceHandler>();
    eng::Screen::SetIdleSleep(eng::Screen::kStayAwake);
  }
  return mInstance;
}

void ExternalInterfaceHandler::OnCreated() {
  // The first handler wins; a second one created elsewhere leaves the pointer alone.
  if (!mInstance) mInstance = this;
}

void ExternalInterfaceHandler::OnDestroyed() {
  // The comparison keeps a destroyed duplicate from clearing the pointer to the handler still in
  // use. After the registered one goes, the next Instance() call makes a new one.
  if (mInstance == this) mInstance = nullptr;
}

void ExternalInterfaceHandler::RunPendingCallback(eBUTTON_CALL_STATE state) {
  // Cleared before it runs, so a callback that makes another call keeps that call's callback.
  ExternalInterfaceCallBack cb = std::move(OnInterfaceCallback);
  // A moved-from std::function is valid but its content is unspecified, so this assignment is what
  // guarantees an empty slot.
  OnInterfaceCallback = nullptr;
  if (cb) cb(state);
}

void ExternalInterfaceHandler::OnExternalCallFromGame(eBUTTON_CALL_STATE _touchState,
                                                      ExternalInterfaceCallBack onCallBack) {
  eng::Log::Info("::" + std::string(eBUTTON_CALL_STATEName(_touchState)));
  mButtonState = _touchState;
  // An empty argument leaves the slot as it was; only a real callback replaces what is there.
  if (onCallBack) OnInterfaceCallback = std::move(onCallBack);
  const char* line = nullptr;
  // Set for the requests that are answered on the spot. The others that have a log line keep their
  // callback in the slot after this method returns.
  bool runs = false;
  switch (_touchState) {
    case eBUTTON_CALL_STATE::ResumeVideoAds: line = "************* RESUME VIDEO Success:"; runs = true; break;
    case eBUTTON_CALL_STATE::FBShare: line = "************* FBSHARE Success:"; runs = true; break;
    case eBUTTON_CALL_STATE::Rate: line = "************* Rate Success:"; runs = true; break;
    case eBUTTON_CALL_STATE::CoinVideoAds: line = "************* COIN VIDEO Success:"; break;
    case eBUTTON_CALL_STATE::MoreGames: line = "************* MORE GAMES Success:"; break;
    case eBUTTON_CALL_STATE::GiftBox: line = "************* Gift Box Success:"; break;
    case eBUTTON_CALL_STATE::YouTubeSubscribe: line = "************* Subscribe Success:"; break;
    // Kinds without a line, such as SignIn, leave here while `line` is still null, so a null never
    // reaches the log. Their state and callback have already been stored above.
    default: return;
  }
  eng::Log::Info(line);
  if (runs) RunPendingCallback(mButtonState);
}

// Never runs the callback itself. It records AdsState as the last request, so a following
// OnReturn(None) calls the stored callback with AdsState, whichever page the ad was for.
void ExternalInterfaceHandler::OnAdsRelatedCalls(eADS_STATE mAdsState, int levelNo, ExternalInterfaceCallBack onCallBack) {
  eng::Log::Info("Ads State::" + std::string(eADS_STATEName(mAdsState)));
  mButtonState = eBUTTON_CALL_STATE::AdsState;
  if (onCallBack) OnInterfaceCallback = std::move(onCallBack);
  const char* line = nullptr;
  switch (mAdsState) {
    case eADS_STATE::Menu: line = "************* MENU Ads Success:"; break;
    case eADS_STATE::GamePlay: line = "************* GAME PLAY Ads Success:"; break;
    case eADS_STATE::LevelComplete: line = "************* LEVEL COMPLETE Ads Success:"; break;
    case eADS_STATE::LevelFailed: line = "************* LEVEL FAIL Ads Success:"; break;
    case eADS_STATE::ResumePage: line = "************* Resume Page Ads Success:"; break;
    case eADS_STATE::LevelSelection: line = "************* Level Selection Ads Success:"; break;
    case eADS_STATE::Pause: line = "************* Pause Ads Success:"; break;
    case eADS_STATE::None: break;
  }
  // None leaves `line` null, so only the first message is logged, though the state and callback
  // are stored all the same.
  if (line) eng::Log::Info(line);
}

// Works apart from the callback path: neither mButtonState nor the slot is touched, so a request
// already waiting there is not disturbed.
void ExternalInterfaceHandler::OnPGSRelatedCalls(eBUTTON_CALL_STATE _touchState, int ScoreVal) {
  switch (_touchState) {
    case eBUTTON_CALL_STATE::SignIn:
      eng::Log::Info("SIGN IN :: SUCCESS");
      // Each SignIn call flips the flag: the first turns false into true, the second turns it
      // back.
      isSignedIn = !isSignedIn;
      break;
    case eBUTTON_CALL_STATE::ShowAchievement: eng::Log::Info("************* Show Achievement Success:"); break;
    case eBUTTON_CALL_STATE::SubmitScore:
      eng::Log::Info("************* Submit Score Success:" + std::to_string(ScoreVal));
      break;
    default: break;
  }
}

void ExternalInterfaceHandler::OnReturn(eBUTTON_CALL_STATE mState, int) {
  // None stands for "whatever was asked last". After a GiftBox request, OnReturn(None) reports
  // GiftBox, while OnReturn(Rate) reports Rate regardless of the stored state.
  RunPendingCallback(mState == eBUTTON_CALL_STATE::None ? mButtonState : mState);
}

void ExternalInterfaceHandler::OnVideoAdsViewSuccess(eVIDEO_ADS_STATE mRewardType) {
  eng::Log::Info("TYPE ::" + std::string(eVIDEO_ADS_STATEName(mRewardType)));
  // The callback receives ResumeVideoAds whatever mButtonState holds.
  if (mRewardType == eVIDEO_ADS_STATE::ResumeGame) {
    RunPendingCallback(eBUTTON_CALL_STATE::ResumeVideoAds);
  } else {
    // Any other type drops the waiting callback without running it, so a later OnReturn finds the
    // slot empty.
    OnInterfaceCallback = nullptr;
  }
}

void ExternalInterfaceHandler::ShowToastMsg(const std::string& description) {
  eng::Log::Info("SHOW TOAST SUCCESS :: " + description);
}

std::string ExternalInterfaceHandler::getStringForPopUps(eBUTTON_CALL_STATE buttonId) {
  switch (buttonId) {
    // This button gets a random number as text, not a sentence, so the caller has to treat the
    // result differently from the share and rate texts.
    case eBUTTON_CALL_STATE::MoreGames: return std::to_string(eng::Random::RangeInt(1, 5));
    case eBUTTON_CALL_STATE::FBShare:
      return "Like Playing" + std::string(kProductName) + " Please Share your happiness!!";
    case eBUTTON_CALL_STATE::Rate: return "Like Playing" + std::string(kProductName) + " Please Rate Us!!";
    default: return "Buy";
  }
}

bool ExternalInterfaceHandler::getSocialButtonStatus(eBUTTON_CALL_STATE mState) {
  // Depends on the button alone; isSignedIn plays no part.
  return mState == eBUTTON_CALL_STATE::SignIn;
}

bool ExternalInterfaceHandler::getRateShareStatus(eBUTTON_CALL_STATE mState, int levelNo) {
  // Each button is tied to one level: Rate with level 2 is true, Rate with level 5 is false.
  return (mState == eBUTTON_CALL_STATE::FBShare && levelNo == 5) || (mState == eBUTTON_CALL_STATE::Rate && levelNo == 2);
}
