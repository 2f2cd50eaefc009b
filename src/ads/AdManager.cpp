/*
 * Runs the game's start-up sequence and decides, page by page, which ads and pop-ups are due. On
 * creation it works out the configuration addresses and starts the splash movie; the first frame
 * counts the session, then a chain of coroutines leads to the menu scene. After that, pages call
 * RunActions, which reads the page settings and schedules work by name, to be run later by the
 * operations defined in OnCreated. Interstitials and rewarded videos each take turns through their
 * own rotation list and index. Everything outside the class is reached through optional hooks in
 * links and the optional networks object, so each use tests for absence first.
 */
#include "ads/AdManager.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/FileUrl.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "ads/RatePopHandler.h"
#include "ads/WelcomePageHandler.h"
#include "input/Input.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "video/MoviePlayer.h"

AdManager* AdManager::instance = GameStatic(&instance, "AdManager::instance", nullptr);
std::string AdManager::DefaultConfigHostUrl = GameStatic(&DefaultConfigHostUrl, "AdManager::DefaultConfigHostUrl", std::string());

using eng::Log;
using eng::Preferences;

namespace {

// Shorthand for the many log and report lines below.
std::string Str(int v) { return std::to_string(v); }

// A setting list may be shorter than the pages it switches; a missing slot is off.
int32_t Slot(const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

}  // namespace

// --- Lifecycle

void AdManager::OnCreated() {
  // Set before anything else here, because the static pop-up helpers and the state dump find the
  // manager through this pointer.
  instance = this;
  SetDefaultValues();
  if (ConfigHostUrl.empty()) ConfigHostUrl = DefaultConfigHostUrl;
  // The host is taken from the object's own setting, then the static default, then the data
  // bundled with the game. Trailing slashes are cut from this local copy, since the paths added
  // below begin with one; ConfigHostUrl itself keeps its text, and stays empty when the bundled
  // host is used.
  std::string host = ConfigHostUrl.empty() ? BundledConfigHost() : ConfigHostUrl;
  while (!host.empty() && host.back() == '/') host.pop_back();
  // An address already set on the object wins here, whereas MenuAdUrl below is overwritten on
  // every creation.
  if (AllCommonUrl.empty()) AllCommonUrl = host + "/ads2018/allcomman.xml";
  const std::string_view feed = GameCategoryFileName(Game_Category);
  // A category without a feed file leaves the address empty instead of pointing at the bare
  // folder.
  MenuAdUrl = feed.empty() ? std::string() : host + "/ads2018/" + std::string(feed);
  // These names are the ones CallLater and CancelCall use further down, so a renamed operation
  // must be renamed at its callers too; the compiler does not check the strings.
  DefineOperation("ShowAd", [this] { ShowAd(); });
  DefineOperation("RequestAdWithDelay", [this] { RequestAdWithDelay(); });
  DefineOperation("Opensessionbasedpopups", [this] { Opensessionbasedpopups(); });
  DefineOperation("ShowRatePopUp", [this] { ShowRatePopUp(); });
  DefineOperation("ShowSharePopUp", [this] { ShowSharePopUp(); });
  // Black all round, no controls, fitted with its shape kept: the player's only way.
  splash_ = eng::MoviePlayer::Play(kSplashMovie);
  eng::Screen::SetIdleSleep(eng::Screen::kStayAwake);
}

// Counts this run as a session, picks the first rotation entries and gathers the pop-ups before
// start-up goes on. On a fresh install the stored count is 0, so 1 is written and SessionCount
// becomes 1; the fallback of the second read gives the same number if the value cannot be read
// back.
void AdManager::OnFirstFrame() {
  const int stored = Preferences::GetInt(kSessionCountKey, 0);
  Preferences::SetInt(kSessionCountKey, stored + 1);
  SessionCount = Preferences::GetInt(kSessionCountKey, stored + 1);
  sceneObject().name = "AdManager";
  SetInitialAdIndex(false);
  Allpopups.clear();
  if (Canvasobj) {
    // The last three children are the canvas's own furniture, not pop-ups.
    const auto& children = Canvasobj->children();
    // Written as i + 3 < size, not i < size - 3, because the size is unsigned and would wrap with
    // fewer than three children. Five children give indices 0 and 1; three or fewer give none.
    for (size_t i = 0; i + 3 < children.size(); ++i) Allpopups.push_back(&children[i]->sceneObject());
  }
  StartRoutine(FirstStart());
}

// Hides each pop-up gathered in OnFirstFrame and does nothing when there is no manager. A rate
// pop-up is also told to close, even if its object was inactive already.
void AdManager::CloseAllactivepopups() {
  if (!instance) return;
  for (eng::SceneObject* popup : instance->Allpopups) {
    if (popup->selfActive()) popup->SetActive(false);
    if (auto* rate = popup->GetComponent<RatePopHandler>()) rate->Close();
  }
}

bool AdManager::Checkanyactivepopupmethod() {
  if (!instance) return false;
  for (const eng::SceneObject* popup : instance->Allpopups)
    if (popup->selfActive()) return true;
  return false;
}

// False both when no movie was started and when it has finished, so callers can wait on splash_
// right after a true answer.
bool AdManager::splashPlaying() const { return splash_ && !splash_->isDone(); }

eng::Routine AdManager::FirstStart() {
  // The movie holds the game until it ends, as a phone's full-screen player does.
  if (splashPlaying()) co_await eng::WaitFor(splash_);
  // Tested after the wait, so a SkipStartUp call made while the movie plays still takes effect.
  if (skipStartUp_) co_return;
  ShowLoading(true);
  LoadFirstScene();
}

// A handler id of zero or more means a handler is registered, so enabling twice does not add a
// second one. The handler captures this, which is why OnDisabled must remove it before the object
// goes away.
void AdManager::OnEnabled() {
  if (sceneLoadedHandler_ >= 0) return;
  sceneLoadedHandler_ = eng::Engine::Get().AddSceneLoadedHandler(
      [this](const eng::SceneInfo& scene) { OnSceneLoaded(scene.name, scene.buildIndex); });
}

void AdManager::OnDisabled() {
  if (sceneLoadedHandler_ < 0) return;
  eng::Engine::Get().RemoveSceneLoadedHandler(sceneLoadedHandler_);
  sceneLoadedHandler_ = -1;
}

// Removes the handler even if no disable came first; OnDisabled returns at once when there is
// nothing to remove. The instance pointer is cleared only if it still names this object, so a
// manager created later keeps its place.
void AdManager::OnDestroyed() {
  OnDisabled();
  if (instance == this) instance = nullptr;
}

// --- Start-up

void AdManager::ShowLoading(bool show) {
  if (Loading) Loading->SetActive(show);
}

// Chooses between the welcome page and the menu. Without the welcome-gift key it opens that page
// and returns, leaving the menu to be started from elsewhere. Otherwise it works out how long the
// menu should wait for its ad picture and hands that to OpenMenuScene.
void AdManager::LoadFirstScene() {
  Log::Info("------- LoadFirstScene");
  ShowLoading(false);
  if (!Preferences::HasKey(kWelcomeGiftKey)) {
    Log::Info("------Give welcome gift");
    if (WelcomePageHandler::instance)
      WelcomePageHandler::instance->Open();
    else
      Log::Warning("no welcome page in the start-up scene; the menu waits for it");
    return;
  }
  if (IsMenuLoaded) return;
  Log::Info("------OpenMenuScene");
  ShowLoading(true);
  const bool pictureReady = !MenuAdTextures.empty() && MenuAdTextures[0] != nullptr;
  const bool xmlRead = links.xmlDataLoaded && links.xmlDataLoaded();
  // The wait stays 0 when the first picture is ready, or when the configuration was read and its
  // first menu-ad slot is 0. It becomes kMenuWaitSeconds when no picture is there and the
  // configuration is either unread or asks for a menu ad.
  float wait = 0.f;
  if (!xmlRead) {
    if (!pictureReady) {
      wait = kMenuWaitSeconds;
      Log::Error("Call OpenMenuScene from xmldata not loaded after 8sec");
    }
  } else if (Slot(MenuAdInPages, 0) != 0) {
    if (!pictureReady) {
      wait = kMenuWaitSeconds;
      Log::Error("Call OpenMenuScene from xmldata loaded after 8sec");
    }
  } else {
    Log::Info("Admanager call menuscene medu ad disabled case");
  }
  StartOpenMenuScene(wait, false);
}

void AdManager::StartOpenMenuScene(float waitTime, bool IsFromXml) { StartRoutine(OpenMenuScene(waitTime, IsFromXml)); }

// More than one of these routines can be waiting at once, for instance the timed one from
// LoadFirstScene and an early one from the configuration. Whichever gets through the waits first
// loads the menu; the other sees IsMenuLoaded and stops. That is why the flag is tested after both
// waits and not before them, and why nothing may suspend between the test and the assignment.
eng::Routine AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
  Log::Info(std::string("--------- Open Menu Scene") + (IsFromXml ? " (configuration)" : ""));
  co_await eng::WaitSeconds(waitTime);
  // An early start from the configuration may come while the movie still plays.
  if (splashPlaying()) co_await eng::WaitFor(splash_);
  if (IsMenuLoaded) {
    Log::Info("--------- Open Menu Scene menu loaded break");
    co_return;
  }
  CancelCall("OpenMenuScene");
  eng::SceneLoader::LoadScene(kMenuSceneIndex);
  IsMenuLoaded = true;
}

