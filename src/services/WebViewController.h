#pragma once
// The game's side of the web-view plug-in: toasts, the more-games and exit pages, and the back
// key's page handling. Every outgoing call is a static call of the plug-in class through the
// native bridge; the plug-in calls back through OpenLink, ExitApp and zarvohideWebView of this
// object (by name, one text each). A failing plug-in call is not caught here: the bridge's error
// goes on to the caller.
#include <string>

#include "core/Component.h"

class WebViewController : public eng::Component {
 public:
  static WebViewController* instance;
  // The plug-in's class, as the phone knows it, and the object it calls back.
  static constexpr const char* kPluginClass = "com.qerva.webviewhandler.WebViewActivity";
  static constexpr const char* kObjectName = "WebViewController";

  bool showWebView = false;   // the more-games page is up
  bool showExitView = false;  // the exit page is up

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // Hands both page addresses (AdManager::ExitLink, MgLink) to the plug-in ahead of time.
  void LoadDummyUrls();
  void ShowToastMsg(const std::string& msg);
  void ShowMoreGames();
  void BackPressedAction();

  // Callbacks of the plug-in.
  void OpenLink(const std::string& str);
  void ExitApp(const std::string& str);
  void zarvohideWebView(const std::string& str);
};

// The `WebViewController` dump section: whether it exists and its two flags.
void RegisterWebViewControllerDump();
