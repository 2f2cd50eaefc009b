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
#include "scenes/RifleData.h"
#include "scenes/SaveNotice.h"
#include "scenes/SceneData.h"
#include "state/GameVar.h"
#include "ads/AdManager.h"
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

// Above every page of every scene; only the save notice's line (1000) draws over it.
constexpr int kCommonUISortOrder = 900;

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
    // Ad pacing and rewards: the mission's HUD and result pages report to it.
    SceneObject* ads = e.CreateObject("AdManager");
    ads->AddComponent<PersistAcrossScenes>();
    ads->AddComponent<AdManager>();
  }
  if (!SoundsHandler::Instance) CreateSoundManager();
  SaveNotice::Create();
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
  // It loads the menu a quarter second after it first starts.
  CreateCommonUI();
}

void LoadingScreen::OnFirstFrame() {
  // The menu left the overlay dark; this page is dark itself, and the mission must not be.
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->FadeOut();
  std::string scene = StaticVariables::str_SceneToLoad;
  if (!IsCityScene(scene)) scene = CitySceneForLevel(StaticVariables::iCurrentLevel());
  op_ = eng::SceneLoader::LoadSceneInBackground(scene);
}

void LoadingScreen::OnFrame() {
  if (op_ && progressFill)
    if (auto* img = progressFill->GetComponent<ui::Image>()) img->SetFillAmount(op_->progress() / 0.9f);
}

void BuildLoadingScene() {
  SceneObject* canvas = ui::CreateUIObject("LoadingCanvas");
  canvas->AddComponent<ui::Canvas>()->expand = true;
  SceneObject* bg = Rect("Background", &canvas->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->AddComponent<ui::Image>()->color = Vec4(0.f, 0.f, 0.f, 1.f);
  SceneObject* text = Rect("LoadingText", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 60}, {0, 40});
  Label(*text, "LOADING...", 36);
  SceneObject* bar = Rect("ProgressBar", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 24}, {0, -30});
  bar->AddComponent<ui::Image>()->color = Vec4(0.25f, 0.25f, 0.25f, 1.f);
  SceneObject* fill = Rect("Fill", &bar->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* img = fill->AddComponent<ui::Image>();
  img->color = Vec4(0.9f, 0.75f, 0.2f, 1.f);
  img->fillMethod = ui::FillMethod::Horizontal;
  img->SetFillAmount(0.f);
  SceneObject* loader = eng::Engine::Get().CreateObject("Loader");
  loader->AddComponent<LoadingScreen>()->progressFill = fill;
}

}  // namespace scenes
