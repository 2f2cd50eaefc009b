/*
 * Plays a social network with one local account in an SQLite store. The main thread works from a
 * copy of the account in SocialState, while the store is opened and used in jobs on the
 * ServiceDesk worker. OnStore joins the two: it runs a change on the worker, reads the row back
 * and puts it into the copy before the caller's answer runs. Start has to be answered before
 * log-in or sharing can succeed; until then they reply with an error. Connect goes by way of the
 * consent dialog unless the player has already agreed.
 */
#include "sdk/social/SocialNetwork.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "sdk/games/LocalStore.h"
#include "sdk/games/ServiceDesk.h"
#include "web/Links.h"

namespace eng::sdk {

namespace {

// The CHECK on id allows a single row, which is why the statements here all name id = 1.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS account(id INTEGER PRIMARY KEY CHECK (id = 1), member TEXT NOT NULL,"
    " agreed INTEGER NOT NULL, connected INTEGER NOT NULL, scopes TEXT NOT NULL);";
// Names every column the code reads, so SQLite rejects the query if one is missing. A table with
// its one full row gives 4, an empty one 0.
constexpr const char* kCheck = "SELECT count(member) + count(agreed) + count(connected) + count(scopes) FROM account";
// The one local member of this device.
constexpr const char* kLocalUser = "100000000000001";

// Held through a shared pointer that each job copies, so the box stays alive for a queued job. The
// store inside is opened and used on the worker.
struct StoreBox {
  std::unique_ptr<LocalStore> store;
};

struct Account {
  bool agreed = false, connected = false;
  std::vector<std::string> scopes;
};

struct SocialState {
  bool started = false;
  double answerSeconds = 0.4;
  Account account;
  int appOpens = 0, recommendations = 0;
  std::string storePath, movedAside;
  std::shared_ptr<StoreBox> box = std::make_shared<StoreBox>();
  std::function<void(bool shown)> shown;  // told when the consent dialog covers the game
};

SocialState& State() { return Engine::Get().ModuleState<SocialState>(); }

// Join and Split are a pair for the one scopes column: "email" and "friends" are stored as
// "email,friends" and come back as two. Empty words are dropped when splitting, so '' gives no
// scopes, and a scope must not contain a comma itself.
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ",") + w;
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string w; std::getline(in, w, ',');)
    if (!w.empty()) out.push_back(w);
  return out;
}

// Opens the store on the first job and hands out the same one afterwards. A failed open leaves the
// box empty, so the next job tries again.
LocalStore* Open(StoreBox& box, const std::string& path, std::string* movedAside) {
  if (box.store) return box.store.get();
  LocalStore::OpenResult r = LocalStore::Open(path, kSchema, kCheck, "social: store");
  *movedAside = r.movedAside;
  if (!r.store) return nullptr;
  box.store = std::move(r.store);
  auto acc = box.store->Query("SELECT member, agreed, connected, scopes FROM account WHERE id = 1");
  // The type is tested before the value, so a text or null in a flag column makes the row unusable
  // instead of being read as a number.
  auto flag = [](const StoreValue& v) {
    return std::holds_alternative<int64_t>(v) && (LocalStore::Int(v) == 0 || LocalStore::Int(v) == 1);
  };
  // The test for an empty result must come first, since the others look into the first row.
  const bool sound = !acc.empty() && LocalStore::Text(acc.front()[0]) == kLocalUser && flag(acc.front()[1]) &&
                     flag(acc.front()[2]) && std::holds_alternative<std::string>(acc.front()[3]);
  if (!sound) {
    // A new store has no row yet and gets one silently; only a row that exists but fails the test
    // is logged before it is replaced.
    if (!acc.empty())
      Log::Error("social: the local account in " + (path.empty() ? std::string("memory") : path) +
                 " is unusable; a fresh account is used");
    box.store->Run("INSERT OR REPLACE INTO account(id, member, agreed, connected, scopes) VALUES(1, ?, 0, 0, '')",
                   {std::string(kLocalUser)});
  }
  return box.store.get();
}

