#pragma once
// The reward pop-ups of the shared pop-up canvas (coin claim, rate, share, a pre-fail page and the
// level-fail page it closes into), RewardCallbacksHandler on AdManager's object, and AdManager's
// links to them.
#include "core/SceneObject.h"

namespace scenes {

// Coins of the coin-claim pop-up's extra video.
inline constexpr int kExtraVideoCoins = 200;

// Builds the pop-ups under `canvas`, in this order: coin claim, rate, share, pre-fail, level fail.
void CreateRewardPopUps(eng::SceneObject& canvas);
// Adds the dump sections of the pop-ups and the script command that opens them ("popup").
void RegisterRewardPopUps();

}  // namespace scenes
