#include "scenes/StartUpScenes.h"

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "menu/CommonUIHandler.h"
#include "scenes/LevelFile.h"
#include "scenes/MenuPages.h"
#include "scenes/RewardPopUps.h"
#include "scenes/RifleData.h"
#include "scenes/SaveNotice.h"
#include "scenes/SceneData.h"
#include "scenes/WebViewObjects.h"
#include "state/GameVar.h"
#include "ads/AdManager.h"
#include "ads/AdNetworkObjects.h"
#include "ads/KeepAliveOnLoad.h"
#include "ads/LoadingPage.h"
#include "ads/WelcomePageHandler.h"
#include "scenes/MenuLook.h"
#include "services/SocialServiceObjects.h"
#include "services/ServiceObjects.h"
#include "services/WebFetcher.h"
#include "services/XMLLoadHandler.h"
#include "ui/Button.h"
#include "web/Links.h"
#include "web/Network.h"
#include "state/PersistAcrossScenes.h"
#include "state/QualitySettingsInGame.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

eng::AudioClipPtr Clip(const char* name) {
  auto c = eng::AudioClip::Load(name);
  if (!c) eng::Log::Error(std::string("sound manager: no sound \"") + name + "\"");
  return c;
}

void CreateSoundManager() {
  eng::Engine& e = eng::Engine::Get();
  eng::Engine::Batch batch(e);  // the sound manager reads its sources and clips when created
  SceneObject* go = e.CreateObject("SoundsHandler");
  auto* s = go->AddComponent<SoundsHandler>();
  s->_BGSoundsource = go->AddComponent<eng::AudioSource>();
  s->_EffectsSoundssource = go->AddComponent<eng::AudioSource>();
  s->_BGSoundsource->SetPlayWhenCreated(false);
  s->_BGSoundsource->SetLoop(true);
  s->_EffectsSoundssource->SetPlayWhenCreated(false);
  s->_BGSounds = {Clip("menu_music"), Clip("gameplay_music")};
  s->_ButtonSound = Clip("button");
  s->_LFSound = Clip("level_fail");
  s->_LCSound = Clip("level_complete");
  s->_Carchange = Clip("car_change");
  s->_HitWall = Clip("hit_wall");
  s->_CrashSounds = {Clip("crash_1"), Clip("crash_2"), Clip("crash_3")};
  s->_Hit = {Clip("hit_1"), Clip("hit_2"), Clip("hit_3")};
}

SceneObject* Rect(const std::string& name, eng::Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos) {
  SceneObject* go = ui::CreateUIObject(name, parent);
  auto& rt = ui::RectOf(*go);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(pos);
  return go;
}

// Above every page of every scene; only the shared pop-ups (950) and the save notice's line (1000)
// draw over it.
constexpr int kCommonUISortOrder = 900;
constexpr int kPopUpSortOrder = 950;
constexpr int kWelcomeGiftCoins = 500;

ui::Text* Label(SceneObject& go, const std::string& text, int size) {
  auto* t = go.AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = ui::TextAnchor::MiddleCenter;
  return t;
}

}  // namespace

bool LongLivedObjectsExist() { return GameVar::myScript != nullptr; }

