#pragma once
// The ad pacing engine and the reward entry points. Every page that matters reports itself with
// RunActions; the engine decides from its settings (built-in until the remote configuration
// overwrites them) whether an interstitial is requested or shown after the page's delay, records
// the one-time funnel markers in eng::Preferences, and forwards the page to analytics. Rewarded
// videos, the rate check and the level-complete rifle offer take continuations.
//
// Lives on a long-lived object (carry PersistAcrossScenes) in the start-up scene; `instance` is
// set when it is created and cleared when that object is destroyed. Callers test `instance`.
//
// What is not here yet is reached through two seams, so that a missing piece is simply absent:
// `networks` (the ad network waterfall; null: no network) and `links` (the other services and
// pop-ups; an empty link is an absent service). Without a network, interstitial turns pass
// showing nothing and every rewarded video ends as not watched (its continuation gets false).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/AdNetworks.h"
#include "ads/AdTypes.h"
#include "core/Component.h"

namespace eng {
class MovieTask;
class SceneObject;
class Transform;
}  // namespace eng
namespace eng::ui {
class Texture2D;
struct Sprite;
}

// The services and pop-ups AdManager forwards to, each set by its owner when it exists.
struct AdServiceLinks {
  // Game services (PlayServicesHandler).
  std::function<void()> checkAutoSignIn;
  std::function<void()> showLeaderBoards;
  std::function<void()> showAchievements;
  std::function<void(int LvlNo)> unlockAchievement;
  std::function<void(int score)> submitScoreToLB;
  // Toasts (WebViewController); without it the toast text goes to the log.
  std::function<void(const std::string& msg)> showToast;
  // More-games panel (MoreGamesHandler) and social panel (SocialBtnsController).
  std::function<void()> openMoreGames, closeMoreGames;
  std::function<void()> openSocialBtns, closeSocialBtns;
  // Shared pop-ups. The rate pop-up calls RatePopupCheckDone when it closes.
  std::function<void()> openRatePopUp;
  std::function<void()> openSharePopUp;
  // Menu-ad page (MenuAdPageHandler): shows the picture of the slot and opens.
  std::function<void(int slot)> openMenuAd;
  // Daily-reward pop-up of the current scene (Dailyrewardscript::EnableDailyrewardpopup).
  std::function<void()> enableDailyrewardpopup;
  // Watch-video rifle offer in its level-complete mode; true when it opened. It calls
  // UpgradeUnlockPopupCheckDone when it closes.
  std::function<bool(int LvlNo)> openUpgradeUnlockPopup;
  // Pays a finished coin video that has no continuation (RewardCallbacksHandler).
  std::function<void(bool isRewarded)> videoRewardCallback;
  // Page events of the two analytics services.
  std::function<void(PageType page, int LvlNo, int score)> flurryPageEvent;
  std::function<void(PageType page, int LvlNo)> firebasePageEvent;
  // Internet reachable over carrier data or a local network; empty: reachable.
  std::function<bool()> internetReachable;
  // Opens a link in the system browser or store.
  std::function<void(const std::string& url)> openURL;
  // Whether the remote configuration has been read (XMLLoadHandler::IsXmlDataLoaded); empty: not.
  std::function<bool()> xmlDataLoaded;
  // The close-app analytics event (FlurryHandler::SetCloseAppEvent).
  std::function<void()> closeAppEvent;
};

// What the interstitial gates of ShowAd see at one moment, in the order they are tested.
struct InterstitialGates {
  int32_t SessionCount = 0;         // the stored "SessionCount" (1 when absent), as ShowAd reads it
  int32_t AdsStartFromSession = 0;
  float clock = 0.f;                // the game clock
  float AdStartdelay = 0.f;
  float LastAdShownTime = 0.f;
  float AdDelay = 0.f;
  int32_t AdIndexAtRAdsList = -1;
  int32_t code = 0;                 // the rotation's entry at the index; 0 when there is none
  // The first gate that is closed: "session", "startDelay", "rotation", "interval"; "" when all
  // are open.
  const char* closedBy = "";
  float nextAllowedAt() const { return LastAdShownTime + AdDelay; }
};

