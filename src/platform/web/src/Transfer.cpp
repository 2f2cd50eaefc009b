/*
 * Turns requests into Transfer objects and brings their outcomes back on the main thread. Start
 * gives each request an id, lists it as running and then either posts a refusal or hands a Job to
 * the workers; both ways end in PostOutcome, whose queued call finds the WebState and runs
 * Complete. Complete takes the transfer off the running list, finishes it, which calls its
 * handlers, and then keeps a record. Cancel skips the queue, so the handlers run before it
 * returns.
 */
#include "web/Transfer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "WebState.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Utf8.h"

namespace eng::web {

namespace {

// Why `url` is not fetched at all; empty when the workers may try it.
std::string Refusal(const std::string& url, bool offline) {
  if (url.empty()) return "no URL";
  size_t colon = url.find(':');
  bool schemeWord = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
  for (size_t i = 0; schemeWord && i < colon; ++i) {
    const char c = url[i];
    schemeWord = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  // schemeWord is tested first because it is false when there is no colon, and compare would throw
  // for a start position of npos.
  if (!schemeWord || url.compare(colon, 3, "://") != 0) return "not a URL";
  const std::string scheme = AsciiLower(std::string_view(url).substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "file")
    return "protocol not allowed: " + PrintableText(scheme) + " (http, https and file only)";
  if (offline && scheme != "file") return "offline: the network is turned off (--offline)";
  return "";
}

std::shared_ptr<Transfer> Start(const std::string& url, const FetchOptions& options, TransferKind kind) {
  WebState& s = State();
  auto t = detail::TransferAccess::Make(s.nextId++, url, kind);
  // Listed even when the URL is about to be refused: Complete ignores an id that is not in this
  // list, so the posted failure would be lost.
  s.running.push_back(t);
  std::string why = Refusal(url, s.offline);
  if (!why.empty()) {
    s.PostFailure(t->id(), std::move(why));
    return t;
  }
  s.GetWorkers().Start(Job{t->id(), url, options, kind});
  return t;
}

TransferRecord RecordOf(const Transfer& t) {
  TransferRecord r;
  r.id = t.id();
  r.kind = t.kind();
  r.url = t.url();
  r.done = t.isDone();
  r.ok = t.ok();
  r.httpStatus = t.httpStatus();
  r.bytes = t.bytesReceived();
  r.error = t.error();
  return r;
}

}  // namespace

FetchOptions TextFetchOptions() { return FetchOptions{}; }

FetchOptions PictureFetchOptions() {
  FetchOptions o;
  o.maxBytes = kPictureByteCap;
  return o;
}

Transfer::Transfer(uint64_t id, std::string url, TransferKind kind) : id_(id), url_(std::move(url)), kind_(kind) {}

void Transfer::Cancel() {
  if (done_) return;
  State().Cancel(id_);
}

void Transfer::WhenDone(std::function<void(const Transfer&)> fn) {
  if (!fn) return;
  // On a finished transfer the handler runs inside this call; otherwise it waits for Finish.
  if (done_)
    fn(*this);
  else
    handlers_.push_back(std::move(fn));
}

void Transfer::Finish(Outcome outcome) {
  if (done_) return;
  outcome_ = std::move(outcome);
  // A picture's raw bytes are dropped, also when it failed; outcome_.bytes still holds their
  // count.
  if (kind_ == TransferKind::Picture) outcome_.body.clear();
  done_ = true;
  // With done_ set and the list moved out, a handler that calls WhenDone has its function run at
  // once and does not change the vector being looped over.
  auto handlers = std::move(handlers_);
  handlers_.clear();
  for (auto& h : handlers) {
    // A handler's fault must not end the frame: the game goes on, as after any failed download.
    try {
      h(*this);
    } catch (const std::exception& e) {
      Log::Error("web: a handler of " + PrintableText(url_) + " failed: " + e.what());
    }
  }
}

std::shared_ptr<Transfer> FetchText(const std::string& url, const FetchOptions& options) {
  return Start(url, options, TransferKind::Text);
}

std::shared_ptr<Transfer> FetchPicture(const std::string& url, const FetchOptions& options) {
  return Start(url, options, TransferKind::Picture);
}

std::vector<TransferRecord> TransferRecords() {
  WebState& s = State();
  std::vector<TransferRecord> out(s.finished.begin(), s.finished.end());
  for (auto& t : s.running) out.push_back(RecordOf(*t));
  // Finished records lie in the order of completion, so sorting by id brings back the order of
  // starting.
  std::stable_sort(out.begin(), out.end(), [](const TransferRecord& a, const TransferRecord& b) { return a.id < b.id; });
  return out;
}

size_t RunningTransferCount() { return State().running.size(); }

// ---------------------------------------------------------------- the state

WebState& State() { return Engine::Get().ModuleState<WebState>(); }

WebState::~WebState() {
  workers.reset();  // first: no report may arrive for a transfer that is gone
  for (int pid : children) {
    int status = 0;
    // WNOHANG collects the openers that have ended and does not wait for one that still runs.
    waitpid(pid, &status, WNOHANG);
  }
}

Workers& WebState::GetWorkers() {
  if (!workers) workers = std::make_unique<Workers>(Engine::Get().mainThread());
  return *workers;
}

void WebState::Complete(uint64_t id, Transfer::Outcome outcome) {
  auto it = std::find_if(running.begin(), running.end(), [id](const auto& t) { return t->id() == id; });
  if (it == running.end()) return;
  // Erased before the handlers run, since a handler may start another transfer and grow `running`,
  // which would invalidate the iterator. This pointer keeps the transfer alive meanwhile.
  std::shared_ptr<Transfer> t = std::move(*it);
  running.erase(it);
  if (!outcome.ok && outcome.error != "cancelled") {
    // The decoders put this 17-character prefix on their reasons; it is matched here and cut off
    // by substr(17).
    if (t->kind() == TransferKind::Picture && outcome.picture == nullptr && outcome.error.rfind("picture refused: ", 0) == 0)
      Log::Error("picture refused: " + PrintableText(t->url()) + ": " + outcome.error.substr(17));
    else
      Log::Warning("web: " + PrintableText(t->url()) + ": " + outcome.error);
  }
  detail::TransferAccess::Finish(*t, std::move(outcome));
  // Recorded after Finish, which sets the state that RecordOf reads.
  finished.push_back(RecordOf(*t));
  while (finished.size() > kFinishedKept) finished.pop_front();
}

void WebState::PostFailure(uint64_t id, std::string error) {
  Transfer::Outcome o;
  o.error = std::move(error);
  PostOutcome(Engine::Get().mainThread(), id, std::move(o));
}

void WebState::Cancel(uint64_t id) {
  // A report that the workers had already posted does no harm: its id is no longer running when it
  // arrives.
  if (workers) workers->Cancel(id);
  Transfer::Outcome o;
  o.error = "cancelled";
  Complete(id, std::move(o));
}

void PostOutcome(MainThreadQueue& queue, uint64_t id, Transfer::Outcome outcome) {
  // The shared pointer keeps the lambda copyable, and lets it move the outcome out although its
  // captures are const.
  auto shared = std::make_shared<Transfer::Outcome>(std::move(outcome));
  queue.Post([id, shared] {
    // Run by the drain of the engine that owns the queue; while it is being torn down its
    // states are gone and the report is dropped.
    if (Engine* e = Engine::Current())
      if (WebState* s = e->FindModuleState<WebState>()) s->Complete(id, std::move(*shared));
  });
}

std::string SecondsText(double seconds) {
  char buf[32];
  // %g drops trailing zeros: 30.0 gives "30" and 2.5 gives "2.5".
  std::snprintf(buf, sizeof buf, "%g", seconds);
  return buf;
}

}  // namespace eng::web
