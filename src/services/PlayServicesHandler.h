#pragma once
// The store's game services: sign-in (automatic at the menu, interactive from the buttons),
// the leaderboard and achievement screens, score submission and achievement unlocks by level.
// Reached through `instance`; AdManager's links forward the menu's and the result pages' calls.
// The platform is the desktop stand-in (sdk/games/Scorekeeper.h); its answers arrive on the
// main thread.
#include <array>
#include <string>
#include <vector>

#include "core/Component.h"

class PlayServicesHandler : public eng::Component {
 public:
  static PlayServicesHandler* instance;

  static constexpr const char* kIsGoogleAuthenticateKey = "IsGoogleAuthenticate";
  static constexpr int kAchievementCount = 10;
  // Identifiers as the game-services console issues them: 18 letters and digits.
  static constexpr size_t kIdLength = 18;

  // --- Settings (the start-up scene may set them before the first frame)
  std::string LeaderboardId = "LBSNIPERSCORE00001";
  std::array<std::string, kAchievementCount> AchievementIdSettings{
      "ACHSNIPERLEVEL0001", "ACHSNIPERLEVEL0002", "ACHSNIPERLEVEL0003", "ACHSNIPERLEVEL0004",
      "ACHSNIPERLEVEL0005", "ACHSNIPERLEVEL0006", "ACHSNIPERLEVEL0007", "ACHSNIPERLEVEL0008",
      "ACHSNIPERLEVEL0009", "ACHSNIPERLEVEL0010"};
  // Entry i is the level whose completion unlocks achievement i.
  std::vector<int> UnlockAchievementsInLvls{1, 2, 3, 5, 7, 9, 11, 14, 17, 20};
  // The titles the services show for them.
  std::array<std::string, kAchievementCount> AchievementTitles{
      "First Contract", "Steady Hand",  "Clean Shot",   "City Watcher", "Silent Hunter",
      "Long Range",     "Cold Blood",   "Night Shift",  "Ghost",        "Legend"};
  // The services' answer latency, in seconds.
  double ServiceLatencySeconds = 0.4;

  // --- State
  std::array<std::string, kAchievementCount> AchievementIds;  // filled at the first start
  bool IsCheckedSignIn = false;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  void CheckAutoSignIn();
  void SignIn();
  void SignInCallback(bool success);
  void ShowLeaderBoards();
  void ShowAchievements();
  void Check_UnlockAchievement(int LvlNo);
  void SubmitScoreToLB(int score);

  // Whether the local user is signed in to the services.
  static bool Authenticated();
  // True for an identifier of kIdLength letters and digits.
  static bool IsServiceId(const std::string& id);
};

// The dump section `PlayServicesHandler`: instance, IsCheckedSignIn, authenticated, AchievementIds,
// UnlockAchievementsInLvls, LeaderboardId.
void RegisterPlayServicesDump();
