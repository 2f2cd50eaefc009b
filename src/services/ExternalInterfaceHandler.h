#pragma once
// The platform-neutral bridge through which the menu reports button presses (sign-in, rate, more
// games, free gift, free coins), asks for pop-up texts and shows toasts. This built-in
// implementation, the only one of the game, logs each call and runs the caller's callback.
//
// Instance() makes the handler on first use, on an object kept across scene loads.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Component.h"

enum class eBUTTON_CALL_STATE : int32_t {
  None = 0,
  SignIn = 1,
  ShowLeaderboard = 2,
  ShowAchievement = 3,
  SubmitScore = 4,
  SubmitAchievement = 5,
  CoinVideoAds = 7,
  ResumeVideoAds = 8,
  MoreGames = 10,
  FBShare = 11,
  Rate = 13,
  GiftBox = 18,
  YouTubeSubscribe = 19,
  AdsState = 20,
};
std::string_view eBUTTON_CALL_STATEName(eBUTTON_CALL_STATE s);  // "" for a value that is no member

enum class eADS_STATE : int32_t {
  None = 0,
  Menu = 1,
  GamePlay = 2,
  LevelComplete = 3,
  LevelFailed = 4,
  ResumePage = 5,
  LevelSelection = 6,
  Pause = 7,
};
std::string_view eADS_STATEName(eADS_STATE s);

enum class eVIDEO_ADS_STATE : int32_t { None = 0, Coin = 1, ResumeGame = 2 };
std::string_view eVIDEO_ADS_STATEName(eVIDEO_ADS_STATE s);

using ExternalInterfaceCallBack = std::function<void(eBUTTON_CALL_STATE _btnState)>;

class ExternalInterfaceHandler : public eng::Component {
 public:
  static ExternalInterfaceHandler* mInstance;
  // The product name the share and rate texts speak of.
  static constexpr std::string_view kProductName = "Sniper";

  ExternalInterfaceCallBack OnInterfaceCallback;
  eBUTTON_CALL_STATE mButtonState = eBUTTON_CALL_STATE::None;
  bool isSignedIn = false;

  // The single handler, made (on an object "ExternalInterfaceHandler" kept across scene loads)
  // when there is none. Needs a current engine.
  static ExternalInterfaceHandler* Instance();

  void OnCreated() override;
  void OnDestroyed() override;

  virtual void OnAdsRelatedCalls(eADS_STATE mAdsState, int levelNo, ExternalInterfaceCallBack onCallBack);
  virtual void OnExternalCallFromGame(eBUTTON_CALL_STATE _touchState, ExternalInterfaceCallBack onCallBack);
  virtual void ShowToastMsg(const std::string& description);
  virtual void OnPGSRelatedCalls(eBUTTON_CALL_STATE _touchState, int ScoreVal);
  virtual std::string getStringForPopUps(eBUTTON_CALL_STATE buttonId);
  virtual bool getSocialButtonStatus(eBUTTON_CALL_STATE mState);
  virtual bool getRateShareStatus(eBUTTON_CALL_STATE mState, int levelNo);

  void OnReturn(eBUTTON_CALL_STATE mState, int _status);
  void OnVideoAdsViewSuccess(eVIDEO_ADS_STATE mRewardType);
  void OnSignedInResponse() {}
  void OnSignedOutResponse() {}

 private:
  void RunPendingCallback(eBUTTON_CALL_STATE state);
};