// The last interstitial attempt (a ShowAd that ran): the page whose report scheduled it, which
// gate refused it, whose turn it was and whose ad went up.
struct InterstitialDecision {
  std::string page = "none";  // the scheduling report's page; "" for a direct call, "none" before any
  float scheduledAt = 0.f; // game clock of that report
  float clock = 0.f;       // game clock when the gates ran
  std::string closedBy;    // as InterstitialGates::closedBy
  int32_t index = -1;
  int32_t code = 0;
  std::string network;     // the turn's network (AdNetworkName), "" when a gate refused
  // The network whose interstitial went up, through the waterfall; "" when nothing showed. A
  // network that answers later (EngineAds' failure falling back) updates it.
  std::string shownBy;
};

// The last page report: its page, level and clock, and what it did, in order (requests, delayed
// calls with their delays, pop-ups, markers, the links it called).
struct PageReport {
  std::string page = "none";
  int level = 0;
  float clock = 0.f;
  std::vector<std::string> actions;
};

class AdManager : public eng::Component {
 public:
  static AdManager* instance;

  // --- Pacing settings (built-in values; the remote configuration overwrites them)
  // Interstitial switch by page: slot k is on when it holds k + 1 (0 menu, 1 level selection,
  // 2 upgrade, 3 mission complete, 4 pre-fail, 5 mission fail).
  std::vector<int32_t> AdInPages{1, 0, 0, 4, 0, 6};
  // Menu-ad switch by page, 1 on: 0 menu, 1 level selection, 2 upgrade, 3 complete, 4 fail.
  std::vector<int32_t> MenuAdInPages{1, 0, 0, 0, 0};
  int32_t AdsStartFromSession = 0;
  std::vector<int32_t> RotationAdsList{1, 2, 3};
  std::vector<int32_t> RotationVideoAdsList{1, 2, 3};
  int32_t AdDelay = 90;       // seconds between two interstitial attempts
  int32_t AdStartdelay = 60;  // no interstitial before this game-clock time
  float LcAdDelay = 0.f;
  float LfAdDelay = 0.f;
  float PreLfAdDelay = 0.f;
  float LsAdDelay = 0.f;  // level selection, and the upgrade page too
  float UpgradeAdDelay = 0.f;
  float PopUpDelayTime = 1.f;
  int32_t PlayServicesStartFrom = 0;
  int32_t DailyRewardStartFromSessionCount = 0;
  int32_t IsMenuAdOnlyOnce = 1;
  float menuAdDelay = 1.f;
  std::vector<int32_t> Watchvideoupgradelevelcomplete;

  // --- Reward settings
  std::vector<int32_t> RatingPopInLevels;
  std::vector<int32_t> SharingPopInLevels;
  int32_t RateCoins = 0;
  int32_t ShareCoins = 0;
  std::string RateDesc, ShareDesc;
  std::string ShareUrl;
  std::string MoreGamesUrl;  // the maker's developer page in the store; empty until configured
  // The terms-of-service and privacy-policy pages the welcome page and the menu open: the game's
  // own site, a setting of the scene (empty: the button logs a warning and opens nothing).
  std::string Termofserviceurl{"https://sniperstrike.city/terms"};
  std::string Privacypolicyurl{"https://sniperstrike.city/privacy"};
  int32_t WelcomeGiftReward = 0;
  int32_t RewardToWatchAnotherVideo = 0;
  // The maker's pages the follow operations open (scene settings; empty: nothing opens).
  std::string FacebookPageUrl, YoutubeChannelUrl, TwitterPageUrl, InstagramPageUrl;

