/*
 * Delivers delayed answers on the main thread and runs the one consent dialog. Request hands a job
 * to a worker thread, and the function that job returns waits in a timed list beside the plain
 * callbacks from Later. A component on the desk's scene object calls Pump every frame, which runs
 * whatever has fallen due. The worker shares only its own queue and the request slots with the
 * main thread; the timed list and the dialog have no lock and belong to the main thread.
 */
#include "sdk/games/ServiceDesk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "DeskLook.h"
#include "core/Component.h"
#include "core/Log.h"
#include "core/SceneObject.h"

namespace eng::sdk {

// The thread the stand-ins answer on: jobs in order, nothing of the engine touched but the
// main-thread queue (by the jobs themselves).
class DeskWorker {
 public:
  DeskWorker() : thread_([this] { Run(); }) {}
  // Jobs still queued are run before the thread ends, since Run leaves its loop only when the
  // queue is empty as well; the join waits for them.
  ~DeskWorker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  void Settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // The condition is tested under the lock before sleeping, so a job pushed while another was
      // running is found although its wake-up came when nobody waited.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty() && stopping_) break;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // Between the pop and the end of the job the queue may be empty while work goes on; busy_
      // keeps Settle from returning in that gap.
      busy_ = true;
      lock.unlock();
      job();
      // Frees what the job captured while the lock is open and before Settle can see the worker as
      // idle.
      job = nullptr;
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  // Declared last because members are built in this order: Run starts at once and uses the mutex,
  // the queue and the flags.
  std::thread thread_;
};

namespace {

class DeskPump : public Component {
 public:
  void OnFrame() override {
    if (ServiceDesk* d = ServiceDesk::Find()) d->Pump();
  }
};

}  // namespace

const char* DialogModeName(DialogMode m) {
  switch (m) {
    case DialogMode::Ask: return "ask";
    case DialogMode::Accept: return "accept";
    case DialogMode::Decline: return "decline";
  }
  return "ask";
}

// Compares with the names DialogModeName gives, so both directions share one spelling; `out` is
// untouched when nothing matches.
bool ParseDialogMode(const std::string& word, DialogMode* out) {
  for (DialogMode m : {DialogMode::Ask, DialogMode::Accept, DialogMode::Decline})
    if (word == DialogModeName(m)) {
      *out = m;
      return true;
    }
  return false;
}

struct ServiceDesk::Slot {
  std::atomic<bool> done{false};
  std::function<void()> answer;  // written by the worker before `done`
};

ServiceDesk& ServiceDesk::Get() { return Engine::Get().ModuleState<ServiceDesk>(); }

// Null when no engine is current or it holds no desk, so callers have to test the result.
ServiceDesk* ServiceDesk::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindModuleState<ServiceDesk>() : nullptr;
}

ServiceDesk::ServiceDesk() = default;

// The worker is idle here: the desk waits for it in every frame that gave it work.
ServiceDesk::~ServiceDesk() = default;

// Makes the object again if the handle has gone empty. The DeskPump on it is what drives Pump, so
// Request and Later call this before they queue anything.
SceneObject* ServiceDesk::host() {
  if (SceneObject* h = host_.get()) return h;
  Engine& e = Engine::Get();
  SceneObject* h = e.CreateObject("ServiceDesk");
  e.KeepAcrossLoads(h);
  h->AddComponent<DeskPump>();
  host_ = h;
  return h;
}

// The delay counts from this call, not from the end of the job. With 0.4 seconds, a job of 0.1 is
// answered in the first frame at or after 0.4; a job of 0.6 makes that frame wait in Settle for
// the rest.
void ServiceDesk::Request(double seconds, Job job) {
  host();
  auto slot = std::make_shared<Slot>();
  if (!worker_) worker_ = std::make_unique<DeskWorker>();
  worker_->Push([slot, job = std::move(job)] {
    slot->answer = job();
    slot->done.store(true, std::memory_order_release);
  });
  // A filled slot marks a worker request and a null one a Later callback; Pump chooses by it.
  timed_.push_back({Engine::Get().realTime() + seconds, nullptr, slot});
}

