#pragma once
// The social network: initialised once when created, log-in with read permissions and log-out
// (one button toggles), and sharing the game's link. Reached through `instance`. The SDK is the
// desktop stand-in (sdk/social/SocialNetwork.h); its answers arrive on the main thread.
#include <string>
#include <vector>

#include "core/Component.h"

namespace eng::sdk {
struct ConnectAnswer;
struct RecommendAnswer;
}  // namespace eng::sdk

class FacebookHandler : public eng::Component {
 public:
  static FacebookHandler* instance;

  std::vector<std::string> perms{"public_profile", "email"};

  void OnCreated() override;
  void OnDestroyed() override;

  // For buttons.
  void FBLogIn();
  void FBShare();

  void FBLogOut();
  void InitCallback();
  void OnHideUnity(bool isGameShown);
  void AuthCallback(const eng::sdk::ConnectAnswer& result);
  void ShareCallback(const eng::sdk::RecommendAnswer& result);
};

// The dump section `FacebookHandler`: instance, perms.
void RegisterFacebookHandlerDump();