// Only the menu scene takes the loading screen down; any other scene is just logged.
void AdManager::OnSceneLoaded(const std::string& sceneName, int buildIndex) {
  Log::Info("----- scene loaded: " + sceneName + " mode=Single");
  if (buildIndex != kMenuSceneIndex) return;
  ShowLoading(false);
  Log::Info("Adinpages00=" + Str(Slot(AdInPages, 0)) + ":::IsMenuAdOpened=" + (IsMenuadloaded ? "True" : "False"));
}

// Setting IsMenuLoaded as well as the skip flag also stops an OpenMenuScene routine that is
// already waiting, since it tests that flag before it loads.
void AdManager::SkipStartUp() {
  skipStartUp_ = true;
  IsMenuLoaded = true;
  ShowLoading(false);
}

void AdManager::GoToPush() { eng::SceneLoader::LoadScene("PushController"); }

// The last-shown time is set one full interval into the past. With an AdDelay of 30 it becomes
// -30, so RequestAd finds the next ad due at time 0 and preloads at once.
void AdManager::SetDefaultValues() {
  IsMoreGamesOn = 0;
  CurrentMenuAdIndex = -1;
  Sessionpopupopened = false;
  // So that the first ad is not held back by the interval.
  LastAdShownTime = -static_cast<float>(AdDelay);
}