  // --- Remote files. ConfigHostUrl is the static file host's base URL; empty means the bundled
  // copy, data/remote/ as a file URL. AllCommonUrl (when not set by the scene) and MenuAdUrl are
  // set when the object is created; MenuAdUrl stays "" for a category outside the table.
  std::string ConfigHostUrl;
  // The host a new AdManager takes as its ConfigHostUrl (the program's --config-host).
  static std::string DefaultConfigHostUrl;
  GameCategory Game_Category = GameCategory::Action;
  GameResolution Game_Resolution = GameResolution::LandScape;
  std::string AllCommonUrl;
  std::string MenuAdUrl;
  // The promotion feed, filled by XMLLoadHandler. Each MenuAdLinkTo entry is the link of the
  // menu-ad picture at the same position; each MgLinkToList entry the link of the tile at the same
  // position; a picture slot stays empty until its download has arrived.
  std::vector<std::string> MenuAdImgLink;
  std::vector<std::string> MenuAdLinkTo;
  std::string MgLink;    // the more-games web page
  std::string ExitLink;  // the exit web page; empty until the feed has been read
  std::vector<std::string> MgImgLinkList;
  std::vector<std::string> MgLinkToList;
  std::vector<std::shared_ptr<eng::ui::Sprite>> MgImgList;

  // --- Pacing state
  int32_t SessionCount = 0;
  float LastAdShownTime = 0.f;
  int32_t AdIndexAtRAdsList = -1;
  int32_t AdIndexAtVideoRAdsList = -1;
  int32_t RotationAdCheckCount = 0;
  int32_t RotationVideoAdCheckCount = 0;
  std::string CurrentPageName;
  int32_t CurrentMenuAdIndex = -1;
  std::vector<std::shared_ptr<eng::ui::Texture2D>> MenuAdTextures;  // a slot may be empty
  bool IsMenuAdOpenedInMenu = false;
  bool IsMenuAdOpenedInLvlSelection = false;
  bool IsMenuAdOpenedInUpgrade = false;
  bool IsMenuAdOpenedInLC = false;
  bool IsMenuAdOpenedInLF = false;
  bool IsMenuadloaded = false;
  bool Sessionpopupopened = false;
  int32_t IsMoreGamesOn = 0;

  // --- Reward state
  int32_t VideoRewardCoins = 0;
  RewardType VideoRewardType = RewardType::WelcomeGift;
  RewardVideoCallback RewardSuccessEvent;
  RatePopupCallback RateSuccessEvent;
  UpgradeUnlockCallback UpgradeSuccessEvent;

  // --- Start-up (the hand-over from the start-up scene to the menu)
  // The start-up canvas's loading overlay, and the shared pop-up canvas whose children up to the
  // last three are collected into Allpopups at the first start. Both optional.
  eng::SceneObject* Loading = nullptr;
  eng::Transform* Canvasobj = nullptr;
  std::vector<eng::SceneObject*> Allpopups;
  // Hides every collected pop-up that is showing; the rate pop-up is closed as well, showing or
  // not, so a page waiting for it goes on. For controls; no game code calls it.
  static void CloseAllactivepopups();
  // True when a collected pop-up is showing.
  static bool Checkanyactivepopupmethod();
  // The menu scene has been requested; never cleared, so the menu is loaded from here once.
  bool IsMenuLoaded = false;
  // The longest wait for the configuration and the first menu-ad picture.
  static constexpr float kMenuWaitSeconds = 8.f;
  static constexpr int kMenuSceneIndex = 1;
  static constexpr const char* kSplashMovie = "SplashVideo.mp4";
  static constexpr const char* kWelcomeGiftKey = "IsGotWelcomeGift";

  // --- What the pacing decided, for the dump (no behaviour hangs on these)
  InterstitialDecision LastInterstitial;
  PageReport LastReport;
  int32_t InterstitialAttempts = 0;  // ShowAd calls that reached the gates
  int32_t InterstitialsShown = 0;    // interstitials that went up (InterstitialShown)
  // What the last Opensessionbasedpopups did: "daily reward opened", "opened already", "before
  // session N", "no daily-reward pop-up here"; "" before it ran.
  std::string LastSessionPopUp;
  // What the last RequestAdWithDelay did: "AdMob asked at 12.5 s", "EngineAds: nothing to ask at
  // ...", "none before session N at ...", "no ad network at ...", "no rotation entry at ...",
  // "exception: ..."; "" before it ran.
  std::string LastPreload;
  // The gates as ShowAd would test them now.
  InterstitialGates GatesNow() const;
  // Told by the waterfall whenever one of its interstitials goes up (code of the network shown),
  // or, with 0, that a network that was counted on failed to show after all.
  void InterstitialShown(int code);
  // Told by the waterfall that the interstitial of `code` it put up failed to show after all.
  void InterstitialShowFailed(int code);

