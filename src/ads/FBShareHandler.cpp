/*
 * Hooks the object's button to AdManager's share; without an AdManager a click does nothing.
 */
#include "ads/FBShareHandler.h"

#include "ads/AdManager.h"
#include "ads/SocialButton.h"

void FBShareHandler::OnFirstFrame() {
  social_button::OnClick(*this, [](FBShareHandler& h) {
    if (AdManager::instance) AdManager::instance->FacebookShare(h.RewardCoins);
  });
}
