/*
 * Opens the achievements through AdManager on a click, which does nothing without an AdManager.
 */
#include "ads/ShowAchHandler.h"

#include "ads/AdManager.h"
#include "ads/SocialButton.h"

void ShowAchHandler::OnFirstFrame() {
  social_button::OnClick(*this, [](ShowAchHandler&) {
    if (AdManager::instance) AdManager::instance->ShowAchievements();
  });
}