// Runs `work` on the worker with the open file, then hands the account it left to the main
// thread before `answer`.
void OnStore(double seconds, std::function<bool(LocalStore&)> work, std::function<void(bool)> answer) {
  // State() is read here, on the main thread. The job gets copies of the box and the path, so it
  // does not reach into the engine from the worker.
  SocialState& st = State();
  ServiceDesk::Get().Request(seconds, [box = st.box, path = st.storePath, work = std::move(work),
                                       answer = std::move(answer)]() mutable {
    std::string aside;
    LocalStore* s = Open(*box, path, &aside);
    // Without a store `work` is not called and the answer is false.
    const bool ok = s && work(*s);
    Account acc;
    if (s) {
      // Read back even when `work` failed, so the main thread gets what the store holds and not
      // what was asked for. Without a store the copy becomes a blank, logged-out account.
      auto r = s->Query("SELECT agreed, connected, scopes FROM account WHERE id = 1");
      if (!r.empty()) {
        acc.agreed = LocalStore::Int(r.front()[0]) == 1;
        acc.connected = LocalStore::Int(r.front()[1]) == 1;
        acc.scopes = Split(LocalStore::Text(r.front()[2]));
      }
    }
    return std::function<void()>([ok, acc, aside, answer = std::move(answer)] {
      SocialState& m = State();
      m.account = acc;
      // Only the job that really opens the store can report a moved file; later ones bring "",
      // which must not wipe the name.
      if (!aside.empty()) m.movedAside = aside;
      if (answer) answer(ok);
    });
  });
}

}  // namespace

void SocialNetwork::Start(std::function<void()> done, std::function<void(bool)> shown) {
  SocialState& st = State();
  const std::string& dir = Application::persistentDataPath();
  st.storePath = dir.empty() ? std::string() : (std::filesystem::path(dir) / kStoreFile).string();
  // Kept for Connect, which reports through it when the consent dialog covers the game.
  st.shown = shown;
  // Without its account file the network does not start; `done` still runs, so the caller learns.
  OnStore(st.answerSeconds, [](LocalStore&) { return true; }, [done, shown](bool ok) {
    // Set before the two callbacks, so a Connect made from inside `done` already finds the network
    // started.
    State().started = ok;
    if (shown) shown(true);
    if (done) done();
  });
}

bool SocialNetwork::started() { return State().started; }

void SocialNetwork::CountAppOpen() {
  // Activations before the start is answered are not counted, and the count is not stored, so it
  // begins at 0 in each run.
  if (State().started) ++State().appOpens;
}

int SocialNetwork::appOpens() { return State().appOpens; }

bool SocialNetwork::connected() { return State().started && State().account.connected; }

std::string SocialNetwork::member() { return connected() ? kLocalUser : ""; }

std::vector<std::string> SocialNetwork::scopes() {
  return connected() ? State().account.scopes : std::vector<std::string>{};
}

