/*
 * Records level progress under names built from the level number, such as "12-Start". OnFirstFrame
 * configures and begins the service and records two opening events; after that,
 * SetGameAnalyticsEvent uses preference keys to avoid recording a level's start or completion
 * again.
 */
#include "services/FlurryHandler.h"

#include "ads/AllAdsHandler.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"

using eng::Log;
using eng::Preferences;
using eng::sdk::RecordOutcomeName;

FlurryHandler* FlurryHandler::Instance = GameStatic(&Instance, "FlurryHandler::Instance", nullptr);

void FlurryHandler::OnCreated() { Instance = this; }

void FlurryHandler::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void FlurryHandler::OnFirstFrame() {
  service_.Configure({.crashReports = true, .verboseLog = true, .appVersion = "1.0"});
  const std::string key = AllAdsHandler::instance ? AllAdsHandler::instance->FLURRY_ANDROID_API_KEY : std::string();
  service_.Begin(key);
  Log::Info("AgentVersion: " + std::to_string(eng::sdk::EventService::ToolVersion()));
  Log::Info("ReleaseVersion: " + eng::sdk::EventService::BuildName());
  service_.ReportLocation(true);
  const auto status = service_.Record("Zarvo Event");
  Log::Info(std::string("Log Zarvo Event status: ") + RecordOutcomeName(status));
  const auto timed = service_.RecordTimed("Zarvo Event Params Timed", {{"Author", "Flurry"}, {"Status", "Registered"}});
  Log::Info(std::string("Log Zarvo Event with parameters timed status: ") + RecordOutcomeName(timed));
  // Ends the timed event begun just above; the name has to be the same one.
  service_.FinishTimed("Zarvo Event Params Timed");
}

void FlurryHandler::SetGameAnalyticsEvent(PageType CurrentPage, int LvlNo, int score) {
  Log::Info("-------------- SetGameAnalyticsEvent pagetype=" + std::string(PageTypeName(CurrentPage)));
  const std::string level = std::to_string(LvlNo);
  switch (CurrentPage) {
    case PageType::InGame:
      // Only the key's presence counts, not its value. Level 3 uses "Level3" for its start and
      // "LC3" for its completion, so recording one does not block the other.
      if (!Preferences::HasKey("Level" + level)) {
        service_.Record(level + "-Start");
        Preferences::SetInt("Level" + level, LvlNo);
      }
      break;
    case PageType::LC:
      if (!Preferences::HasKey("LC" + level)) {
        service_.Record(level + "-Complete");
        Preferences::SetInt("LC" + level, LvlNo);
      }
      break;
    case PageType::LF:
      // No key is kept here, so every failed attempt is recorded.
      service_.Record(level + "-Fail");
      break;
    default:
      break;
  }
}

void FlurryHandler::SetCloseAppEvent() { service_.Record("CloseApp"); }
