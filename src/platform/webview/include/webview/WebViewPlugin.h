#pragma once
// The desktop's own implementation of the phone plug-in that shows toasts and full-screen web
// views over the game and shares links. The game names the class (its setting) and the scene
// object the plug-in calls back; the plug-in knows nothing else of the game.
//
// Static methods of the class (arguments in this order; anything else throws BridgeError):
//   SetToastObj()                      prepares the toasts
//   ShowToastMessage(text)             a short toast over the game (2 s; at most 4 stacked)
//   LoadDummyExitView(url)             the exit page's address, fetched ahead of time
//   LoadDummyMoreGamesView(url)        the more-games page's address, fetched ahead of time
//   showExitView(url, appId)           the exit page full screen over the game
//   showMoreGamesView(url, appId)      the more-games page full screen over the game
//   hideWebView()                      closes the page that is up (no callback)
//   FBShare(url)                       opens the social network's share page for url in the browser
//   shareIt(reason)                    opens the game's share link in the browser (reason: a number)
// Callbacks, posted through NativeBridge::PostMessage to the callback object, one text each:
//   OpenLink(package)   a promoted game was picked (SCHEME://open?id=PACKAGE)
//   ExitApp("")         the player confirmed leaving (SCHEME://exit)
//   zarvohideWebView("") the player closed the page (SCHEME://close)
//
// A page is fetched with the web module (http, https, file; its caps), laid out by litehtml and
// drawn through the renderer over the UI; it scrolls by dragging; http and https links open in
// the browser (web::Links::Open). The view takes pointers and touches from the game but leaves it
// the back key. Headless runs lay pages out and draw nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::webview {

struct WebViewPluginSettings {
  std::string className;       // the native class the game calls
  std::string callbackObject;  // the scene object whose operations the callbacks call
  std::string scheme = "zarvo";
  std::string shareLink;       // what shareIt shares (the game's store page)
  std::string shareBase = "https://www.facebook.com/sharer/sharer.php?u=";
  double toastSeconds = 2.0;
};

// Registers the class with the current engine's bridge and adds the service that runs it. Again
// on the same engine: the settings are replaced.
void InstallWebViewPlugin(const WebViewPluginSettings& settings);
// The `webview` dump section (Status()) and the script command `webview press HREF` /
// `webview scroll CSS_PIXELS`; registered with the program's commands, before the plug-in is.
void RegisterWebViewCommands();
bool WebViewPluginInstalled();

// What the plug-in is showing, for the game's tests and the dump.
struct WebViewStatus {
  bool open = false;
  std::string kind;   // "exit", "moregames" or ""
  std::string url;
  std::string state;  // "loading", "shown", "failed" or ""
  std::string error;  // why the page failed
  float scroll = 0;   // CSS pixels from the top
  int pageHeight = 0;
  int links = 0;
  std::string lastLink;         // the last link pressed, as written
  std::string lastLinkOutcome;  // "exit", "close", "open", "browser", "refused: REASON"
  std::string exitUrl, moreGamesUrl;
  uint64_t toastCount = 0;
  std::vector<std::string> toasts;  // on screen now
  std::vector<std::string> recentToasts;  // the last 16 shown
};
WebViewStatus Status();

// The first link of the page that is up whose address, as written, is `href`, pressed as the
// player would (a press and release at its centre, through the input). False when none is shown.
bool PressLink(const std::string& href);
// The links of the page that is up where they are on the screen now (pixels, origin top left).
struct LinkBox {
  std::string href;
  float x = 0, y = 0, w = 0, h = 0;
};
std::vector<LinkBox> LinkBoxes();
// Drags the page up by `cssPixels` (negative: down), as a finger would.
void ScrollBy(float cssPixels);

}  // namespace eng::webview
