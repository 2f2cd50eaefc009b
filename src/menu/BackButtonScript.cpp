/*
 * Registers the press operation and keeps the object alive between scenes.
 */
#include "menu/BackButtonScript.h"

#include "core/Engine.h"
#include "core/SceneObject.h"

void BackButtonScript::OnCreated() {
  DefineOperation("OnBackButtonClick", [this] { OnBackButtonClick(); });
  eng::KeepAcrossLoads(&sceneObject());
}
