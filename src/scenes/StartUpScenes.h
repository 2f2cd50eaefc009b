#pragma once
// The scenes around the missions, and the objects that live for the whole run.
//
// "StartUp" creates the long-lived objects (AdManager with its start-up flow, XMLLoadHandler), the
// shared pop-up canvas (welcome page, loading overlay) and the fade overlay (CommonUIHandler);
// AdManager then loads "MenuScene" once. "LoadingScene" holds LoadingPage, which loads
// str_SceneToLoad in the background behind a progress bar.
#include <string>

#include "core/Component.h"

namespace scenes {

// "GameServices" (PersistAcrossScenes, QualitySettingsInGame, GameVar), "AdManager",
// "XMLLoadHandler" and the sound manager, kept across scene loads. Does nothing when they exist
// already.
void CreateLongLivedObjects();
bool LongLivedObjectsExist();

// "CommonUI": the fade overlay's canvas, above every other, with CommonUIHandler and its level
// and rifle records. Does nothing when it exists already.
void CreateCommonUI();

// "PopUpCanvas": the shared pop-ups (the welcome page) and the loading overlay, handed to
// AdManager. Does nothing when it exists already.
void CreatePopUpCanvas();

// The city scene that plays a level; the first city when no list holds it (with a warning).
std::string CitySceneForLevel(int level);

void BuildStartUpScene();
void BuildMenuScene();
void BuildLoadingScene();

}  // namespace scenes
