/*
 * Keeps a rate button in step with the stored rating. The first frame reads the preference and
 * either turns the button off or hooks up its click; later, the pop-up's success event turns it
 * off.
 */
#include "ads/RateBtnHandler.h"

#include "ads/AdManager.h"
#include "ads/RatePopHandler.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "ui/Button.h"

eng::ui::Button* RateBtnHandler::button() { return sceneObject().GetComponent<eng::ui::Button>(); }

void RateBtnHandler::OnEnabled() {
  // Zero means not subscribed, so a repeated enable adds no second listener.
  if (subscription_ != 0) return;
  // The event is static and can outlive this button, so the listener holds a checked reference
  // rather than a bare pointer.
  eng::Ref<RateBtnHandler> self(this);
  subscription_ = RatePopHandler::RateSuccessCallBack.AddListener([self] {
    if (RateBtnHandler* b = self.get()) b->SuccessCallBack();
  });
}

void RateBtnHandler::OnDisabled() {
  if (subscription_ == 0) return;
  RatePopHandler::RateSuccessCallBack.RemoveListener(subscription_);
  subscription_ = 0;
}

void RateBtnHandler::OnFirstFrame() {
  eng::ui::Button* b = button();
  if (!b) {
    eng::Log::Warning("RateBtnHandler on \"" + sceneObject().name + "\": no button");
    return;
  }
  // A rated player's button gets no click listener at all.
  if (eng::Preferences::GetString(AdManager::kIsRatedKey, "false") == "true") {
    b->interactable = false;
    return;
  }
  b->interactable = true;
  eng::Ref<RateBtnHandler> self(this);
  b->onClick.AddListener([self] {
    if (RateBtnHandler* h = self.get()) h->RateClicked();
  });
}

void RateBtnHandler::RateClicked() {
  if (AdManager::instance) AdManager::instance->ShowRatePopUp();
}

void RateBtnHandler::SuccessCallBack() {
  if (eng::ui::Button* b = button()) b->interactable = false;
}

void RateBtnHandler::FailCallBack() {
  if (eng::ui::Button* b = button()) b->interactable = true;
}
