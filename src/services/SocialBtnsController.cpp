/*
 * Picks which follow button shows, with the network number 0 to 3 tying together the used-flag
 * keys, the button objects and BtnType. Open writes the reward texts and leaves the choice to
 * GetBtnDisplay, which reads the stored turn and the used flags from the preferences anew on each
 * call. A click first runs AdManager's operation and then picks again, so a flag set during that
 * operation already counts.
 */
#include "services/SocialBtnsController.h"

#include <array>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

using eng::Log;
using eng::Preferences;

SocialBtnsController* SocialBtnsController::instance = GameStatic(&instance, "SocialBtnsController::instance", nullptr);

namespace {

// Indexed by network number, so the order must match the cases in Btn.
constexpr std::array<const char*, SocialBtnsController::kNetworks> kUsedKeys{
    AdManager::kFacebookUsedKey, AdManager::kYoutubeUsedKey, AdManager::kTwitterUsedKey,
    AdManager::kInstagramUsedKey};

// A missing key or any text but "true" counts as not yet used. The index is not checked here: type
// must be 0 to 3.
bool Used(int type) { return Preferences::GetString(kUsedKeys[type], "false") == "true"; }

}  // namespace

void SocialBtnsController::OnCreated() {
  instance = this;
  if (AdManager* ads = AdManager::instance) {
    // The links look up instance at call time instead of capturing this, so a call after the panel
    // is gone does nothing.
    ads->links.openSocialBtns = [] { if (instance) instance->Open(); };
    ads->links.closeSocialBtns = [] { if (instance) instance->Close(); };
  }
}

void SocialBtnsController::OnEnabled() { Open(); }

void SocialBtnsController::OnDestroyed() {
  // If another panel has taken over instance, its pointer and links must survive the end of this
  // one.
  if (instance != this) return;
  instance = nullptr;
  if (AdManager* ads = AdManager::instance) ads->links.openSocialBtns = ads->links.closeSocialBtns = nullptr;
}

eng::SceneObject* SocialBtnsController::Btn(int type) const {
  switch (type) {
    case 0: return FacebookBtn;
    case 1: return YoutubeBtn;
    case 2: return TwitterBtn;
    case 3: return InstagramBtn;
    default: return nullptr;
  }
}

void SocialBtnsController::HideAll() {
  for (int t = 0; t < kNetworks; ++t)
    if (eng::SceneObject* b = Btn(t)) b->SetActive(false);
}

void SocialBtnsController::Open() {
  sceneObject().SetActive(true);
  const std::pair<eng::ui::Text*, int> rewards[] = {{FBCoinsTxt, FBRewardCoins},
                                                    {YoutubeCoinsTxt, YoutubeRewardCoins},
                                                    {TwitterCoinsTxt, TwitterRewardCoins},
                                                    {InstagramCoinsTxt, InstagramRewardCoins}};
  for (auto [text, coins] : rewards)
    if (text) text->text = std::to_string(coins);
  BtnType = Preferences::GetInt(kScocialBtnTypeKey, 0);
  HideAll();
  GetBtnDisplay();
}

// Shows the first unused network from the stored turn on and stores the one after it. Showing
// Instagram stores 4, which is no network; the next call turns it into 0 before testing. That is
// why the loop has five steps: from a stored 4 with just Instagram unused, one step wraps to 0,
// three pass networks 0 to 2, and the fifth shows 3.
void SocialBtnsController::GetBtnDisplay() {
  HideAll();
  IsFoundPossibility = false;
  // With all four used the panel stays without a button and the stored turn is left alone.
  if (Used(0) && Used(1) && Used(2) && Used(3)) return;
  BtnType = Preferences::GetInt(kScocialBtnTypeKey, 0);
  if (BtnType < 0) {
    // Not a value this panel stores: the turn starts again rather than skipping networks.
    Log::Warning("social panel: stored " + std::string(kScocialBtnTypeKey) + " " + std::to_string(BtnType) +
                 " is not a network; starting from Facebook");
    BtnType = 0;
  }
  // At most one pass over the networks past the stored one; the check above keeps one unused.
  for (int step = 0; step <= kNetworks; ++step) {
    // The range test has to come first, since Used would index past its table with 4.
    if (BtnType <= 3 && !Used(BtnType)) {
      if (eng::SceneObject* b = Btn(BtnType)) b->SetActive(true);
      IsFoundPossibility = true;
      Preferences::SetInt(kScocialBtnTypeKey, BtnType + 1);
      return;
    }
    BtnType = BtnType + 1 > 3 ? 0 : BtnType + 1;
    Preferences::SetInt(kScocialBtnTypeKey, BtnType);
  }
}

void SocialBtnsController::Close() { sceneObject().SetActive(false); }

void SocialBtnsController::FacebookBtnClick() {
  if (AdManager::instance) AdManager::instance->FBLike(FBRewardCoins);
  GetBtnDisplay();
}

void SocialBtnsController::YoutubeBtnClick() {
  if (AdManager::instance) AdManager::instance->YoutubeSubscribe(YoutubeRewardCoins);
  GetBtnDisplay();
}

void SocialBtnsController::TwitterBtnClick() {
  if (AdManager::instance) AdManager::instance->TwitterFollow(TwitterRewardCoins);
  GetBtnDisplay();
}

void SocialBtnsController::InstagramBtnClick() {
  if (AdManager::instance) AdManager::instance->InstagramFollow(InstagramRewardCoins);
  GetBtnDisplay();
}

bool SocialBtnsController::isOpen() const { return sceneObject().activeInTree(); }

// Asks for the button's own flag, not the tree's, so a picked button is still reported while the
// panel is closed.
int SocialBtnsController::shownNetwork() const {
  for (int t = 0; t < kNetworks; ++t)
    if (eng::SceneObject* b = Btn(t); b && b->selfActive()) return t;
  return -1;
}

void RegisterSocialBtnsDump() {
  eng::StateDump::Register("SocialBtnsController", [] {
    nlohmann::json j;
    const SocialBtnsController* s = SocialBtnsController::instance;
    j["instance"] = s != nullptr;
    if (!s) return j;
    j["open"] = s->isOpen();
    j["shownNetwork"] = s->shownNetwork();
    // The two numbers differ by design: with Twitter showing, BtnType is 2 and the stored turn is
    // 3.
    j["BtnType"] = s->BtnType;
    j["ScocialBtnType"] = Preferences::GetInt(SocialBtnsController::kScocialBtnTypeKey, 0);
    nlohmann::json used = nlohmann::json::array();
    for (int t = 0; t < SocialBtnsController::kNetworks; ++t) used.push_back(Used(t));
    j["used"] = used;
    return j;
  });
}
