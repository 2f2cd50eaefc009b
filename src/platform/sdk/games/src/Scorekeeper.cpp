/*
 * Keeps a local player's sign-in, scores and achievement progress in a database and shows them on
 * two simple screens. Requests go through OnStore, which runs the database work on the desk's
 * worker and later brings back a fresh snapshot for the main thread. Getters and screens read that
 * snapshot in GamesState, never the file, so they show the state as of the last answer. Begin must
 * come first, since sign-in, recording and the screens are refused while inactive; recording and
 * the screens also need a completed Admit.
 */
#include "sdk/games/Scorekeeper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "DeskLook.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/SystemInfo.h"
#include "sdk/games/LocalStore.h"
#include "sdk/games/ServiceDesk.h"

namespace eng::sdk {

namespace {

// The check on `id` holds the account table to a single row, number 1. Existing tables are left as
// they are by IF NOT EXISTS, which is why kCheck is needed to notice columns that are missing.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS account(id INTEGER PRIMARY KEY CHECK (id = 1), player TEXT NOT NULL,"
    " agreed INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL,"
    " player TEXT NOT NULL, score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, percent REAL NOT NULL);";
// Fails for a table of another shape than the schema's.
constexpr const char* kCheck =
    "SELECT (SELECT count(player) + count(agreed) FROM account) + (SELECT count(board) + count(player) +"
    " count(score) FROM scores) + (SELECT count(percent) FROM achievements)";

// The file, used on the worker only.
struct StoreBox {
  // Empty until a job first opens the file. A failed open leaves it empty, so the next job tries
  // again.
  std::unique_ptr<LocalStore> store;
};

// What the main thread knows: the state of the last answer.
struct GamesState {
  bool active = false;
  ScorekeeperSetup config;
  std::string defaultBoard;
  // Held in memory alone and set by a successful Admit. `agreed` is the stored consent, which lets
  // a later silent sign-in succeed without a dialog.
  bool signedIn = false;
  bool agreed = false;
  std::vector<ScoreEntry> scores;  // every board's, best first within each
  std::vector<AchievementState> achievements;
  std::string storePath, movedAside;
  // Shared with the queued jobs, so the box lasts as long as any job that still holds it.
  std::shared_ptr<StoreBox> box = std::make_shared<StoreBox>();
  ScorekeeperScreen screen = ScorekeeperScreen::None;
  Ref<SceneObject> screenObject;
};

GamesState& State() { return Engine::Get().ModuleState<GamesState>(); }

// Reads the main thread's state, so a job running on the worker must not call it.
void Debug(const std::string& line) {
  if (State().config.debugLog) Log::Info("games: " + line);
}

// What the worker read back, handed to the main thread.
struct Snapshot {
  bool agreed = false;
  std::vector<ScoreEntry> scores;
  std::vector<AchievementState> achievements;
};

// Runs on the worker, so it gets the setup as a parameter and does not call State(). Equal scores
// are ordered by row id, which puts the earlier one first. Achievements follow the setup's list
// and order: an id with no row counts as 0 percent, and a row whose id is not in the setup is not
// reported.
Snapshot Read(LocalStore& s, const ScorekeeperSetup& config) {
  Snapshot snap;
  auto acc = s.Query("SELECT agreed FROM account WHERE id = 1");
  snap.agreed = !acc.empty() && LocalStore::Int(acc.front()[0]) == 1;
  for (const auto& row : s.Query("SELECT board, player, score FROM scores ORDER BY board, score DESC, id"))
    snap.scores.push_back({LocalStore::Text(row[0]), LocalStore::Text(row[1]), LocalStore::Int(row[2])});
  for (const AchievementEntry& a : config.achievements) {
    AchievementState st{a.id, a.title, 0.0, false};
    auto r = s.Query("SELECT percent FROM achievements WHERE id = ?", {a.id});
    // Clamped before the unlock test, so a stored 130 reads as 100 and unlocked, and a stored -5
    // as 0 and locked.
    if (!r.empty()) st.percent = std::clamp(LocalStore::Real(r.front()[0]), 0.0, 100.0);
    st.unlocked = st.percent >= 100.0;
    snap.achievements.push_back(std::move(st));
  }
  return snap;
}

// Opens the file on first use, mending an account row that makes no sense.
LocalStore* Open(StoreBox& box, const std::string& path, std::string* movedAside) {
  // Later jobs reuse the open store, so the file checks and the account repair happen once and
  // `movedAside` stays empty from then on.
  if (box.store) return box.store.get();
  LocalStore::OpenResult r = LocalStore::Open(path, kSchema, kCheck, "games: store");
  *movedAside = r.movedAside;
  if (!r.store) return nullptr;
  box.store = std::move(r.store);
  LocalStore& s = *box.store;
  auto acc = s.Query("SELECT player, agreed FROM account WHERE id = 1");
  // A usable account has a player name and an integer `agreed` of 0 or 1. A new database has no
  // row yet and is filled in below without an error in the log.
  const bool sound = !acc.empty() && !LocalStore::Text(acc.front()[0]).empty() &&
                     std::holds_alternative<int64_t>(acc.front()[1]) &&
                     (LocalStore::Int(acc.front()[1]) == 0 || LocalStore::Int(acc.front()[1]) == 1);
  if (!sound) {
    if (!acc.empty())
      Log::Error("games: the local account in " + (path.empty() ? std::string("memory") : path) +
                 " is unusable; a fresh account is used (the scores and achievements are kept)");
    // Consent starts at 0, so a replaced account has to agree again before a silent sign-in works.
    s.Run("INSERT OR REPLACE INTO account(id, player, agreed) VALUES(1, ?, 0)",
          {std::string(Scorekeeper::kPlayerName)});
  }
  return box.store.get();
}

// Runs `work` on the worker with the open file, then hands the answer and what the file now
// holds to the main thread.
void OnStore(double seconds, std::function<bool(LocalStore&)> work, std::function<void(bool)> answer) {
  // What the job needs is copied here on the main thread, because the worker must not touch
  // GamesState. Changes made to the setup after this point do not reach a job already queued.
  GamesState& st = State();
  ServiceDesk::Get().Request(seconds, [box = st.box, path = st.storePath, config = st.config,
                                       work = std::move(work), answer = std::move(answer)]() mutable {
    std::string aside;
    LocalStore* s = Open(*box, path, &aside);
    const bool ok = s && work(*s);
    // Read after `work`, so the snapshot already holds the change just made. If `work` fails, it
    // still shows what the file holds; if the file cannot be opened, it is empty.
    Snapshot snap = s ? Read(*s, config) : Snapshot{};
    return std::function<void()>([ok, snap = std::move(snap), aside, answer = std::move(answer)] {
      // The state is looked up again when the answer runs and is updated before `answer` is
      // called, so a callback that asks for scores sees the new ones.
      GamesState& m = State();
      m.agreed = snap.agreed;
      m.scores = snap.scores;
      m.achievements = snap.achievements;
      if (!aside.empty()) m.movedAside = aside;
      if (answer) answer(ok);
    });
  });
}

// The pointer leads into the setup's own list, so it must not be kept past a Begin, which replaces
// that list.
const BoardEntry* FindBoard(const std::string& id) {
  for (const BoardEntry& b : State().config.boards)
    if (b.id == id) return &b;
  return nullptr;
}

bool HasAchievement(const std::string& id) {
  for (const AchievementEntry& a : State().config.achievements)
    if (a.id == id) return true;
  return false;
}

// Rounds to a whole number, so 33.4 gives "33". RecordProgress calls it before checking its input;
// a huge value is cut to fit the buffer, and one that is not finite prints as a word.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

void BuildLeaderboard(SceneObject& root) {
  namespace L = look;
  GamesState& st = State();
  const BoardEntry* board = FindBoard(st.defaultBoard);
  SceneObject* panel = L::Panel(root, {900.f, 660.f});
  L::Label(*panel, "Title", board && !board->title.empty() ? board->title : "Leaderboard", {0.5f, 1.f}, {560.f, 70.f},
           {0.f, -40.f}, 40);
  // Already best first: the snapshot is sorted by score within a board, and picking one board
  // keeps that order. The loop below can therefore use its index as the rank.
  auto entries = Scorekeeper::scores(st.defaultBoard);
  if (entries.empty())
    L::Label(*panel, "Empty", "No scores yet", {0.5f, 0.5f}, {700.f, 60.f}, {0.f, 0.f}, 32, L::kFaint);
  for (int i = 0; i < static_cast<int>(entries.size()) && i < Scorekeeper::kScreenRows; ++i) {
    // Rows hang from the panel's top edge, 50 apart and 46 high, which leaves a gap of 4: row 0 is
    // at -120, row 1 at -170.
    const float y = -120.f - 50.f * i;
    SceneObject* row = L::Box(*panel, "Row" + std::to_string(i + 1), {0.5f, 1.f}, {820.f, 46.f}, {0.f, y},
                              i % 2 ? L::kPanel : Vec4(0.9f, 0.92f, 0.95f, 1.f));
    L::Label(*row, "Rank", "#" + std::to_string(i + 1), {0.f, 0.5f}, {110.f, 46.f}, {24.f, 0.f}, 30, L::kAccent, true);
    L::Label(*row, "Player", entries[i].player, {0.f, 0.5f}, {400.f, 46.f}, {150.f, 0.f}, 30, L::kInk, true);
    L::Label(*row, "Score", std::to_string(entries[i].score), {1.f, 0.5f}, {220.f, 46.f}, {-24.f, 0.f}, 30);
  }
}

void BuildAchievements(SceneObject& root) {
  namespace L = look;
  SceneObject* panel = L::Panel(root, {1100.f, 660.f});
  auto list = Scorekeeper::achievements();
  int unlocked = 0;
  // Each `true` adds 1, so this counts over the full list, even if there are more achievements
  // than the screen has cells.
  for (const auto& a : list) unlocked += a.unlocked;
  L::Label(*panel, "Title", "Achievements  " + std::to_string(unlocked) + " / " + std::to_string(list.size()),
           {0.5f, 1.f}, {700.f, 70.f}, {0.f, -40.f}, 40);
  for (int i = 0; i < static_cast<int>(list.size()) && i < Scorekeeper::kScreenRows; ++i) {
    const int column = i % 2, line = i / 2;
    const Vec2 pos(column ? 270.f : -270.f, -130.f - 102.f * line);
    const auto& a = list[i];
    SceneObject* cell = L::Box(*panel, "Achievement" + std::to_string(i + 1), {0.5f, 1.f}, {520.f, 96.f}, pos,
                               a.unlocked ? Vec4(0.85f, 0.95f, 0.87f, 1.f) : Vec4(0.9f, 0.92f, 0.95f, 1.f));
    L::Box(*cell, "Badge", {0.f, 0.5f}, {64.f, 64.f}, {16.f, 0.f}, a.unlocked ? L::kDone : L::kQuiet);
    L::Label(*cell, "Name", a.title.empty() ? a.id : a.title, {0.f, 0.5f}, {410.f, 44.f}, {100.f, 20.f}, 30, L::kInk,
             true);
    L::Label(*cell, "State", a.unlocked ? "Unlocked" : "Locked  " + Number(a.percent) + " %", {0.f, 0.5f},
             {410.f, 40.f}, {100.f, -22.f}, 30, a.unlocked ? L::kDone : L::kFaint, true);
  }
}

// Opens one of the two screens, replacing one that is already up. The content is a copy of the
// snapshot at this moment: a score answered later appears only when the screen is opened again.
bool Show(ScorekeeperScreen kind) {
  GamesState& st = State();
  const char* what = kind == ScorekeeperScreen::Leaderboard ? "leaderboard" : "achievements";
  if (!st.active || !st.signedIn) {
    Log::Info(std::string("games: the ") + what + " screen needs a signed-in player");
    return false;
  }
  Scorekeeper::CloseScreen();
  SceneObject* root = look::Screen(*ServiceDesk::Get().host(), "GamesScreen", Scorekeeper::kScreenSortOrder);
  if (kind == ScorekeeperScreen::Leaderboard) BuildLeaderboard(*root);
  else BuildAchievements(*root);
  // The Close button belongs in the panel's top right corner; the root is a fallback in case no
  // child has that name.
  SceneObject* panel = root->transform().Find("Panel") ? &root->transform().Find("Panel")->sceneObject() : root;
  look::Button(
      *panel, "Close", "Close", {1.f, 1.f}, {150.f, 76.f}, {-20.f, -20.f}, [] { Scorekeeper::CloseScreen(); },
      look::kQuiet);
  // Set after building, because the CloseScreen call above resets both fields.
  st.screen = kind;
  st.screenObject = root;
  Debug(std::string("the ") + what + " screen is open");
  return true;
}

}  // namespace

void Scorekeeper::Begin(ScorekeeperSetup config) {
  GamesState& st = State();
  st.config = std::move(config);
  // A board chosen through SetShownBoard before activation is kept; otherwise the first configured
  // one is shown.
  if (st.defaultBoard.empty() && !st.config.boards.empty()) st.defaultBoard = st.config.boards.front().id;
  const std::string& dir = Application::persistentDataPath();
  // With no data directory the path stays empty, and LocalStore then works in memory, so nothing
  // outlasts the run.
  st.storePath = dir.empty() ? std::string() : (std::filesystem::path(dir) / kStoreFile).string();
  st.active = true;
  Debug("activated with " + std::to_string(st.config.boards.size()) + " leaderboard(s) and " +
        std::to_string(st.config.achievements.size()) + " achievements");
  // The work itself does nothing. The request is made so that the file gets opened and the first
  // snapshot arrives; it does not sign the player in.
  OnStore(0.0, [](LocalStore&) { return true; }, nullptr);
}

bool Scorekeeper::active() { return State().active; }

std::string Scorekeeper::Describe() {
  const GamesState& st = State();
  return std::string("Scorekeeper(") + (st.active ? "active" : "inactive") + ", " +
         (st.signedIn ? "signed in as " + std::string(kPlayerName) : "signed out") + ")";
}

bool Scorekeeper::admitted() { return State().signedIn; }

std::string Scorekeeper::player() { return State().signedIn ? kPlayerName : ""; }

// Signs the player in, with or without a dialog. Silent: the worker checks the stored consent.
// Interactive: after the wait, known consent succeeds at once, and otherwise the dialog asks and a
// yes is written to the file before success is reported. A failure does not clear an earlier
// sign-in.
void Scorekeeper::Admit(bool silent, std::function<void(bool)> answer) {
  GamesState& st = State();
  const double wait = st.config.answerSeconds;
  auto done = [answer](bool ok) {
    GamesState& m = State();
    if (ok) m.signedIn = true;
    Debug(std::string("sign-in ") + (ok ? "succeeded" : "failed"));
    if (answer) answer(ok);
  };
  if (!st.active) {
    ServiceDesk::Get().Later(wait, [done] { done(false); });
    return;
  }
  Debug(silent ? "silent sign-in" : "interactive sign-in");
  if (silent) {
    // Asks the file rather than `agreed` in GamesState, which is still false until the first
    // snapshot has arrived.
    OnStore(wait, [](LocalStore& s) {
      auto r = s.Query("SELECT agreed FROM account WHERE id = 1");
      return !r.empty() && LocalStore::Int(r.front()[0]) == 1;
    }, done);
    return;
  }
  // Consent is looked at when the wait is over, not now, so a snapshot that arrives in between is
  // taken into account.
  ServiceDesk::Get().Later(wait, [done, wait] {
    if (State().agreed) {
      done(true);
      return;
    }
    ServiceDesk::Get().Ask("Sign in to game services",
                           "Sign in as " + std::string(kPlayerName) +
                               " to keep your scores on the leaderboard and unlock achievements.",
                           [done, wait](bool accepted) {
                             // Refusing takes a second wait, just as accepting does. An ask made
                             // while another dialog is open is declined by the desk and ends here
                             // too.
                             if (!accepted) {
                               ServiceDesk::Get().Later(wait, [done] { done(false); });
                               return;
                             }
                             // Success depends on the write: if consent cannot be stored, the
                             // sign-in fails even though the player pressed accept.
                             OnStore(wait, [](LocalStore& s) {
                               return s.Run("UPDATE account SET agreed = 1 WHERE id = 1");
                             }, done);
                           });
  });
}

// Signs out at once on the main thread, then withdraws the stored consent, so the next silent
// sign-in fails and an interactive one shows the dialog again. `agreed` in GamesState follows when
// that request is answered.
void Scorekeeper::Leave() {
  GamesState& st = State();
  st.signedIn = false;
  CloseScreen();
  if (!st.active) return;
  OnStore(0.0, [](LocalStore& s) { return s.Run("UPDATE account SET agreed = 0 WHERE id = 1"); }, nullptr);
}

// The id is not checked here. One that matches no configured board gives the screen the plain
// title "Leaderboard".
void Scorekeeper::SetShownBoard(const std::string& boardId) { State().defaultBoard = boardId; }

// Adds a row for each accepted score and replaces none, so one player can fill several places on a
// board.
void Scorekeeper::RecordScore(const std::string& boardId, int64_t score, std::function<void(bool)> answer) {
  GamesState& st = State();
  const bool allowed = st.active && st.signedIn && FindBoard(boardId);
  Debug("score " + std::to_string(score) + " for " + boardId);
  if (!allowed) {
    // A refusal also goes through the desk with the usual latency, so the caller gets its answer
    // in the same way as for a stored score.
    ServiceDesk::Get().Later(st.config.answerSeconds, [answer] { if (answer) answer(false); });
    return;
  }
  OnStore(st.config.answerSeconds, [boardId, score](LocalStore& s) {
    return s.Run("INSERT INTO scores(board, player, score) VALUES(?, ?, ?)",
                 {boardId, std::string(kPlayerName), score});
  }, answer);
}

void Scorekeeper::RecordProgress(const std::string& id, double percent, std::function<void(bool)> answer) {
  GamesState& st = State();
  // The finite check has to come before the clamp below, which would let a NaN through.
  const bool allowed = st.active && st.signedIn && HasAchievement(id) && std::isfinite(percent);
  Debug("progress " + Number(percent) + " % for " + id);
  if (!allowed) {
    ServiceDesk::Get().Later(st.config.answerSeconds, [answer] { if (answer) answer(false); });
    return;
  }
  percent = std::clamp(percent, 0.0, 100.0);
  // Progress never goes down: with 60 stored, a report of 40 leaves 60 and one of 75 makes it 75.
  OnStore(st.config.answerSeconds, [id, percent](LocalStore& s) {
    return s.Run("INSERT INTO achievements(id, percent) VALUES(?, ?) "
                 "ON CONFLICT(id) DO UPDATE SET percent = max(percent, excluded.percent)",
                 {id, percent});
  }, answer);
}

bool Scorekeeper::OpenBoardScreen() { return Show(ScorekeeperScreen::Leaderboard); }
bool Scorekeeper::OpenAchievementScreen() { return Show(ScorekeeperScreen::Achievements); }

void Scorekeeper::CloseScreen() {
  GamesState& st = State();
  // Does nothing to the scene when no screen is open, so Show and Leave can call it without asking
  // first. The object is hidden before it is destroyed so that it stops showing at once.
  if (SceneObject* s = st.screenObject.get()) {
    s->SetActive(false);
    Destroy(s);
  }
  st.screenObject = nullptr;
  st.screen = ScorekeeperScreen::None;
}

ScorekeeperScreen Scorekeeper::screen() {
  GamesState& st = State();
  // The object may have gone without CloseScreen being called; the kind is then corrected here so
  // that callers do not see a screen that no longer exists.
  if (!st.screenObject) st.screen = ScorekeeperScreen::None;
  return st.screen;
}

// An empty id selects the scores of every board, grouped by board in the snapshot's order.
std::vector<ScoreEntry> Scorekeeper::scores(const std::string& boardId) {
  std::vector<ScoreEntry> out;
  for (const ScoreEntry& s : State().scores)
    if (boardId.empty() || s.board == boardId) out.push_back(s);
  return out;
}

std::vector<AchievementState> Scorekeeper::achievements() {
  GamesState& st = State();
  // Before the first snapshot arrives, the configured achievements are listed as locked at 0
  // percent, so the screen has its cells from the start.
  if (!st.achievements.empty()) return st.achievements;
  std::vector<AchievementState> out;
  for (const AchievementEntry& a : st.config.achievements) out.push_back({a.id, a.title, 0.0, false});
  return out;
}

bool Scorekeeper::agreed() { return State().agreed; }
std::string Scorekeeper::storePath() { return State().storePath; }
std::string Scorekeeper::movedAside() { return State().movedAside; }
double Scorekeeper::answerSeconds() { return State().config.answerSeconds; }
void Scorekeeper::SetAnswerSeconds(double seconds) {
  // Kept within 0 to 60: 90 becomes 60, -1 becomes 0, and so does a value that is not finite.
  // Requests already made keep the wait they were given.
  State().config.answerSeconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 60.0) : 0.0;
}

}  // namespace eng::sdk
