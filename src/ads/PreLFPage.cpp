/*
 * Shows the pre-fail page and leads on from it. Open reports the page to AdManager, activates the
 * object, sets the buttons and text, then starts the panel's slide and the close button's delayed
 * pop-in. Close goes on to the level-fail page, while the continue and watch buttons only hide
 * this one.
 */
#include "ads/PreLFPage.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/LevelFailSample.h"
#include "ads/PopUpMotion.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

PreLFPage* PreLFPage::instance = GameStatic(&instance, "PreLFPage::instance", nullptr);

namespace {

void Show(eng::SceneObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void PreLFPage::OnCreated() {
  instance = this;
  sceneObject().SetActive(false);
}

void PreLFPage::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

bool PreLFPage::isOpen() const { return sceneObject().selfActive(); }

void PreLFPage::Open() {
  if (AdManager::instance) AdManager::instance->RunActions(PageType::PreLF, 1, 0);
  sceneObject().SetActive(true);
  // The buttons keep their active state from an earlier opening or from the scene, so all three go
  // off before the one wanted comes on.
  Show(ContinueBtn, false);
  Show(ResumeAlwaysBtn, false);
  Show(WatchToContinueBtn, false);
  if (Desc) Desc->text = kContinueText;
  Show(ContinueBtn, true);
  popup_motion::SlideIn(PopUp);
  popup_motion::PopIn(CloseBtn, kCloseDelaySeconds, false);
}

void PreLFPage::Close() {
  // Ends a slide still running, so that it does not go on moving a hidden panel.
  if (PopUp) eng::Tween::Stop(PopUp);
  sceneObject().SetActive(false);
  // This page is already hidden here, so without a level-fail page the player is left with
  // neither.
  if (LevelFailSample::instance)
    LevelFailSample::instance->Open();
  else
    eng::Log::Warning("pre-fail page: no level-fail page to go on to");
}

void PreLFPage::WatchVideoBtnClick() { sceneObject().SetActive(false); }

void PreLFPage::ContinueBtnClick() { sceneObject().SetActive(false); }

void RegisterPreLFPageDump() {
  eng::StateDump::Register("PreLFPage", [] {
    nlohmann::json j;
    PreLFPage* p = PreLFPage::instance;
    j["instance"] = p != nullptr;
    if (!p) return j;
    j["open"] = p->isOpen();
    j["Desc"] = p->Desc ? p->Desc->text : "";
    j["continueShown"] = p->ContinueBtn && p->ContinueBtn->selfActive();
    j["watchShown"] = p->WatchToContinueBtn && p->WatchToContinueBtn->selfActive();
    j["resumeAlwaysShown"] = p->ResumeAlwaysBtn && p->ResumeAlwaysBtn->selfActive();
    // PopIn scales x from 0 to 1, so this tells how far the close button has appeared; 0 also
    // stands for a missing button.
    j["closeScale"] = p->CloseBtn ? p->CloseBtn->transform().localScale().x : 0.f;
    j["levelFailOpen"] = LevelFailSample::instance && LevelFailSample::instance->isOpen();
    return j;
  });
}