void ServiceDesk::Later(double seconds, std::function<void()> fn) {
  host();
  timed_.push_back({Engine::Get().realTime() + seconds, std::move(fn), nullptr});
}

size_t ServiceDesk::pending() const { return timed_.size(); }

void ServiceDesk::Settle() {
  if (worker_) worker_->Settle();
}

void ServiceDesk::Pump() {
  const double now = Engine::Get().realTime() + 1e-9;
  // Due entries leave timed_ before any callback runs, so a callback may call Request or Later
  // without upsetting this walk; what it adds waits for a later Pump, even with a delay of 0.
  std::vector<Timed> due;
  for (auto it = timed_.begin(); it != timed_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = timed_.erase(it);
    } else {
      ++it;
    }
  }
  // Those due in one frame run in the order they fell due, then as they were asked for.
  std::stable_sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) { return a.due < b.due; });
  for (Timed& t : due) {
    if (!t.slot) {
      t.fn();
      continue;
    }
    // Late only when the job took longer than the latency.
    if (!t.slot->done.load(std::memory_order_acquire)) worker_->Settle();
    if (auto answer = std::move(t.slot->answer)) answer();
  }
}

// --- The consent dialog

void ServiceDesk::Ask(const std::string& title, const std::string& text, std::function<void(bool)> answer) {
  // With a fixed mode the answer runs before Ask returns and no dialog is built, so callers must
  // be ready for a call from inside Ask.
  if (mode_ != DialogMode::Ask) {
    const bool yes = mode_ == DialogMode::Accept;
    Log::Info(std::string("service dialog \"") + title + "\" answered " + (yes ? "yes" : "no") + " by the setting");
    if (answer) answer(yes);
    return;
  }
  if (dialog_) {
    Log::Warning("service dialog \"" + title + "\" refused: \"" + dialogTitle_ + "\" is open");
    if (answer) answer(false);
    return;
  }
  namespace L = look;
  SceneObject* root = L::Screen(*host(), "ServiceDialog", kDialogSortOrder);
  SceneObject* panel = L::Panel(*root, {760.f, 420.f});
  L::Label(*panel, "Title", title, {0.5f, 1.f}, {700.f, 70.f}, {0.f, -30.f}, 40);
  L::Label(*panel, "Text", text, {0.5f, 0.5f}, {700.f, 140.f}, {0.f, 10.f}, 30, L::kFaint);
  L::Button(*panel, "Decline", "No thanks", {0.5f, 0.f}, {280.f, 84.f}, {-160.f, 60.f}, [this] { Answer(false); },
            L::kQuiet);
  L::Button(*panel, "Accept", "Continue", {0.5f, 0.f}, {280.f, 84.f}, {160.f, 60.f}, [this] { Answer(true); });
  dialog_ = root;
  dialogTitle_ = title;
  dialogAnswer_ = std::move(answer);
  Log::Info("service dialog \"" + title + "\" is open");
}

bool ServiceDesk::dialogOpen() const { return static_cast<bool>(dialog_); }

std::string ServiceDesk::dialogTitle() const { return dialog_ ? dialogTitle_ : std::string(); }

// Both buttons and the script command end here. The callback is moved out first because
// CloseDialog clears it, and it runs last, when the dialog is already closed, so it can call Ask
// again without being refused.
bool ServiceDesk::Answer(bool accept) {
  if (!dialog_) return false;
  auto answer = std::move(dialogAnswer_);
  Log::Info("service dialog \"" + dialogTitle_ + "\": " + (accept ? "accepted" : "declined"));
  CloseDialog();
  if (answer) answer(accept);
  return true;
}

void ServiceDesk::CloseDialog() {
  if (SceneObject* d = dialog_.get()) {
    d->SetActive(false);
    Destroy(d);
  }
  // Emptied by hand so that dialogOpen() is false at once, whenever Destroy takes effect.
  dialog_ = nullptr;
  dialogAnswer_ = nullptr;
  dialogTitle_.clear();
}

}  // namespace eng::sdk
