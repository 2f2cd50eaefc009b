/*
 * Forwards static calls to one shared PrefsStore, under one mutex. Reads go through Read and fall
 * back to a default; writes go through Change, which also checks whether the save problem has
 * changed. The handler call is prepared under the lock but made after its release, so the handler
 * may call back in. Open, OpenInMemory and Close all swap the store through Install.
 */
#include "prefs/Preferences.h"

#include <memory>
#include <mutex>

#include "core/Log.h"

namespace eng {
namespace {

// mutex guards every other field.
struct Shared {
  std::mutex mutex;
  std::unique_ptr<PrefsStore> store;
  bool warnedClosed = false;
  Preferences::SaveProblemHandler onSaveProblem;
  std::string reported;  // the problem the handler last heard of
};

Shared& State() {
  static Shared* shared = new Shared();  // never destroyed: game code may save during exit
  return *shared;
}

// Runs `op` on the store under the lock; without a store returns `fallback`.
template <typename Op, typename T>
auto Read(Op op, T fallback) {
  // The mutex is not recursive, so op must use only the store it is given and not call
  // Preferences.
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  return s.store ? op(*s.store) : fallback;
}

// Tells the handler when the store's save problem has changed; called with the lock held, and
// returns the call to make once it is released.
std::function<void()> NoteProblem(Shared& s) {
  // No store counts as no problem, so closing a failing store sends the handler an empty line.
  std::string now = s.store ? s.store->saveProblem() : std::string();
  if (now == s.reported || !s.onSaveProblem) {
    s.reported = std::move(now);
    return nullptr;
  }
  s.reported = now;
  // Copies the handler, so replacing it after the lock is released cannot affect this call.
  return [handler = s.onSaveProblem, now] { handler(now); };
}

template <typename Op>
bool Change(const char* name, Op op) {
  Shared& s = State();
  std::function<void()> tell;
  bool ok = false;
  {
    // The inner scope ends the lock before tell() runs; a handler that writes a preference would
    // otherwise deadlock.
    std::lock_guard lock(s.mutex);
    if (s.store) {
      ok = op(*s.store);
      tell = NoteProblem(s);
    } else if (!s.warnedClosed) {
      // Install resets this, so each period without a store logs at most one error.
      s.warnedClosed = true;
      Log::Error(std::string("Preferences::") + name +
                 " ignored: no preferences store is open (further ones not logged)");
    }
  }
  if (tell) tell();
  return ok;
}

// Swaps the store under the lock, then destroys the old one before telling the handler. A null
// store means closed.
void Install(std::unique_ptr<PrefsStore> store) {
  Shared& s = State();
  std::unique_ptr<PrefsStore> old;
  std::function<void()> tell;
  {
    std::lock_guard lock(s.mutex);
    old = std::move(s.store);
    s.store = std::move(store);
    s.warnedClosed = false;
    tell = NoteProblem(s);
  }
  // The old store makes its last attempt to save as it closes, outside the lock.
  old.reset();
  if (tell) tell();
}

}  // namespace

Preferences::OpenResult Preferences::Open(const std::string& dataDir) {
  // The old store must release its lock first: reopening the same directory is the common case.
  Install(nullptr);
  PrefsStore::OpenResult opened = PrefsStore::Open(dataDir);
  OpenResult result;
  result.ok = static_cast<bool>(opened);
  result.error = std::move(opened.error);
  result.movedAside = std::move(opened.movedAside);
  // After a failed open the store stays null from the first Install. Until this one, other threads
  // find no store: their reads give defaults and their writes fail.
  if (opened) Install(std::move(opened.store));
  return result;
}

void Preferences::OpenInMemory() { Install(PrefsStore::OpenInMemory()); }

void Preferences::Close() { Install(nullptr); }

bool Preferences::IsOpen() {
  return Read([](PrefsStore&) { return true; }, false);
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
  return Read([&](PrefsStore& p) { return p.GetInt(key, defaultValue); }, defaultValue);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  return Read([&](PrefsStore& p) { return p.GetFloat(key, defaultValue); }, defaultValue);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  // The fallback is copied into a string because Read returns by value and both branches need one
  // type.
  return Read([&](PrefsStore& p) { return p.GetString(key, defaultValue); }, std::string(defaultValue));
}

bool Preferences::HasKey(std::string_view key) {
  return Read([&](PrefsStore& p) { return p.HasKey(key); }, false);
}

std::vector<PrefEntry> Preferences::All() {
  return Read([](PrefsStore& p) { return p.All(); }, std::vector<PrefEntry>{});
}

bool Preferences::SetInt(std::string_view key, int value) {
  return Change("SetInt", [&](PrefsStore& p) { return p.SetInt(key, value); });
}

bool Preferences::SetFloat(std::string_view key, float value) {
  return Change("SetFloat", [&](PrefsStore& p) { return p.SetFloat(key, value); });
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
  return Change("SetString", [&](PrefsStore& p) { return p.SetString(key, value); });
}

bool Preferences::DeleteKey(std::string_view key) {
  return Change("DeleteKey", [&](PrefsStore& p) { return p.DeleteKey(key); });
}

bool Preferences::DeleteAll() {
  return Change("DeleteAll", [](PrefsStore& p) { return p.DeleteAll(); });
}

void Preferences::SetSaveProblemHandler(SaveProblemHandler handler) {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  s.onSaveProblem = std::move(handler);
  // Forgets what the old handler heard, so a new one learns of a lasting problem at the next write
  // or SaveUnsaved(), not at once.
  s.reported.clear();
}

std::string Preferences::saveProblem() {
  return Read([](PrefsStore& p) { return p.saveProblem(); }, std::string());
}

size_t Preferences::unsavedCount() {
  return Read([](PrefsStore& p) { return p.unsavedCount(); }, size_t{0});
}

// Does not use Change: without a store nothing is unsaved, so this returns true and logs nothing.
bool Preferences::SaveUnsaved() {
  Shared& s = State();
  std::function<void()> tell;
  bool ok = true;
  {
    std::lock_guard lock(s.mutex);
    if (!s.store) return true;
    ok = s.store->SaveUnsaved();
    tell = NoteProblem(s);
  }
  if (tell) tell();
  return ok;
}

void Preferences::SetSaveFault(std::string reason) {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  // The fault belongs to the open store; without one the request is dropped, not kept for the next
  // store.
  if (!s.store) return;
  if (reason.empty()) {
    s.store->SetSaveFault(nullptr);
  } else {
    // Captured by value, since the store calls this at later saves, after the argument is gone.
    s.store->SetSaveFault([reason] { return reason; });
  }
}

}  // namespace eng
