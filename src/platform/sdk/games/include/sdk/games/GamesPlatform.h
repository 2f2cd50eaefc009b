#pragma once
// The store's game services as a desktop stand-in that runs: a local player account, one or more
// leaderboards and a list of achievements, kept in games.sqlite3 beside the preferences in the
// data directory (in memory without one). The game describes its leaderboards and achievements
// when it activates the platform, as it would give a phone's SDK its client configuration.
//
// Sign-in: interactive opens the consent dialog (ServiceDesk) unless the player has agreed
// before; silent succeeds only when the player has agreed before. Agreeing is remembered in the
// file; declining is not, so a later interactive sign-in asks again. Every answer comes after the
// configured latency, from the desk's worker, on the main thread (ServiceDesk.h).
//
// Screens: the leaderboard and the achievements, drawn with the UI module over the game
// ("GamesScreen/Panel/..."), each with a Close button; they need a signed-in player.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng::sdk {

struct GamesBoard {
  std::string id, title;
};
struct GamesAchievement {
  std::string id, title;
};

// The client configuration.
struct GamesConfig {
  std::vector<GamesBoard> boards;
  std::vector<GamesAchievement> achievements;
  double answerSeconds = 0.4;  // the latency of every answer
  bool debugLog = false;       // logs each request and answer
};

struct GamesScore {
  std::string board, player;
  int64_t score = 0;
};
struct GamesAchievementState {
  std::string id, title;
  double percent = 0;
  bool unlocked = false;
};

enum class GamesScreenKind { None, Leaderboard, Achievements };

class GamesPlatform {
 public:
  static constexpr const char* kStoreFile = "games.sqlite3";
  static constexpr const char* kPlayerName = "Player";
  static constexpr int kScreenSortOrder = 970;  // under the consent dialog
  static constexpr int kScreenRows = 10;

  // Initialises the platform with `config` and makes it the active one; the local file is read
  // on the worker. A second call replaces the configuration.
  static void Activate(GamesConfig config);
  static bool active();
  // The platform object as a log line would name it.
  static std::string Describe();

  static bool signedIn();
  static std::string player();  // "" while signed out
  static void SignIn(bool silent, std::function<void(bool success)> answer);
  static void SignOut();

  // The board the leaderboard screen shows (the first configured one until set).
  static void SetDefaultBoard(const std::string& boardId);
  // Each answer is false while signed out and for an id that is not configured.
  static void ReportScore(const std::string& boardId, int64_t score, std::function<void(bool)> answer);
  // Progress in percent (0 to 100); the highest reported stays; 100 unlocks.
  static void ReportProgress(const std::string& achievementId, double percent, std::function<void(bool)> answer);

  // False (nothing opens) while signed out.
  static bool ShowLeaderboard();
  static bool ShowAchievements();
  static void CloseScreen();
  static GamesScreenKind screen();

  // What the file held at the last answer: the board's entries, best first; every achievement.
  static std::vector<GamesScore> scores(const std::string& boardId = {});
  static std::vector<GamesAchievementState> achievements();
  static bool agreed();  // the player has agreed to sign in on this device
  static std::string storePath();
  static std::string movedAside();  // where an unusable file went at the last activation
  static double answerSeconds();
  static void SetAnswerSeconds(double seconds);
};

}  // namespace eng::sdk
