#pragma once
// The like page: counts its openings, keeps a like count made up once, and its Like button
// shares the game's link through AdManager (no reward).
#include <functional>

#include "core/Component.h"

namespace eng::ui {
class Text;
}

class FBLikeNewHandler : public eng::Component {
 public:
  static constexpr const char* kFBLikeCountKey = "FBLikeCount";
  static constexpr const char* kThisPageNavCountKey = "ThisPageNavCount";
  static constexpr const char* kFBlikeEventKey = "FBlikeEvent";
  static constexpr int kLikeCountMin = 103, kLikeCountMax = 199;

  // A text of the page; this handler never writes it.
  eng::ui::Text* FBLikeCount = nullptr;
  // AdManager's share of the game's link with a reward of that many coins; empty: AdManager's
  // own FacebookShare is not there, and the press is logged.
  std::function<void(int rewardCoins)> facebookShare;

  // The page becomes active.
  void OnEnabled() override;
  void LikeBtnClick();
};
