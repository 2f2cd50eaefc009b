#pragma once
// What the upgrade page's and the rifle offer's tests share: an AdManager whose rewarded videos
// end as the test says, the rifle records at start-up, and the menu's canvas and 3D view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdNetworks.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "menu/CommonUIHandler.h"
#include "render/Camera.h"
#include "scenes/MenuPages.h"
#include "scenes/RifleData.h"
#include "ui/Canvas.h"
#include "support/VideoNetworks.h"
#include "ui/LayoutRect.h"

namespace upgrade_test {

using VideoNetworks = ::VideoNetworks;

// The start-up scene's AdManager, started: every video request goes to `networks` (none: every
// video ends as not watched).
inline AdManager* MakeAdManager(eng::Engine& engine, VideoNetworks* networks) {
  auto* ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
  ads->networks = networks;
  ads->RotationVideoAdsList = {AdNetworkCode::AdMob};
  engine.Step(1.0 / 60);
  return ads;
}

inline const std::vector<scenes::RifleSpec>& Rifles() {
  static const std::vector<scenes::RifleSpec> rifles = scenes::LoadRifles(SNIPER_DATA_DIR "/rifles.json");
  return rifles;
}

// The start-up scene's CommonUIHandler with the rifle records, held still (it would load the menu).
inline CommonUIHandler* MakeCommonUI(eng::Engine& engine) {
  auto* go = engine.CreateObject("CommonUI");
  auto* c = go->AddComponent<CommonUIHandler>();
  c->SetEnabled(false);
  c->_gunDetails = scenes::GunDetailsFromRifles(Rifles());
  CommonUIHandler::Instance = c;
  return c;
}

inline eng::SceneObject* MakeCanvas(const std::string& name) {
  eng::SceneObject* canvas = eng::ui::CreateUIObject(name);
  canvas->AddComponent<eng::ui::Canvas>()->expand = true;
  return canvas;
}

// The menu's 3D view: a camera at the world's origin looking along +Z, with the upgrade page's
// widened field of view for the screen's shape.
inline eng::Camera* MakeMenuCamera(eng::SceneObject& world, float aspect) {
  eng::SceneObject* go = eng::Engine::Get().CreateObject("MenuCamera", &world.transform());
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<eng::Camera>();
  cam->fieldOfView = 2.f * CameraAspectRatioModifier::FieldOfViewForAspect(30.f, aspect);
  return cam;
}

}  // namespace upgrade_test