  // --- Seams (see the top of this file)
  AdNetworks* networks = nullptr;
  AdServiceLinks links;

  // Stored keys.
  static constexpr const char* kSessionCountKey = "SessionCount";
  static constexpr const char* kIsRatedKey = "IsRated";
  static constexpr const char* kIsFBSharedKey = "IsFBShared";
  static constexpr const char* kFacebookUsedKey = "FacebookUsed";
  static constexpr const char* kYoutubeUsedKey = "YoutubeUsed";
  static constexpr const char* kTwitterUsedKey = "TwitterUsed";
  static constexpr const char* kInstagramUsedKey = "InstagramUsed";

  // Becomes instance, resets the ad timing state, picks the feed file, starts the splash movie and
  // keeps the screen awake.
  void OnCreated() override;
  // Counts the session, renames its object "AdManager", starts both rotations and collects the
  // pop-ups; once the splash movie has ended, shows the loading overlay and runs LoadFirstScene.
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  // --- Start-up
  // The welcome page on a first run (until accepted), else the menu after the wait its menu ad
  // needs (0 or kMenuWaitSeconds).
  void LoadFirstScene();
  // Loads the menu scene after `waitTime` seconds unless it has been requested already.
  // `IsFromXml` only marks the caller in the log.
  eng::Routine OpenMenuScene(float waitTime, bool IsFromXml);
  void OnSceneLoaded(const std::string& sceneName, int buildIndex);
  void GoToPush();
  // The splash movie is still on the screen.
  bool splashPlaying() const;
  // Starts the OpenMenuScene routine on this object.
  void StartOpenMenuScene(float waitTime, bool IsFromXml);
  // A shortcut straight into a scene (automation, --level): the start-up flow opens neither the
  // welcome page nor the menu; the session is still counted.
  void SkipStartUp();

  // --- Pacing
  // The page report: the only entry point of the pacing.
  void RunActions(PageType CurrentPage, int LvlNo, int score);
  // One interstitial if every gate is open; called by name after a page's delay.
  void ShowAd();
  void RequestAd();
  void RequestAdWithDelay();
  void RequestRewardVideo();
  void SetInitialAdIndex(bool IsGotXmlData);
  void setNextInterstitialAdIndex();
  void setNextVideoAdIndex();
  void SetCurrentMenuAdIndex();
  void Opensessionbasedpopups();
  // Passes the one-time funnel event (a routine that ends a frame later).
  eng::Routine PassEvent(std::string Buttonref);
  bool isWifi_OR_Data_Availble() const;
  // Resets the ad timing state as creation does.
  void SetDefaultValues();
  // The base URL of the bundled configuration host: data/remote/ as a file URL.
  static std::string BundledConfigHost();

  // --- Level-complete rifle offer
  // Calls the continuation when the offer closes, or at once when none opens.
  void CheckUpgradeUnlockPopup(int LvlNo, UpgradeUnlockCallback SuccessCallback);
  void UpgradeUnlockPopupCheckDone();