// A file URL needs a full path, so the folder is made absolute first. The error-code overload
// keeps a failure from throwing; the path is then used as it was.
std::string AdManager::BundledConfigHost() {
  std::filesystem::path dir = std::filesystem::path(eng::Application::dataPath()) / "remote";
  std::error_code ec;
  if (auto absolute = std::filesystem::absolute(dir, ec); !ec) dir = absolute;
  return eng::FileUrlOf(dir.generic_string());
}

// Without a reachability hook the device counts as online, so a missing hook does not block ads or
// pop-ups.
bool AdManager::isWifi_OR_Data_Availble() const { return links.internetReachable ? links.internetReachable() : true; }

bool AdManager::Contains(const std::vector<int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// --- Page reports

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
  Log::Info("----- RunActions pageType=" + std::string(PageTypeName(CurrentPage)) + " Currentlevelnumber" + Str(LvlNo) +
            "::CurrentPageName" + CurrentPageName);
  BeginReport(CurrentPage, LvlNo);
  switch (CurrentPage) {
    case PageType::Menu:
      if (SessionCount >= PlayServicesStartFrom) {
        Log::Info("------------ Call PlayServices CheckAutoSignIn");
        Did(links.checkAutoSignIn ? "CheckAutoSignIn" : "CheckAutoSignIn: no game services");
        if (links.checkAutoSignIn) links.checkAutoSignIn();
      } else {
        Did("no sign-in before session " + Str(PlayServicesStartFrom));
      }
      MenuAdRule(0, IsMenuAdOpenedInMenu, false);
      // Preloads for the pages that follow the menu, level selection and upgrade. The InGame case
      // does the same for the three result slots, 3 to 5.
      if (Slot(AdInPages, 1) == 2 || Slot(AdInPages, 2) == 3)
        RequestAd();
      else
        Did("no preload: no interstitial on level selection or upgrade");
      CallLater("Opensessionbasedpopups", PopUpDelayTime);
      Did("Opensessionbasedpopups in " + DelayText(PopUpDelayTime));
      RequestRewardVideo();
      FunnelMarker("MenuEvent", "Menu");
      break;
    case PageType::LvlSelection:
      CurrentPageName = "LevelSelection";
      RequestRewardVideo();
      if (Slot(AdInPages, 1) == 2)
        ScheduleShowAd("--- LS Ad", LsAdDelay);
      else
        NoAdOnPage(1);
      MenuAdRule(1, IsMenuAdOpenedInLvlSelection, false);
      FunnelMarker("LevelSelectionEvent", "LevelSelection");
      break;
    case PageType::Upgrade:
      RequestRewardVideo();
      if (Slot(AdInPages, 2) == 3)
        ScheduleShowAd("--- upgrade Ad", LsAdDelay);
      else
        NoAdOnPage(2);
      MenuAdRule(2, IsMenuAdOpenedInUpgrade, false);
      FunnelMarker("UpgradeEvent", "Upgrade");
      break;
    case PageType::InGame:
      RequestRewardVideo();
      if (Slot(AdInPages, 3) == 4 || Slot(AdInPages, 4) == 5 || Slot(AdInPages, 5) == 6)
        RequestAd();
      else
        Did("no preload: no interstitial on a result page");
      // Levels up to 9 have a marker each, such as 3_Start, while later levels share StartEvent.
      // As FunnelMarker records a key once, level 10 and level 25 together give a single start
      // marker; the Complete and Fail markers split the same way.
      if (LvlNo > 9)
        FunnelMarker("StartEvent", "Start");
      else
        FunnelMarker(Str(LvlNo) + "_Start", Str(LvlNo) + "_Start");
      break;
    // LC, LF and PreLF schedule the interstitials for a result, and LC also the share pop-up.
    // LCPage and LFPage handle the menu ad and the markers, and LCPage the achievements and score
    // as well.
    case PageType::LC:
      CurrentPageName = "Complete";
      Did(CheckAndDisplayPopUp(LvlNo) ? "ShowSharePopUp in " + DelayText(PopUpDelayTime) : "share pop-up not due");
      if (Slot(AdInPages, 3) == 4)
        ScheduleShowAd("--- LC Ad", LcAdDelay);
      else
        NoAdOnPage(3);
      break;
    case PageType::LF:
      CurrentPageName = "Fail";
      if (Slot(AdInPages, 5) == 6)
        ScheduleShowAd("--- LF Ad", LfAdDelay);
      else
        NoAdOnPage(5);
      break;
    case PageType::PreLF:
      if (Slot(AdInPages, 4) == 5)
        ScheduleShowAd("--- PLF Ad", PreLfAdDelay);
      else
        NoAdOnPage(4);
      break;
    case PageType::LCPage:
      CurrentPageName = "Complete";
      Did("UnlockAchievements " + Str(LvlNo));
      UnlockAchievements(LvlNo);
      // A score of zero or less is not submitted.
      if (score >= 1) {
        Did("SubmitScore " + Str(score));
        SubmitScore(score);
      }
      if (LvlNo <= 9)
        FunnelMarker(Str(LvlNo) + "_Complete", Str(LvlNo) + "_Complete");
      else
        FunnelMarker("CompleteEvent", "Complete");
      MenuAdRule(3, IsMenuAdOpenedInLC, true);
      break;
    case PageType::LFPage:
      CurrentPageName = "Fail";
      if (LvlNo <= 9)
        FunnelMarker(Str(LvlNo) + "_Fail", Str(LvlNo) + "_Fail");
      else
        FunnelMarker("FailEvent", "Fail");
      // The two setting lists number the pages differently: the fail page is slot 4 in
      // MenuAdInPages but slot 5 in AdInPages, where slot 4 belongs to PreLF.
      MenuAdRule(4, IsMenuAdOpenedInLF, true);
      break;
    case PageType::PLFToLF:
    case PageType::PLFToGame:
    case PageType::PauseReset:
      break;
    default:
      Log::Warning("RunActions: unknown page " + Str(static_cast<int>(CurrentPage)) + "; only analytics is told");
      break;
  }
  Did(std::string("analytics") + (links.flurryPageEvent ? "" : ": no Flurry") +
      (links.firebasePageEvent ? "" : ": no Firebase"));
  // The report ends before the analytics hooks run, so the note about which of them are missing
  // has to be made above this line.
  inReport_ = false;
  if (links.flurryPageEvent) links.flurryPageEvent(CurrentPage, LvlNo, score);
  if (links.firebasePageEvent) links.firebasePageEvent(CurrentPage, LvlNo);
}

