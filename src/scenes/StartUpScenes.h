#pragma once
// The scenes around the missions, and the objects that live for the whole run.
//
// "StartUp" creates the long-lived objects and the fade overlay (CommonUIHandler), which loads
// "MenuScene" (MenuScene.cpp) a quarter second later; "LoadingScene" loads str_SceneToLoad
// asynchronously behind a progress bar.
#include <string>

#include "core/Component.h"
#include "core/BackgroundTask.h"

namespace scenes {

// "GameServices" (PersistAcrossScenes, QualitySettingsInGame, GameVar) and the sound manager, kept
// across scene loads. Does nothing when they exist already.
void CreateLongLivedObjects();
bool LongLivedObjectsExist();

// "CommonUI": the fade overlay's canvas, above every other, with CommonUIHandler and its level
// and rifle records. Does nothing when it exists already.
void CreateCommonUI();

// The city scene that plays a level; the first city when no list holds it (with a warning).
std::string CitySceneForLevel(int level);

void BuildStartUpScene();
void BuildMenuScene();
void BuildLoadingScene();

// Loads str_SceneToLoad (or the stored level's city) asynchronously and shows its progress.
class LoadingScreen : public eng::Component {
 public:
  eng::SceneObject* progressFill = nullptr;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  std::shared_ptr<eng::BackgroundTask> op_;
};

}  // namespace scenes
