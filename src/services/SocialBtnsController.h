#pragma once
// The social panel: one follow button at a time for the maker's pages on four networks, in the
// order Facebook, YouTube, Twitter, Instagram, moving on by one each time a button is shown; a
// network once followed ("...Used" "true") leaves the turn for good. The turn is stored under
// "ScocialBtnType", so it goes on across runs. A click calls AdManager's follow operation with
// the network's reward, then picks the next button.
//
// The panel object holds this component: it opens when it becomes active and through
// AdManager::ShowSocialBtns (links set here when created). `instance` is set when created and
// cleared when destroyed.
#include <string>

#include "core/Component.h"

namespace eng::ui {
class Text;
}

class SocialBtnsController : public eng::Component {
 public:
  static SocialBtnsController* instance;
  static constexpr const char* kScocialBtnTypeKey = "ScocialBtnType";
  static constexpr int kNetworks = 4;

  eng::SceneObject* FacebookBtn = nullptr;
  eng::SceneObject* YoutubeBtn = nullptr;
  eng::SceneObject* TwitterBtn = nullptr;
  eng::SceneObject* InstagramBtn = nullptr;
  eng::ui::Text* FBCoinsTxt = nullptr;
  eng::ui::Text* YoutubeCoinsTxt = nullptr;
  eng::ui::Text* TwitterCoinsTxt = nullptr;
  eng::ui::Text* InstagramCoinsTxt = nullptr;
  int FBRewardCoins = 0;
  int YoutubeRewardCoins = 0;
  int TwitterRewardCoins = 0;
  int InstagramRewardCoins = 0;
  int BtnType = 0;  // 0 Facebook, 1 YouTube, 2 Twitter, 3 Instagram
  bool IsFoundPossibility = false;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDestroyed() override;

  void Open();
  void GetBtnDisplay();
  void Close();
  void FacebookBtnClick();
  void YoutubeBtnClick();
  void TwitterBtnClick();
  void InstagramBtnClick();

  bool isOpen() const;
  // The network whose button shows, -1 none.
  int shownNetwork() const;

 private:
  eng::SceneObject* Btn(int type) const;
  void HideAll();
};

// Adds the "SocialBtnsController" section to the automation driver's dump.
void RegisterSocialBtnsDump();
