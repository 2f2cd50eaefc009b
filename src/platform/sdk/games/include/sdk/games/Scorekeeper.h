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

struct BoardEntry {
  std::string id, title;
};
struct AchievementEntry {
  std::string id, title;
};

// The client configuration.
struct ScorekeeperSetup {
  std::vector<BoardEntry> boards;
  std::vector<AchievementEntry> achievements;
  double answerSeconds = 0.4;  // the latency of every answer
  bool debugLog = false;       // logs each request and answer
};

struct ScoreEntry {
  std::string board, player;
  int64_t score = 0;
};
struct AchievementState {
  std::string id, title;
  double percent = 0;
  bool unlocked = false;
};

enum class ScorekeeperScreen { None, Leaderboard, Achievements };

class Scorekeeper {
 public:
  static constexpr const char* kStoreFile = "games.sqlite3";
  static constexpr const char* kPlayerName = "Player";
  static constexpr int kScreenSortOrder = 970;  // under the consent dialog
  static constexpr int kScreenRows = 10;

  // Initialises the platform with `config` and makes it the active one; the local file is read
  // on the worker. A second call replaces the configuration.
  static void Begin(ScorekeeperSetup config);
  static bool active();
  // The platform object as a log line would name it.
  static std::string Describe();

  static bool admitted();
  static std::string player();  // "" while signed out
  static void Admit(bool silent, std::function<void(bool success)> answer);
  static void Leave();

  // The board the leaderboard screen shows (the first configured one until set).
  static void SetShownBoard(const std::string& boardId);
  // Each answer is false while signed out and for an id that is not configured.
  static void RecordScore(const std::string& boardId, int64_t score, std::function<void(bool)> answer);
  // Progress in percent (0 to 100); the highest reported stays; 100 unlocks.
  static void RecordProgress(const std::string& achievementId, double percent, std::function<void(bool)> answer);

  // False (nothing opens) while signed out.
  static bool OpenBoardScreen();
  static bool OpenAchievementScreen();
  static void CloseScreen();
  static ScorekeeperScreen screen();

  // What the file held at the last answer: the board's entries, best first; every achievement.
  static std::vector<ScoreEntry> scores(const std::string& boardId = {});
  static std::vector<AchievementState> achievements();
  static bool agreed();  // the player has agreed to sign in on this device
  static std::string storePath();
  static std::string movedAside();  // where an unusable file went at the last activation
  static double answerSeconds();
  static void SetAnswerSeconds(double seconds);
};

}  // namespace eng::sdk
