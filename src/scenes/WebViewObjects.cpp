/*
 * Sets up the web-view plug-in, the object it calls back and the exit pop-up; a step whose result
 * already exists does nothing. The plug-in's settings and the controller use the same object name,
 * which is how callbacks find their target. The controller step also gives AdManager and
 * XMLLoadHandler their links to it, so both objects must exist before it runs.
 */
#include "scenes/WebViewObjects.h"

#include "ads/AdManager.h"
#include "ads/KeepAliveOnLoad.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "scenes/MenuLook.h"
#include "services/ExitPopHandler.h"
#include "services/WebViewController.h"
#include "services/XMLLoadHandler.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "webview/WebViewPlugin.h"

namespace scenes {

namespace {
// Over the shared pop-ups (950) and under the save notice's line (1000).
constexpr int kExitPopSortOrder = 960;
}  // namespace

void InstallDesktopWebViewPlugin() {
  if (eng::webview::WebViewPluginInstalled()) return;
  eng::webview::WebViewPluginSettings s;
  // The callback name is the constant that CreateWebViewController gives its object; the two must
  // stay the same.
  s.className = WebViewController::kPluginClass;
  s.callbackObject = WebViewController::kObjectName;
  s.scheme = "zarvo";
  s.shareLink = "https://play.google.com/store/apps/details?id=" + std::string(kApplicationIdentifier);
  eng::webview::InstallWebViewPlugin(s);
}

namespace {
// Inside a scene's build the components are not created yet: their objects are found by name.
template <typename T>
T* Find(const char* objectName) {
  // Null both when no object has the name and when the object lacks the component.
  eng::SceneObject* go = eng::Engine::Get().FindByName(objectName, true);
  return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

void CreateWebViewController() {
  // Returning here also skips the links below, so they are set only by the call that creates the
  // controller.
  if (Find<WebViewController>(WebViewController::kObjectName)) return;
  eng::Engine& e = eng::Engine::Get();
  eng::SceneObject* go = e.CreateObject(WebViewController::kObjectName);
  go->AddComponent<KeepAliveOnLoad>();
  go->AddComponent<WebViewController>();
  // The lambda looks the controller up when it is called, not now; a toast asked for while the
  // instance is null is dropped.
  if (auto* ads = Find<AdManager>("AdManager"))
    ads->links.showToast = [](const std::string& msg) {
      if (WebViewController::instance) WebViewController::instance->ShowToastMsg(msg);
    };
  else
    eng::Log::Warning("start-up: no AdManager for the toasts");
  if (auto* xml = Find<XMLLoadHandler>("XMLLoadHandler"))
    xml->links.loadDummyUrls = [] {
      if (WebViewController::instance) WebViewController::instance->LoadDummyUrls();
    };
  else
    eng::Log::Warning("start-up: no XMLLoadHandler to hand the pages to the web views");
}

void CreateExitPopUp() {
  if (Find<ExitPopHandler>("ExitPopCanvas")) return;
  namespace m = menu;
  namespace ui = eng::ui;
  eng::Engine& e = eng::Engine::Get();
  eng::Engine::Batch batch(e);  // the handler hides its pop-up when created
  eng::SceneObject* root = ui::CreateUIObject("ExitPopCanvas");
  root->AddComponent<KeepAliveOnLoad>();
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->expand = true;
  canvas->sortOrder = kExitPopSortOrder;
  auto* handler = root->AddComponent<ExitPopHandler>();

  eng::SceneObject* page = m::Page("ExitInNoNet", *root);
  m::Dim(*page);
  eng::SceneObject* panel = m::Panel(*page, "PopUp", {640, 360});
  m::Label(*panel, "Title", "EXIT", m::kTop, {600, 70}, {0, -24}, 44, m::kGold);
  m::Label(*panel, "Desc", "Do you really want to leave the game?", m::kCenter, {600, 90}, {0, 30}, 28);
  // Both buttons are 220 wide and sit 130 either side of the middle, which leaves a gap of 260 -
  // 220 = 40.
  eng::SceneObject* yes = m::Button(*panel, "Yes", "Yes", m::kBottom, {220, 84}, {-130, 50}, [] {
    if (ExitPopHandler::instance) ExitPopHandler::instance->YesClick();
  });
  eng::SceneObject* no = m::Button(
      *panel, "No", "No", m::kBottom, {220, 84}, {130, 50},
      [] {
        if (ExitPopHandler::instance) ExitPopHandler::instance->NoClick();
      },
      m::kButtonDark);
  // The batch holds back the handler's creation until this function ends, so the pop-up it hides
  // is set by then.
  handler->ExitInNoNet = page;
  handler->PopUp = panel;
  handler->YesBtn = yes;
  handler->NoBtn = no;
}

}  // namespace scenes
