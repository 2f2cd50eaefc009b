/*
 * Opens the leaderboards through AdManager on a click, which does nothing without an AdManager.
 */
#include "ads/ShowLBHandler.h"

#include "ads/AdManager.h"
#include "ads/SocialButton.h"

void ShowLBHandler::OnFirstFrame() {
  social_button::OnClick(*this, [](ShowLBHandler&) {
    if (AdManager::instance) AdManager::instance->ShowLeaderBoards();
  });
}