// Only the delay is fixed here. Whether an ad may show is judged when ShowAd runs, against the
// session and clock of that moment.
void AdManager::ScheduleShowAd(const char* logLine, float delay) {
  Log::Info(logLine);
  CallLater("ShowAd", delay);
  RememberShowAd(delay);
  Did("ShowAd in " + DelayText(delay));
}

// Opens the current menu ad if the page's slot is exactly 1, a picture exists at the current index
// and the page has not had its ad. openedFlag belongs to the calling page and is set after the
// hook was called, so a missing hook leaves the page able to try again. The result pages pass true
// for alwaysSetFlag; the others set the flag only if IsMenuAdOnlyOnce is 1.
void AdManager::MenuAdRule(size_t slot, bool& openedFlag, bool alwaysSetFlag) {
  // The test for a negative index must come before the cast to size_t, which would turn -1 into a
  // huge number.
  if (Slot(MenuAdInPages, slot) != 1 || CurrentMenuAdIndex == -1 || MenuAdTextures.empty() || CurrentMenuAdIndex < 0 ||
      static_cast<size_t>(CurrentMenuAdIndex) >= MenuAdTextures.size() || !MenuAdTextures[CurrentMenuAdIndex] ||
      openedFlag) {
    Did(Slot(MenuAdInPages, slot) != 1 ? "no menu ad on this page"
        : openedFlag                   ? "menu ad opened here already"
                                       : "menu ad: no picture");
    return;
  }
  if (!links.openMenuAd) {
    Log::Warning("Menu ad due but the menu-ad page is missing; not shown");
    Did("menu ad: no menu-ad page");
    return;
  }
  Did("menu ad " + Str(CurrentMenuAdIndex));
  links.openMenuAd(CurrentMenuAdIndex);
  if (alwaysSetFlag || IsMenuAdOnlyOnce == 1) openedFlag = true;
}

