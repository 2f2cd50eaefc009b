#pragma once
// The coin-claim pop-up of the shared canvas: announces coins just paid ("Thank you for ..." and
// "Your reward N Coins") and offers one more video for RewardToWatchAnotherVideo coins. Its close
// button pops in 2.5 s after the panel.
//
// `instance` is set when created and cleared when destroyed; the pop-up hides itself when created.
#include <string>

#include "ads/AdTypes.h"
#include "core/Component.h"

namespace eng::ui {
class Text;
}

class CoinsClaimPopHandler : public eng::Component {
 public:
  static CoinsClaimPopHandler* instance;

  static constexpr float kCloseDelaySeconds = 2.5f;

  eng::SceneObject* PopUp = nullptr;     // the panel that slides in
  eng::SceneObject* CloseBtn = nullptr;  // pops in after kCloseDelaySeconds
  eng::ui::Text* Desc = nullptr;         // the thank-you line
  eng::ui::Text* RewardDesc = nullptr;   // the amount

  void OnCreated() override;
  void OnDestroyed() override;

  // Shows the pop-up for `Coins` paid for `rewardType`'s reason. The welcome gift, and a value
  // that is no reason, keep the thank-you line the pop-up had.
  void Open(int Coins, RewardDescType rewardType);
  void Close();
  // The extra video: when watched, RewardToWatchAnotherVideo coins, two toasts, and the pop-up
  // closes; an unwatched one changes nothing.
  void WatchVideoClick();

  bool isOpen() const;
  // The thank-you line for a reason; null for one that keeps the line as it is.
  static const char* ThankYouLine(RewardDescType reason);
};

// Adds the "CoinsClaimPopHandler" section to the automation driver's dump.
void RegisterCoinsClaimPopDump();
