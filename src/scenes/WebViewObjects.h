#pragma once
// The objects of the web-view plug-in's game side, kept for the whole run: "WebViewController"
// (toasts, the more-games and exit pages; the plug-in calls it back by this name) and
// "ExitPopCanvas", the in-game exit pop-up with its ExitPopHandler, which owns the back key.
// On the desktop it also installs the plug-in itself (eng::webview). Each does nothing when it
// exists already.
namespace scenes {

void InstallDesktopWebViewPlugin();
void CreateWebViewController();
void CreateExitPopUp();

}  // namespace scenes