void CreateLongLivedObjects() {
  if (LongLivedObjectsExist()) return;
  eng::Engine& e = eng::Engine::Get();
  {
    eng::Engine::Batch batch(e);
    SceneObject* services = e.CreateObject("GameServices");
    services->AddComponent<PersistAcrossScenes>();
    services->AddComponent<QualitySettingsInGame>();
    services->AddComponent<GameVar>();
    // Ad pacing, rewards and the start-up flow: every page reports to it.
    SceneObject* adsGo = e.CreateObject("AdManager");
    adsGo->AddComponent<KeepAliveOnLoad>();
    auto* ads = adsGo->AddComponent<AdManager>();
    ads->WelcomeGiftReward = kWelcomeGiftCoins;
    ads->links.internetReachable = [] { return eng::web::Network::Reachable(); };
    ads->links.openURL = [](const std::string& url) { eng::web::Links::Open(url); };
    ads->links.xmlDataLoaded = [] { return XMLLoadHandler::Instance && XMLLoadHandler::Instance->IsXmlDataLoaded; };
    // The remote configuration and the promotion feed, read at its first frame.
    SceneObject* xmlGo = e.CreateObject("XMLLoadHandler");
    xmlGo->AddComponent<KeepAliveOnLoad>();
    auto* xml = xmlGo->AddComponent<XMLLoadHandler>();
    xml->fetcher = std::make_shared<WebFetcher>();
    xml->links.welcomePageActive = [] { return WelcomePageHandler::instance && WelcomePageHandler::instance->isOpen(); };
    xml->links.openMenuScene = [](float waitTime, bool IsFromXml) {
      if (AdManager::instance) AdManager::instance->StartOpenMenuScene(waitTime, IsFromXml);
    };
    // The ad network waterfall; the configuration tells it whether Audience Network runs and with
    // which ids.
    CreateAdNetworkObjects();
    const auto config = AdNetworkConfigLinks();
    xml->links.setIsFBAdsOn = config.setIsFBAdsOn;
    xml->links.setFBInterstitialID = config.setFBInterstitialID;
    xml->links.setFBRewardedID = config.setFBRewardedID;
    // The social network and the game services, which AdManager's links reach.
    CreateSocialServiceObjects(*ads);
    // Analytics, crash reports and the reminder series.
    CreateServiceObjects(*ads);
  }
  if (!SoundsHandler::Instance) CreateSoundManager();
  SaveNotice::Create();
  // The web-view plug-in's game side and the back key.
  InstallDesktopWebViewPlugin();
  CreateWebViewController();
  CreateExitPopUp();
}

void CreatePopUpCanvas() {
  if (WelcomePageHandler::instance) return;
  namespace m = menu;
  eng::Engine& e = eng::Engine::Get();
  eng::Engine::Batch batch(e);
  SceneObject* root = ui::CreateUIObject("PopUpCanvas");
  root->AddComponent<KeepAliveOnLoad>();
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->expand = true;
  canvas->sortOrder = kPopUpSortOrder;

  // The welcome page: terms and privacy, the welcome gift, and the way out.
  SceneObject* page = m::Page("WelcomePage", *root);
  auto* welcome = page->AddComponent<WelcomePageHandler>();
  m::Dim(*page);
  SceneObject* panel = m::Panel(*page, "Panel", {820, 520});
  welcome->PopUp = panel;
  m::Label(*panel, "Title", "WELCOME", m::kTop, {760, 70}, {0, -20}, 44, m::kGold);
  welcome->Desc = m::Label(*panel, "Desc",
                           "Accept the terms of service and the privacy policy to play.\nClaim your welcome gift of " +
                               std::to_string(kWelcomeGiftCoins) + " coins.",
                           m::kCenter, {760, 150}, {0, 70}, 26);
  m::Button(*panel, "Terms", "Terms of service", m::kCenter, {300, 72}, {-170, -40},
            [] { if (WelcomePageHandler::instance) WelcomePageHandler::instance->Termsbuttonclicked(); },
            m::kButtonDark, 24);
  m::Button(*panel, "Privacy", "Privacy policy", m::kCenter, {300, 72}, {170, -40},
            [] { if (WelcomePageHandler::instance) WelcomePageHandler::instance->Privacypolicyclicked(); },
            m::kButtonDark, 24);
  SceneObject* claim = m::Button(*panel, "Claim", "Claim", m::kBottom, {220, 80}, {-250, 40},
                                 [] { if (WelcomePageHandler::instance) WelcomePageHandler::instance->claimBtnClick(); },
                                 m::kGreen);
  welcome->ClaimBtn = claim->GetComponent<ui::Button>();
  m::Button(*panel, "Accept", "Accept", m::kBottom, {220, 80}, {0, 40},
            [] { if (WelcomePageHandler::instance) WelcomePageHandler::instance->Acceptbuttonclicked(); });
  m::Button(*panel, "CloseApp", "Close", m::kBottom, {220, 80}, {250, 40},
            [] { if (WelcomePageHandler::instance) WelcomePageHandler::instance->Closeappclicked(); },
            m::kButtonDark);

  // Coin claim, rate, share, and the pre-fail and level-fail pages, which stay with the overlay
  // among the canvas's last three children.
  CreateRewardPopUps(*root);

  // The loading overlay, shown while the menu is being waited for.
  SceneObject* loading = m::Page("Loading", *root);
  m::AddImage(loading, Vec4(0.f, 0.f, 0.f, 1.f), true);
  m::Label(*loading, "Text", "Loading...", m::kCenter, {600, 60}, {0, 0}, 36);
  loading->SetActive(false);

  // Inside the scene's build AdManager is not created yet: its object is found by name.
  SceneObject* adsGo = e.FindByName("AdManager", true);
  if (AdManager* ads = adsGo ? adsGo->GetComponent<AdManager>() : nullptr) {
    ads->Loading = loading;
    ads->Canvasobj = &root->transform();
  } else {
    eng::Log::Warning("start-up: no AdManager for the pop-up canvas");
  }
}