void SocialNetwork::Connect(std::vector<std::string> readScopes, std::function<void(const ConnectAnswer&)> answer) {
  SocialState& st = State();
  const double wait = st.answerSeconds;
  // Reads the account when it is called, not when it is made, so after a log-in it must run behind
  // OnStore's update of the copy.
  auto reply = [answer](bool ok, bool declined, std::string error) {
    ConnectAnswer r;
    r.connected = ok && SocialNetwork::connected();
    r.declined = declined;
    r.error = std::move(error);
    r.member = SocialNetwork::member();
    r.scopes = SocialNetwork::scopes();
    if (answer) answer(r);
  };
  if (!st.started) {
    ServiceDesk::Get().Later(wait, [reply] { reply(false, false, "the SDK is not started"); });
    return;
  }
  const std::string perms = Join(readScopes);
  auto logIn = [wait, perms, reply] {
    OnStore(wait, [perms](LocalStore& s) {
      return s.Run("UPDATE account SET agreed = 1, connected = 1, scopes = ? WHERE id = 1", {perms});
    }, [reply](bool ok) { reply(ok, false, ok ? "" : "the account could not be saved"); });
  };
  ServiceDesk::Get().Later(wait, [logIn, perms, reply, wait] {
    // Looked at after the wait, so a log-out that was completed in the meantime brings the dialog
    // back.
    if (State().account.agreed) {
      logIn();
      return;
    }
    // The dialog covers the game while it is open.
    const bool covers = ServiceDesk::Get().dialogMode() == DialogMode::Ask && !ServiceDesk::Get().dialogOpen();
    // `covers` is worked out before Ask, which itself opens the dialog, and is carried into the
    // answer so that true is reported only where false was. If a setting answers, or another
    // dialog is open, neither call is made.
    if (covers && State().shown) State().shown(false);
    ServiceDesk::Get().Ask(std::string("Log in to ") + kName,
                           "The game asks to read your " + (perms.empty() ? std::string("profile") : perms) + ".",
                           [logIn, reply, wait, covers](bool accepted) {
                             if (covers && State().shown) State().shown(true);
                             if (accepted) logIn();
                             else ServiceDesk::Get().Later(wait, [reply] { reply(false, true, ""); });
                           });
  });
}

void SocialNetwork::Disconnect() {
  SocialState& st = State();
  // The copy changes at once, so connected() is false on return; the store follows through the
  // worker. Clearing `agreed` there is what makes the next log-in ask again.
  st.account.connected = false;
  if (st.started)
    OnStore(0.0, [](LocalStore& s) {
      return s.Run("UPDATE account SET agreed = 0, connected = 0, scopes = '' WHERE id = 1");
    }, nullptr);
}

void SocialNetwork::Recommend(const std::string& url, const std::string& title, const std::string& description,
                              const std::string& picture, std::function<void(const RecommendAnswer&)> answer) {
  SocialState& st = State();
  (void)title;
  (void)description;
  (void)picture;
  // Whether the network is started is checked when the wait ends, not at the call, so a start
  // completed meanwhile counts.
  ServiceDesk::Get().Later(st.answerSeconds, [url, answer] {
    RecommendAnswer r;
    std::string why;
    if (!State().started) r.error = "the SDK is not started";
    else if (!web::Links::Check(url, &why)) r.error = "the link cannot be shared: " + why;
    else if (!web::Links::Open(url)) r.error = "the browser could not be opened";
    // Reached with no error only after the link passed the check and the browser was opened, so
    // refused links are not counted.
    if (r.error.empty()) ++State().recommendations;
    if (answer) answer(r);
  });
}

int SocialNetwork::recommendations() { return State().recommendations; }
std::string SocialNetwork::storePath() { return State().storePath; }
std::string SocialNetwork::movedAside() { return State().movedAside; }
double SocialNetwork::answerSeconds() { return State().answerSeconds; }
void SocialNetwork::SetAnswerSeconds(double seconds) {
  // 90 becomes 60 and -1 becomes 0. NaN would pass through clamp unchanged, and a due time made
  // from it never compares as reached, so anything not finite is turned into 0 first.
  State().answerSeconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 60.0) : 0.0;
}

void SocialNetwork::RegisterDump() {
  StateDump::Register("social", [] {
    // Read at each dump. `connected`, `userId` and `scopes` go through the accessors and look
    // logged out until the network has started, while `agreed` is the raw copy.
    SocialState& st = State();
    return nlohmann::json{{"started", st.started},
                          {"connected", connected()},
                          {"account",
                           {{"userId", member()},
                            {"scopes", scopes()},
                            {"agreed", st.account.agreed},
                            {"store", st.storePath},
                            {"movedAside", st.movedAside}}},
                          {"appOpens", st.appOpens},
                          {"recommendations", st.recommendations}};
  });
}

}  // namespace eng::sdk