// Each key passes once per installation, because it is kept in the preferences; later calls with
// the same key return at once.
void AdManager::FunnelMarker(const std::string& key, const std::string& event) {
  if (Preferences::HasKey(key)) return;
  Did("marker " + key);
  StartRoutine(PassEvent(event));
  Preferences::SetInt(key, 1);
}

// The text is taken by value so that the coroutine holds its own copy; a reference could outlive
// the caller's string.
eng::Routine AdManager::PassEvent(std::string Buttonref) {
  Log::Info("---- PassEvent Buttonref=" + Buttonref);
  co_await eng::NextFrame();
}

// --- Interstitials

void AdManager::ShowAd() {
  Log::Info("------------ Show Ad ----------- AdIndexAtRAdsList=" + Str(AdIndexAtRAdsList));
  SessionCount = Preferences::GetInt(kSessionCountKey, 1);
  const float now = eng::GameTime::now();
  const InterstitialGates gates = GatesAt(SessionCount, now);
  BeginInterstitial(gates);
  if (SessionCount < AdsStartFromSession) {
    Log::Info("------- Ads start from session " + Str(AdsStartFromSession) + "; this is session " + Str(SessionCount));
    return;
  }
  if (*gates.closedBy) {
    Log::Error("------- Wait for addelay or Ads Not Activated");
    return;
  }
  // Reached only with an empty closedBy, so whatever computes the gates has to close them when the
  // index does not fit the list.
  const int code = RotationAdsList[AdIndexAtRAdsList];
  if (code == AdNetworkCode::AdMob || code == AdNetworkCode::EngineAds || code == AdNetworkCode::AudienceNetwork) {
    if (networks)
      networks->ShowInterstitial(code);
    else
      Log::Info("------ No ads to show");
  } else {
    Log::Info("----------- Ads Not Activated");
  }
  // The interval and the rotation advance whether or not anything showed.
  LastAdShownTime = now;
  // Advance counts its steps in this counter and stops at the list's length, so it must start from
  // zero for a full search.
  RotationAdCheckCount = 0;
  setNextInterstitialAdIndex();
}

// Preloads the next interstitial, halfway through what remains of the interval if the last ad was
// recent. With the last ad at 100, an AdDelay of 60 and the clock at 120, the next is due at 160,
// so the request goes out in 20 seconds. A request still pending is cancelled first, so they do
// not pile up.
void AdManager::RequestAd() {
  Log::Info("-------AdManager RequestAd");
  if (!isWifi_OR_Data_Availble()) {
    Did("RequestAd: no internet");
    return;
  }
  CancelCall("RequestAdWithDelay");
  const float now = eng::GameTime::now();
  const float due = LastAdShownTime + static_cast<float>(AdDelay);
  if (now < due) {
    CallLater("RequestAdWithDelay", (due - now) * 0.5f);
    Did("RequestAdWithDelay in " + DelayText((due - now) * 0.5f));
  } else {
    Did("RequestAdWithDelay now");
    RequestAdWithDelay();
  }
}

// Asks the network at the current index, the one ShowAd will use, since the rotation moves on only
// after a show. Each way out leaves its reason and time in LastPreload.
void AdManager::RequestAdWithDelay() {
  try {
    Log::Info("--- Request AdWith Delay SessionCount=" + Str(SessionCount) +
              "::AdsStartFromSession=" + Str(AdsStartFromSession));
    SessionCount = Preferences::GetInt(kSessionCountKey, 1);
    const std::string at = " at " + DelayText(eng::GameTime::now());
    if (SessionCount < AdsStartFromSession) {
      LastPreload = "none before session " + Str(AdsStartFromSession) + at;
      return;
    }
    if (!networks) {
      LastPreload = "no ad network" + at;
      return;
    }
    networks->RearmInterstitialFallback();
    if (RotationAdsList.empty() || AdIndexAtRAdsList < 0 ||
        static_cast<size_t>(AdIndexAtRAdsList) >= RotationAdsList.size()) {
      LastPreload = "no rotation entry" + at;
      return;
    }
    const int code = RotationAdsList[AdIndexAtRAdsList];
    // EngineAds needs no preload.
    const bool preloads = code == AdNetworkCode::AdMob || code == AdNetworkCode::AudienceNetwork;
    LastPreload = std::string(AdNetworkName(code)) + (preloads ? " asked" : ": nothing to ask") + at;
    if (preloads) networks->RequestInterstitial(code);
  } catch (const std::exception& e) {
    Log::Info(std::string("Request Ad With Delay exception=") + e.what());
    LastPreload = std::string("exception: ") + e.what();
  }
}