std::string CitySceneForLevel(int level) {
  std::string_view scene = StaticVariables::SceneOfLevel(level);
  if (scene.empty()) {
    eng::Log::Warning("level " + std::to_string(level) + " is in no scene's level list; playing \"" +
                      std::string(StaticVariables::str_Scene1) + "\"");
    return std::string(StaticVariables::str_Scene1);
  }
  return std::string(scene);
}

void CreateCommonUI() {
  if (eng::FindFirst<CommonUIHandler>(true)) return;
  eng::Engine& e = eng::Engine::Get();
  eng::Engine::Batch batch(e);  // the overlay and the tables are set before it is created
  SceneObject* root = ui::CreateUIObject("CommonUI");
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->expand = true;
  canvas->sortOrder = kCommonUISortOrder;
  auto* handler = root->AddComponent<CommonUIHandler>();
  SceneObject* overlay = Rect("Overlay", &root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* img = overlay->AddComponent<ui::Image>();
  img->color = Vec4(0.f, 0.f, 0.f, 1.f);
  img->raycastTarget = false;  // the pages' game state decides what a press does, never the overlay
  handler->_img = img;
  const std::string& data = eng::Application::dataPath();
  handler->_levelDetails = LoadLevelDetails(data);
  handler->_gunDetails = GunDetailsFromRifles(LoadRifles(data + "/rifles.json"));
}

void BuildStartUpScene() {
  CreateLongLivedObjects();
  CreatePopUpCanvas();
  // AdManager's start-up flow loads the menu; the overlay stays dark until the menu fades it out.
  CreateCommonUI();
}

void BuildLoadingScene() {
  namespace m = menu;
  // The menu left the overlay dark; this page is dark itself, and the mission must not be.
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->FadeOut();
  SceneObject* canvas = ui::CreateUIObject("LoadingCanvas");
  canvas->AddComponent<ui::Canvas>()->expand = true;
  SceneObject* bg = Rect("Background", &canvas->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->AddComponent<ui::Image>()->color = Vec4(0.f, 0.f, 0.f, 1.f);
  auto* page = canvas->AddComponent<LoadingPage>();
  page->txt_Loading = m::Label(*canvas, "LoadingText", page->_str, m::kCenter, {600, 60}, {0, 60}, 36);
  SceneObject* bar = Rect("ProgressBar", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 24}, {0, 0});
  bar->AddComponent<ui::Image>()->color = Vec4(0.25f, 0.25f, 0.25f, 1.f);
  SceneObject* fill = Rect("Fill", &bar->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* img = fill->AddComponent<ui::Image>();
  img->color = Vec4(0.9f, 0.75f, 0.2f, 1.f);
  img->fillMethod = ui::FillMethod::Horizontal;
  img->SetFillAmount(0.f);
  page->_ProgressBarSlider = img;
  page->txt_LoadingPercentage = m::Label(*canvas, "Percentage", "0 %", m::kCenter, {600, 50}, {0, -50}, 28);
}

}  // namespace scenes
