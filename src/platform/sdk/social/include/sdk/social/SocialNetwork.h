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

struct SocialLogIn {
  bool loggedIn = false;
  bool cancelled = false;  // the player declined
  std::string userId;
  std::vector<std::string> granted;
  std::string error;
};

struct SocialShare {
  bool cancelled = false;
  std::string error;   // "" on success
  std::string postId;  // "" when the network gave none (a share through the browser gives none)
};

class SocialNetwork {
 public:
  static constexpr const char* kStoreFile = "social.sqlite3";
  static constexpr const char* kName = "Social network";

  // Reads the local account on the worker; `done` runs once it is read (initialised() is then
  // true), `shown` with whether the game is on the screen.
  static void Initialise(std::function<void()> done, std::function<void(bool shown)> shown);
  static bool initialised();
  // Counts an activation of the app (the network's usage statistics).
  static void ReportActivation();
  static int activations();

  static bool loggedIn();
  static std::string userId();  // "" while logged out
  static std::vector<std::string> permissions();
  static void LogIn(std::vector<std::string> readPermissions, std::function<void(const SocialLogIn&)> answer);
  static void LogOut();

  // Opens the share page of `url` in the browser; title, description and picture go with it.
  static void ShareLink(const std::string& url, const std::string& title, const std::string& description,
                        const std::string& picture, std::function<void(const SocialShare&)> answer);
  static int shares();

  static std::string storePath();
  static std::string movedAside();
  static double answerSeconds();
  static void SetAnswerSeconds(double seconds);

  // The `social` dump section: initialised, loggedIn, account (userId, permissions, agreed,
  // store, movedAside), activations, shares.
  static void RegisterDump();
};

}  // namespace eng::sdk
