/*
 * Forwards page and toast requests to the plug-in and tracks in two flags which page is up. The
 * back key reads those flags to choose between hiding a page and opening the exit page. They are
 * set after the plug-in call returns, so a call that throws leaves them as they were.
 */
#include "services/WebViewController.h"

#include "ads/AdManager.h"
#include "bridge/NativeBridge.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "web/Links.h"

using eng::Log;
namespace bridge = eng::bridge;

WebViewController* WebViewController::instance = GameStatic(&instance, "WebViewController::instance", nullptr);

namespace {

void CallPlugin(const char* method, bridge::Arguments args = {}) {
  bridge::NativeBridge::Get().CallStatic(WebViewController::kPluginClass, method, args);
}

std::string Identifier() { return std::string(kApplicationIdentifier); }

}  // namespace

void WebViewController::OnCreated() {
  instance = this;
  // The plug-in finds these operations by their text names, so renaming a method must not change
  // the strings.
  DefineOperation("OpenLink", [this](const std::string& s) { OpenLink(s); });
  DefineOperation("ExitApp", [this](const std::string& s) { ExitApp(s); });
  DefineOperation("zarvohideWebView", [this](const std::string& s) { zarvohideWebView(s); });
}

void WebViewController::OnFirstFrame() { CallPlugin("SetToastObj"); }

void WebViewController::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

// Without an AdManager both calls still go out, with empty addresses.
void WebViewController::LoadDummyUrls() {
  AdManager* ads = AdManager::instance;
  const std::string exitLink = ads ? ads->ExitLink : "";
  const std::string mgLink = ads ? ads->MgLink : "";
  CallPlugin("LoadDummyExitView", {exitLink});
  CallPlugin("LoadDummyMoreGamesView", {mgLink});
}

void WebViewController::ShowToastMsg(const std::string& msg) {
  Log::Info("----------- callToShowToastMsg");
  CallPlugin("ShowToastMessage", {msg});
}

void WebViewController::ShowMoreGames() {
  CallPlugin("showMoreGamesView", {AdManager::instance ? AdManager::instance->MgLink : "", Identifier()});
  showWebView = true;
}

// One press does one thing: it hides the more-games page, else hides the exit page, else opens the
// exit page. From the plain game, a first press opens the exit page and a second closes it.
void WebViewController::BackPressedAction() {
  if (showWebView) {
    CallPlugin("hideWebView");
    showWebView = false;
  } else if (showExitView) {
    CallPlugin("hideWebView");
    showExitView = false;
  } else {
    CallPlugin("showExitView", {AdManager::instance ? AdManager::instance->ExitLink : "", Identifier()});
    showExitView = true;
  }
}

// The text is a bare application id; the store scheme is put in front of it here.
void WebViewController::OpenLink(const std::string& str) {
  Log::Info("---------- OpenLink=" + str);
  eng::web::Links::Open("market://details?id=" + str);
}

void WebViewController::ExitApp(const std::string&) {
  Log::Info("----------ExitApp---");
  bridge::NativeActivity& activity = bridge::NativeBridge::Get().CurrentActivity();
  activity.MoveTaskToBack(true);
  activity.Finish();
}

// Just clears the flags and sends no hideWebView. Without it the next back press would be spent on
// hiding instead of opening the exit page.
void WebViewController::zarvohideWebView(const std::string&) {
  Log::Info("----------zarvohidewebview---");
  showWebView = false;
  showExitView = false;
}

void RegisterWebViewControllerDump() {
  eng::StateDump::Register("WebViewController", [] {
    nlohmann::json j;
    j["exists"] = WebViewController::instance != nullptr;
    if (WebViewController::instance) {
      j["showWebView"] = WebViewController::instance->showWebView;
      j["showExitView"] = WebViewController::instance->showExitView;
    }
    return j;
  });
}
