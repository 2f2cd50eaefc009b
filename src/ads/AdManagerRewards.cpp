// AdManager's payments and shares: the delayed coin payment and the plug-in's two shares.
#include <exception>
#include <string>

#include "ads/AdManager.h"
#include "ads/RewardCallbacksHandler.h"
#include "bridge/NativeBridge.h"
#include "core/Log.h"

using eng::Log;
namespace bridge = eng::bridge;

namespace {

// One static call of the share plug-in; false (logged) when it is missing or refuses.
bool CallPlugIn(const char* method, bridge::Arguments args) {
  // An exception from the bridge becomes false here, so a failed share never reaches the calling
  // page as an exception.
  try {
    bridge::NativeBridge::Get().CallStatic(AdManager::kPlugInClass, method, args);
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("------ ") + method + " failed: " + e.what());
    return false;
  }
}

}  // namespace

eng::Routine AdManager::AddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
  co_await eng::WaitSeconds(waitTime);
  // Looked up after the wait, not before, because the handler may have come or gone in the
  // meantime. Without it the coins are still added to the total.
  if (RewardCallbacksHandler::instance) {
    RewardCallbacksHandler::instance->AddCoins(coins, TypeofDesc, RewardType::Coins);
  } else {
    const int added = AddToTotalCoins(coins);
    Log::Warning("AddCoinsWithDelay: no reward handler; " + std::to_string(added) + " coins paid unannounced");
  }
}

void AdManager::StartAddCoinsWithDelay(float waitTime, int coins, RewardDescType TypeofDesc) {
  StartRoutine(AddCoinsWithDelay(waitTime, coins, TypeofDesc));
}

bool AdManager::FacebookShare(int rewardCoins) {
  Log::Info("------ FacebookShare url=" + ShareUrl);
  // The plug-in is called first, so a refusal leaves before any payment is started. The payment
  // rests on the call being accepted; whether the player really shared is not known here.
  if (!CallPlugIn("FBShare", {ShareUrl})) return false;
  if (rewardCoins > 0) StartAddCoinsWithDelay(kPayAfterReturnSeconds, rewardCoins, RewardDescType::Sharing);
  return true;
}

void AdManager::ShareIT() {
  Log::Info("------ ShareIT reason=" + std::string(RewardDescTypeName(RewardDescType::Sharing)) + " (" +
            std::to_string(int(RewardDescType::Sharing)) + ")");
  // The result is ignored because no payment depends on it; CallPlugIn has already logged a
  // failure.
  CallPlugIn("shareIt", {int64_t(RewardDescType::Sharing)});
}
