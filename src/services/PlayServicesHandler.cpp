/*
 * Connects the game to the score and achievement services through Scorekeeper. OnFirstFrame
 * registers the board and the achievements, so it has to run before scores or unlocks are sent.
 * Both ways of signing in, CheckAutoSignIn and SignIn, report to SignInCallback, which remembers a
 * success in the preferences for the next run. The screens, scores and unlocks each ask
 * Authenticated first; signed out, the screens start a sign-in, while scores and unlocks are
 * dropped without one.
 */
#include "services/PlayServicesHandler.h"

#include <algorithm>
#include <cctype>

#include "core/Log.h"
#include "core/Object.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "sdk/games/Scorekeeper.h"
#include "state/GameStatics.h"

using eng::Log;
using eng::Preferences;
using eng::sdk::Scorekeeper;

PlayServicesHandler* PlayServicesHandler::instance = GameStatic(&instance, "PlayServicesHandler::instance", nullptr);

namespace {

// The answer reaches this handler only while it exists.
template <class F>
auto Guarded(eng::Component* owner, F f) {
  // The answer can arrive after the component is destroyed. The Ref is tested when the answer
  // comes, so `f`, which may use the handler's `this`, is not called on a dead object.
  return [ref = eng::Ref<eng::Component>(owner), f](bool ok) {
    if (ref) f(ok);
  };
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

bool PlayServicesHandler::IsServiceId(const std::string& id) {
  // The length is tested first, then each character. The parameter is unsigned char because
  // std::isalnum is undefined for negative values, which a plain char can hold for bytes above
  // 127.
  return id.size() == kIdLength &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool PlayServicesHandler::Authenticated() { return Scorekeeper::admitted(); }

void PlayServicesHandler::OnCreated() {
  instance = this;
  IsCheckedSignIn = false;
}

void PlayServicesHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

void PlayServicesHandler::OnFirstFrame() {
  // The client configuration: the leaderboard and the achievements the console knows.
  eng::sdk::ScorekeeperSetup config;
  config.debugLog = true;
  config.answerSeconds = ServiceLatencySeconds;
  // A malformed id is only reported; it is still registered below, and start-up goes on.
  if (!IsServiceId(LeaderboardId))
    Log::Error("play services: the leaderboard id \"" + LeaderboardId + "\" is not " + std::to_string(kIdLength) +
               " letters and digits; scores will be refused");
  config.boards.push_back({LeaderboardId, "Top Snipers"});
  for (int i = 0; i < kAchievementCount; ++i) {
    const std::string& id = AchievementIdSettings[i];
    if (!IsServiceId(id))
      Log::Error("play services: achievement " + std::to_string(i) + " id \"" + id + "\" is not " +
                 std::to_string(kIdLength) + " letters and digits; its unlock will be refused");
    // Id and title are paired by position, so the two setting arrays must keep the same order.
    config.achievements.push_back({id, AchievementTitles[i]});
  }
  Scorekeeper::Begin(std::move(config));
  Scorekeeper::SetShownBoard(LeaderboardId);
  Log::Info(std::string("---------- play services authenticated=") + TrueFalse(Authenticated()));
  // Unlocks read this copy, so changing AchievementIdSettings later has no effect on them.
  // LeaderboardId has no such copy: SubmitScoreToLB reads the setting itself, which must stay
  // equal to the id registered above.
  AchievementIds = AchievementIdSettings;
}

void PlayServicesHandler::CheckAutoSignIn() {
  if (IsCheckedSignIn) return;
  Log::Info("----------------CheckAutoSignIn 111111");
  // On a first run nothing is stored, so the default "false" leads to SignIn; after one success
  // the stored "true" leads to the background attempt.
  std::string stored = Preferences::GetString(kIsGoogleAuthenticateKey, "false");
  if (stored != "false" && stored != "true") {
    // Only a sign-in writes the key; anything else in it is damage, and asking again is safe.
    Log::Warning(std::string("play services: \"") + kIsGoogleAuthenticateKey + "\" holds \"" + stored +
                 "\", not \"true\" or \"false\"; taken as \"false\"");
    stored = "false";
  }
  if (stored == "false") {
    Log::Info("----------------CheckAutoSignIn 222222222");
    SignIn();
  } else {
    Log::Info("----------------CheckAutoSignIn 333333");
    Log::Info("------------ Google Authenticating in background");
    Scorekeeper::Admit(true, Guarded(this, [this](bool ok) { SignInCallback(ok); }));
  }
  // Set once an attempt has started, not when it is answered, so a second call while the answer is
  // pending does nothing. OnCreated clears it.
  IsCheckedSignIn = true;
}

void PlayServicesHandler::SignIn() {
  Log::Info("----------- playservices 111111111");
  if (Authenticated()) return;
  Log::Info("----------- playservices 222222222");
  Scorekeeper::Admit(false, Guarded(this, [this](bool ok) { SignInCallback(ok); }));
}

void PlayServicesHandler::SignInCallback(bool success) {
  // A failure leaves the key as it was: a player who never signed in is asked again next run, and
  // a stored "true" survives a failed background attempt.
  if (!success) {
    Log::Info("Sign-in failed");
    return;
  }
  Log::Info(" Signed in!");
  Preferences::SetString(kIsGoogleAuthenticateKey, "true");
}

void PlayServicesHandler::ShowLeaderBoards() {
  Log::Info("ShowLeaderBoards called");
  if (Authenticated()) {
    Log::Info("ShowLeaderBoards UI called instance=" + Scorekeeper::Describe());
    Scorekeeper::OpenBoardScreen();
  } else {
    // This only starts the sign-in. The board does not open when it succeeds; ShowLeaderBoards has
    // to be called again.
    SignIn();
    Log::Info("Cannot show leaderboard: not authenticated");
  }
}

void PlayServicesHandler::ShowAchievements() {
  Log::Info("ShowAchievements called");
  if (Authenticated()) {
    Log::Info("ShowAchievements UI called=" + Scorekeeper::Describe());
    Scorekeeper::OpenAchievementScreen();
  } else {
    SignIn();
    Log::Info("Cannot show Achievements, not logged in");
  }
}

void PlayServicesHandler::Check_UnlockAchievement(int LvlNo) {
  Log::Info("--------------- CheckUnlockAchievement 1111 lvlno=" + std::to_string(LvlNo));
  // The position of the level in the list is the position of its achievement: level 7 stands at
  // position 4 and unlocks AchievementIds[4], while level 4 is not listed and unlocks nothing.
  auto it = std::find(UnlockAchievementsInLvls.begin(), UnlockAchievementsInLvls.end(), LvlNo);
  if (it == UnlockAchievementsInLvls.end()) return;
  const auto i = static_cast<size_t>(it - UnlockAchievementsInLvls.begin());
  Log::Info("--------------- CheckUnlockAchievement 22222222 indx=" + std::to_string(i));
  if (!Authenticated()) return;
  // The list of levels is a vector that a scene can lengthen, while the ids are a fixed ten, so a
  // listed level may have no achievement.
  if (i >= AchievementIds.size()) {
    Log::Warning("play services: level " + std::to_string(LvlNo) + " is listed at position " + std::to_string(i) +
                 ", past the " + std::to_string(AchievementIds.size()) + " achievements; nothing to unlock");
    return;
  }
  Scorekeeper::RecordProgress(AchievementIds[i], 100.0, Guarded(this, [](bool ok) {
    Log::Info(std::string("Achievement unlocked ") + TrueFalse(ok));
  }));
}

void PlayServicesHandler::SubmitScoreToLB(int score) {
  if (!Authenticated()) return;
  Scorekeeper::RecordScore(LeaderboardId, score, Guarded(this, [](bool ok) {
    Log::Info(std::string("Score submitted to LB ") + TrueFalse(ok));
  }));
}

void RegisterPlayServicesDump() {
  eng::StateDump::Register("PlayServicesHandler", [] {
    const PlayServicesHandler* p = PlayServicesHandler::instance;
    nlohmann::json j;
    j["instance"] = p != nullptr;
    // Authenticated is static and asks Scorekeeper, so it is reported even without a handler.
    j["authenticated"] = PlayServicesHandler::Authenticated();
    if (p) {
      j["IsCheckedSignIn"] = p->IsCheckedSignIn;
      j["LeaderboardId"] = p->LeaderboardId;
      j["AchievementIds"] = p->AchievementIds;
      j["UnlockAchievementsInLvls"] = p->UnlockAchievementsInLvls;
    }
    return j;
  });
}