void AdManager::RequestRewardVideo() {
  Log::Info("Reward ad request");
  Did("RequestRewardVideo");
  if (!networks) return;
  // The try block encloses the whole loop, so an exception from one network also ends the requests
  // to those after it.
  try {
    for (int code : RotationVideoAdsList)
      if (code == AdNetworkCode::AdMob || code == AdNetworkCode::AudienceNetwork) networks->RequestRewardedVideo(code);
  } catch (const std::exception& e) {
    Log::Info(std::string("Request Ad With Delay exception=") + e.what());
  }
}

// --- Rotation

void AdManager::Advance(const std::vector<int32_t>& list, int32_t& index, int32_t& counter) {
  const int32_t count = static_cast<int32_t>(list.size());
  do {
    counter += 1;
    index += 1;
    if (index >= count) index = 0;
    if (count <= 0) break;
  } while (list[index] == 0 && counter < count);
}

void AdManager::setNextInterstitialAdIndex() { Advance(RotationAdsList, AdIndexAtRAdsList, RotationAdCheckCount); }

void AdManager::setNextVideoAdIndex() { Advance(RotationVideoAdsList, AdIndexAtVideoRAdsList, RotationVideoAdCheckCount); }

// Starting from -1 lets the first advance land on slot 0 if that is in use. It should run again
// when the lists change, because the old indices refer to the old lists; the ad types are set up
// only when the configuration has arrived.
void AdManager::SetInitialAdIndex(bool IsGotXmlData) {
  Log::Info("---- SetInitialAdIndex");
  AdIndexAtRAdsList = -1;
  AdIndexAtVideoRAdsList = -1;
  RotationAdCheckCount = 0;
  setNextInterstitialAdIndex();
  RotationVideoAdCheckCount = 0;
  setNextVideoAdIndex();
  if (networks) {
    networks->SetEngineAdsFallbacks(Contains(RotationAdsList, AdNetworkCode::EngineAds),
                                    Contains(RotationVideoAdsList, AdNetworkCode::EngineAds));
    if (IsGotXmlData) networks->InitAdTypes();
  }
}

void AdManager::SetCurrentMenuAdIndex() {
  // The loop below ends only at a picture, so this early return is what keeps it from running
  // forever when all entries are null or the list is empty. With pictures at 0 and 2, an index of
  // 0 moves to 2 and the next call wraps back to 0.
  if (std::none_of(MenuAdTextures.begin(), MenuAdTextures.end(), [](const auto& t) { return t != nullptr; })) return;
  const int32_t count = static_cast<int32_t>(MenuAdTextures.size());
  for (;;) {
    CurrentMenuAdIndex += 1;
    if (CurrentMenuAdIndex >= count || CurrentMenuAdIndex < 0) CurrentMenuAdIndex = 0;
    if (MenuAdTextures[CurrentMenuAdIndex]) break;
    Log::Error("MenuAdTexture null");
  }
  Log::Warning("CurrentMenuAdIndex=" + Str(CurrentMenuAdIndex));
}

// Opens the daily reward at most once until Sessionpopupopened is reset. The flag is set only
// after the hook was called.
void AdManager::Opensessionbasedpopups() {
  if (Sessionpopupopened || SessionCount < DailyRewardStartFromSessionCount) {
    LastSessionPopUp =
        Sessionpopupopened ? "opened already" : "before session " + Str(DailyRewardStartFromSessionCount);
    return;
  }
  // Absent from this scene: a later menu report tries again.
  if (!links.enableDailyrewardpopup) {
    LastSessionPopUp = "no daily-reward pop-up here";
    return;
  }
  LastSessionPopUp = "daily reward opened";
  links.enableDailyrewardpopup();
  Sessionpopupopened = true;
}

// --- Level-complete rifle offer

void AdManager::CheckUpgradeUnlockPopup(int LvlNo, UpgradeUnlockCallback SuccessCallback) {
  UpgradeSuccessEvent = std::move(SuccessCallback);
  bool opened = false;
  if (links.openUpgradeUnlockPopup && Contains(Watchvideoupgradelevelcomplete, LvlNo))
    opened = links.openUpgradeUnlockPopup(LvlNo);
  if (!opened) UpgradeUnlockPopupCheckDone();
}

void AdManager::UpgradeUnlockPopupCheckDone() {
  // Cleared before the call: the continuation may start another check.
  if (auto cb = std::exchange(UpgradeSuccessEvent, nullptr)) cb();
}

// --- Rewarded videos

