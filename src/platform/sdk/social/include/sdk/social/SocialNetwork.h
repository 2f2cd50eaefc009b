#pragma once
// A social network as a desktop stand-in that runs: a local account kept in social.sqlite3
// beside the preferences in the data directory (in memory without one), log-in with read
// permissions through the consent dialog (ServiceDesk), log-out, and link sharing in the
// player's browser (web::Links). Every answer comes after the latency, from the desk's worker,
// on the main thread.
//
// Log-in: asks the player the first time; once the player has agreed, a later log-in succeeds
// without asking until a log-out. A logged-in account stays logged in across runs.
#include <functional>
#include <string>
#include <vector>

namespace eng::sdk {

struct ConnectAnswer {
  bool connected = false;
  bool declined = false;  // the player said no
  std::string member;     // the account's id
  std::vector<std::string> scopes;
  std::string error;
};

struct RecommendAnswer {
  bool declined = false;
  std::string error;    // "" on success
  std::string entryId;  // "" when the network gave none (a link passed to the browser gives none)
};

class SocialNetwork {
 public:
  static constexpr const char* kStoreFile = "social.sqlite3";
  static constexpr const char* kName = "Social network";

  // Reads the local account on the worker; `done` runs once it is read (started() is then true;
  // it stays false when no account file could be opened or made), `shown` with whether the game
  // is on the screen: true once started, false while the consent dialog covers it, true again
  // when it closes.
  static void Start(std::function<void()> done, std::function<void(bool shown)> shown);
  static bool started();
  // Counts an activation of the app (the network's usage statistics).
  static void CountAppOpen();
  static int appOpens();

  static bool connected();
  static std::string member();  // "" while logged out
  static std::vector<std::string> scopes();
  static void Connect(std::vector<std::string> readScopes, std::function<void(const ConnectAnswer&)> answer);
  static void Disconnect();

  // Opens the share page of `url` in the browser; title, description and picture go with it.
  static void Recommend(const std::string& url, const std::string& title, const std::string& description,
                        const std::string& picture, std::function<void(const RecommendAnswer&)> answer);
  static int recommendations();

  static std::string storePath();
  static std::string movedAside();
  static double answerSeconds();
  static void SetAnswerSeconds(double seconds);

  // The `social` dump section: started, connected, account (member, scopes, agreed, store,
  // movedAside), appOpens, recommendations.
  static void RegisterDump();
};

}  // namespace eng::sdk