  // --- Rewarded videos
  void ShowRewardVideo(int coins, RewardType type);
  // A later call replaces a continuation still pending, without calling it.
  void ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback);
  // The outcome of a shown video (from the network).
  void VideoWatchedSuccessfully(bool isRewarded);

  // --- Rate and share
  // Calls the continuation when the rate pop-up closes, or at once when it is not due.
  void ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback);
  bool CheckAndDisplayRatePopUp(int LvlNo);
  void RatePopupCheckDone();
  void ShowRatePopUp();
  // The share check of the LC report.
  bool CheckAndDisplayPopUp(int LvlNo);
  void ShowSharePopUp();
  // The plug-in's own share sheet ("shareIt" with the reason Sharing). It pays nothing itself.
  void ShareIT();

  // --- Paying rewards and sharing (AdManagerRewards.cpp)
  // The Android-side plug-in class that shares.
  static constexpr const char* kPlugInClass = "com.qerva.webviewhandler.WebViewActivity";
  // Payments for rating, sharing and following wait for the player to come back from the store
  // or the browser.
  static constexpr float kPayAfterReturnSeconds = 2.f;
  // Waits `waitTime` seconds, then pays `coins` through RewardCallbacksHandler (straight into the
  // total, unannounced, when that is missing). A routine of this long-lived object, so the
  // payment happens after the page that asked for it has gone.
  eng::Routine AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);
  void StartAddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc);
  // Shares ShareUrl through the plug-in's "FBShare"; then pays `rewardCoins` (> 0) 2 s later.
  // False, logged, and nothing paid when the plug-in refuses (or is missing).
  bool FacebookShare(int rewardCoins);

  // --- Following the maker's pages (AdManagerFollow.cpp). Each opens its page, stores its
  // "...Used" key "true" and, when rewardCoins > 0, pays them 2 s later (AddCoinsWithDelay with the
  // reason Sharing). Following is not checked.
  void FBLike(int rewardCoins);
  void YoutubeSubscribe(int rewardCoins);
  void TwitterFollow(int rewardCoins);
  void InstagramFollow(int rewardCoins);

  // --- Forwarding
  void ShowLeaderBoards();
  void ShowAchievements();
  void UnlockAchievements(int LvlNo);
  void SubmitScore(int score);
  void ShowToast(const std::string& msg);
  void ShowMoreGames();
  void ShowSocialBtns();
  void HideSocialBtns();
  void ShowLCMoreGames();
  void HideLCMoreGames();
  // Open Termofserviceurl or Privacypolicyurl in the browser (logged; a warning when unset).
  void Termsofserviceuttonfunction();
  void Privacypolicybuttonfunction();

 private:
  eng::Routine FirstStart();
  void ShowLoading(bool show);
  std::shared_ptr<eng::MovieTask> splash_;
  bool skipStartUp_ = false;
  int sceneLoadedHandler_ = -1;
  // "1.5 s": a delay as the records write it.
  static std::string DelayText(float s);
  // Appends to LastReport.actions while a report runs.
  void Did(std::string action);
  void BeginReport(PageType page, int LvlNo);
  void NoAdOnPage(size_t slot);
  void RememberShowAd(float delay);
  void BeginInterstitial(const InterstitialGates& gates);
  InterstitialGates GatesAt(int32_t session, float clock) const;
  bool inReport_ = false;
  // Pages and due times of the ShowAd calls still waiting, earliest first.
  struct PendingShowAd {
    float due;
    float scheduledAt;
    std::string page;
  };
  std::vector<PendingShowAd> pendingShowAds_;
  std::string reportPage_;
  void MenuAdRule(size_t slot, bool& openedFlag, bool alwaysSetFlag);
  void FunnelMarker(const std::string& key, const std::string& event);
  void ScheduleShowAd(const char* logLine, float delay);
  void OpenPage(const std::string& url, const char* what);
  void Follow(const char* network, const std::string& url, const char* usedKey, int rewardCoins);
  void ShowVideoAtCurrentTurn();
  static void Advance(const std::vector<int32_t>& list, int32_t& index, int32_t& counter);
  static bool Contains(const std::vector<int32_t>& list, int value);
};

// Adds the "AdManager" section to the automation driver's dump.
void RegisterAdManagerDump();
// The pacing part of that section: the gates' inputs now, the rotations, the last decision and
// the last report.
nlohmann::json AdManagerPacingDump(const AdManager& a);