void AdManager::ShowRewardVideo(int coins, RewardType type) {
  Log::Info("------------ ShowRewardVideo Ad ----------- AdIndexAtVideoRAdsList=" + Str(AdIndexAtVideoRAdsList));
  VideoRewardCoins = coins;
  VideoRewardType = type;
  ShowVideoAtCurrentTurn();
}

void AdManager::ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback) {
  Log::Info("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList=" +
            Str(AdIndexAtVideoRAdsList));
  // There is room for one waiting callback; a new request replaces the earlier one without calling
  // it.
  RewardSuccessEvent = std::move(SuccessCallback);
  ShowVideoAtCurrentTurn();
}

void AdManager::ShowVideoAtCurrentTurn() {
  if (AdIndexAtVideoRAdsList >= 0 && !RotationVideoAdsList.empty() &&
      static_cast<size_t>(AdIndexAtVideoRAdsList) < RotationVideoAdsList.size()) {
    const int code = RotationVideoAdsList[AdIndexAtVideoRAdsList];
    if (code == AdNetworkCode::AdMob || code == AdNetworkCode::EngineAds || code == AdNetworkCode::AudienceNetwork) {
      if (networks) {
        networks->ShowRewardedVideo(code);
      } else if (code == AdNetworkCode::AdMob) {
        // What the waterfall says when no network has a video loaded.
        ShowToast("--------- Video not ready to display");
        Log::Info("---------- No rewarded video loaded");
      } else {
        ShowToast("Video not ready to display");
      }
    } else {
      Log::Info("------ Rewarded video turn on code " + Str(code) + ": not active, nothing shown");
    }
    // The next request takes the next network, whether or not this one showed.
    RotationVideoAdCheckCount = 0;
    setNextVideoAdIndex();
  }
  // With no network nobody else would report an outcome, so a failure is reported here and a
  // waiting caller can go on. The rotation has moved by now, so a callback that asks for another
  // video gets the next turn.
  if (!networks) {
    Log::Info("------ No ad network: the video was not watched");
    VideoWatchedSuccessfully(false);
  }
}

// A waiting callback takes the outcome alone; the general hook hears of it only when there is
// none. The callback is moved out before it is called, so it may itself request another video and
// store a new one.
void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
  if (RewardSuccessEvent) {
    auto cb = std::exchange(RewardSuccessEvent, nullptr);
    cb(isRewarded);
    return;
  }
  if (links.videoRewardCallback) {
    links.videoRewardCallback(isRewarded);
  } else if (isRewarded && VideoRewardType == RewardType::Coins) {
    Log::Warning("A coin video was watched but no reward handler exists; " + Str(VideoRewardCoins) +
                 " coins not paid");
  }
}

// --- Rate and share

void AdManager::ShowRatePopWithCallback(int LvlNo, RatePopupCallback SuccessCallback) {
  Log::Info("------------ ShowRatePopWithCallback ---------- lvlno=" + Str(LvlNo));
  RateSuccessEvent = std::move(SuccessCallback);
  CheckAndDisplayRatePopUp(LvlNo);
}

// Returns true when the pop-up has been scheduled, and the caller's callback then waits for it.
// When offline, on a level not listed or already rated, the callback runs at once, before false is
// returned. The rated mark is stored as text, and a missing one counts as not rated.
bool AdManager::CheckAndDisplayRatePopUp(int LvlNo) {
  if (isWifi_OR_Data_Availble() && Contains(RatingPopInLevels, LvlNo) &&
      Preferences::GetString(kIsRatedKey, "false") == "false") {
    CallLater("ShowRatePopUp", PopUpDelayTime);
    return true;
  }
  RatePopupCheckDone();
  return false;
}

void AdManager::RatePopupCheckDone() {
  if (auto cb = std::exchange(RateSuccessEvent, nullptr)) cb();
}

void AdManager::ShowRatePopUp() {
  if (links.openRatePopUp) {
    links.openRatePopUp();
    return;
  }
  // A waiting page must not wait for a pop-up that cannot open.
  Log::Warning("ShowRatePopUp: the rate pop-up is missing; continuing without it");
  RatePopupCheckDone();
}

// Follows the same conditions as the rate pop-up, but nobody waits for its end, so there is no
// callback to run when it is not due.
bool AdManager::CheckAndDisplayPopUp(int LvlNo) {
  if (isWifi_OR_Data_Availble() && Contains(SharingPopInLevels, LvlNo) &&
      Preferences::GetString(kIsFBSharedKey, "false") == "false") {
    CallLater("ShowSharePopUp", PopUpDelayTime);
    return true;
  }
  return false;
}

void AdManager::ShowSharePopUp() {
  if (links.openSharePopUp)
    links.openSharePopUp();
  else
    Log::Warning("ShowSharePopUp: the share pop-up is missing");
}

// --- Forwarding

void AdManager::ShowLeaderBoards() {
  if (links.showLeaderBoards) links.showLeaderBoards();
}

void AdManager::ShowAchievements() {
  if (links.showAchievements) links.showAchievements();
}

void AdManager::UnlockAchievements(int LvlNo) {
  if (links.unlockAchievement) links.unlockAchievement(LvlNo);
}

// Unlike the silent forwards above, a missing hook is logged here, because the score is dropped
// and not kept for later.
void AdManager::SubmitScore(int score) {
  if (links.submitScoreToLB)
    links.submitScoreToLB(score);
  else
    Log::Info("SubmitScore " + Str(score) + ": no game services; not submitted");
}

void AdManager::ShowToast(const std::string& msg) {
  if (links.showToast)
    links.showToast(msg);
  else
    Log::Info("Toast: " + msg);
}

void AdManager::ShowMoreGames() {
  if (MoreGamesUrl.empty()) {
    Log::Warning("ShowMoreGames: no developer page link is set");
    return;
  }
  if (links.openURL)
    links.openURL(MoreGamesUrl);
  else
    Log::Warning("ShowMoreGames: no browser to open " + MoreGamesUrl);
}

void AdManager::ShowSocialBtns() {
  if (links.openSocialBtns) links.openSocialBtns();
}

void AdManager::HideSocialBtns() {
  if (links.closeSocialBtns) links.closeSocialBtns();
}

void AdManager::ShowLCMoreGames() {
  if (links.openMoreGames) links.openMoreGames();
}

void AdManager::HideLCMoreGames() {
  if (links.closeMoreGames) links.closeMoreGames();
}

void AdManager::Termsofserviceuttonfunction() {
  Log::Info("Termsofservice button click url=" + Termofserviceurl);
  OpenPage(Termofserviceurl, "terms of service");
}

void AdManager::Privacypolicybuttonfunction() {
  Log::Info("privacypolicy button click url=" + Privacypolicyurl);
  OpenPage(Privacypolicyurl, "privacy policy");
}

// The empty address is tested first, so the log tells a missing setting apart from a missing
// browser.
void AdManager::OpenPage(const std::string& url, const char* what) {
  if (url.empty())
    Log::Warning(std::string("no ") + what + " page is configured; nothing opened");
  else if (links.openURL)
    links.openURL(url);
  else
    Log::Warning(std::string("no browser to open the ") + what + " page " + url);
}

// --- Dump

void RegisterAdManagerDump() {
  // The manager is looked up each time a dump is taken, not at registration, so this may be
  // registered before one exists. With no manager the dump holds just instance set to false.
  eng::StateDump::Register("AdManager", [] {
    nlohmann::json j;
    AdManager* a = AdManager::instance;
    j["instance"] = a != nullptr;
    if (!a) return j;
    j["SessionCount"] = a->SessionCount;
    j["IsMenuLoaded"] = a->IsMenuLoaded;
    j["splashPlaying"] = a->splashPlaying();
    j["loadingShown"] = a->Loading != nullptr && a->Loading->selfActive();
    j["Allpopups"] = a->Allpopups.size();
    j["MenuAdUrl"] = a->MenuAdUrl;
    j["AllCommonUrl"] = a->AllCommonUrl;
    j["ConfigHostUrl"] = a->ConfigHostUrl;
    j["LastAdShownTime"] = a->LastAdShownTime;
    j["AdDelay"] = a->AdDelay;
    j["AdStartdelay"] = a->AdStartdelay;
    j["RateCoins"] = a->RateCoins;
    j["ShareCoins"] = a->ShareCoins;
    j["AdIndexAtRAdsList"] = a->AdIndexAtRAdsList;
    j["AdIndexAtVideoRAdsList"] = a->AdIndexAtVideoRAdsList;
    j["CurrentPageName"] = a->CurrentPageName;
    j["CurrentMenuAdIndex"] = a->CurrentMenuAdIndex;
    j["Sessionpopupopened"] = a->Sessionpopupopened;
    j["networks"] = a->networks != nullptr;
    // Looks the call up by its operation name, so it is true between ScheduleShowAd and the moment
    // ShowAd runs.
    j["pendingShowAd"] = a->HasPendingCall("ShowAd");
    // These three tell whether a caller is still waiting for its callback; each goes false once
    // the callback has been taken out to run.
    j["pendingVideo"] = static_cast<bool>(a->RewardSuccessEvent);
    j["pendingRate"] = static_cast<bool>(a->RateSuccessEvent);
    j["pendingUpgrade"] = static_cast<bool>(a->UpgradeSuccessEvent);
    j["pacing"] = AdManagerPacingDump(*a);
    return j;
  });
}
