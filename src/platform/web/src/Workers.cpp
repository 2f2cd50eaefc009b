// The network thread runs every transfer through one libcurl multi handle; finished pictures go
// to the decoders. Limits of time are kept here rather than by libcurl's low-speed check, which
// averages over a window: a stall is exactly "no byte for stallSeconds".
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "WebState.h"
#include "core/MainThreadQueue.h"

namespace eng::web {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDecoders = 2;
constexpr int kMaxPollMs = 1000;

// process-wide: libcurl's global set-up is made once for the process, before any handle.
std::once_flag g_curlInit;

double Since(Clock::time_point t, Clock::time_point now) { return std::chrono::duration<double>(now - t).count(); }

std::string CapError(size_t cap) { return "the body is over the cap of " + std::to_string(cap) + " bytes"; }

// libcurl's reasons may say how long a connect took ("... after 0 ms: ..."); the same failure
// must read the same in every run's log and dump.
std::string WithoutDuration(std::string text) {
  // Cuts the first " after N ms": "port 80 after 12 ms: refused" becomes "port 80: refused". An "
  // after " without digits and " ms" behind it is passed over and the search goes on.
  for (size_t at = text.find(" after "); at != std::string::npos; at = text.find(" after ", at + 1)) {
    size_t end = at + 7;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > at + 7 && text.compare(end, 3, " ms") == 0) {
      text.erase(at, end + 3 - at);
      break;
    }
  }
  return text;
}

// `word` must be in lower case, as only `line` is folded.
bool StartsWithNoCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return true;
}

}  // namespace

// One transfer inside the multi handle. libcurl keeps raw pointers to this object and its
// errorText, so it must stay at one address until its easy handle is gone; the map therefore holds
// it by unique_ptr.
struct Active {
  Job job;
  CURL* easy = nullptr;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};
  Clock::time_point start, lastByte;
  bool overCap = false;
};

struct DecodeJob {
  uint64_t id;
  long httpStatus;
  std::string body;
};

// Shared by the main thread, the network thread and the decoders. The multi handle is worked by
// the network thread; others only call curl_multi_wakeup on it, which libcurl allows from any
// thread.
struct Workers::Impl {
  MainThreadQueue& queue;
  CURLM* multi = nullptr;
  std::thread net;
  std::vector<std::thread> decoders;

  std::mutex mutex;  // guards what follows, up to `active`
  std::condition_variable decodeReady;
  std::vector<Job> incoming;
  std::vector<uint64_t> cancels;
  std::deque<DecodeJob> decodeQueue;
  bool stop = false;

  std::map<uint64_t, std::unique_ptr<Active>> active;  // the network thread's own

  explicit Impl(MainThreadQueue& q) : queue(q) {}

  void Report(uint64_t id, Transfer::Outcome o) { PostOutcome(queue, id, std::move(o)); }
  void Fail(uint64_t id, std::string error) {
    Transfer::Outcome o;
    o.error = std::move(error);
    Report(id, std::move(o));
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    const size_t n = size * count;
    a->lastByte = Clock::now();
    // Compares with the room left, so that no sum can overflow. With a cap of 100 and 90 bytes
    // held, 10 more are taken and 11 end the transfer.
    if (n > a->job.options.maxBytes - std::min(a->body.size(), a->job.options.maxBytes)) {
      a->overCap = true;
      return 0;  // ends the transfer
    }
    a->body.append(data, n);
    return n;
  }

  // A body announced over the cap is refused before it comes; the bodies of redirects do not count.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    const size_t n = size * count;
    a->lastByte = Clock::now();
    std::string_view line(data, n);
    if (StartsWithNoCase(line, "content-length:")) {
      long code = 0;
      // The status line comes before the other headers, so the code is already that of this
      // response.
      curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &code);
      if (code < 300 || code >= 400) {
        line.remove_prefix(15);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        unsigned long long length = 0;
        size_t digits = 0;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
          // Keeps length * 10 + 9 within 64 bits. A longer number stops here with length above
          // 10^18, still over a cap of ordinary size.
          if (length > (~0ull - 9) / 10) break;
          length = length * 10 + static_cast<unsigned>(line[digits] - '0');
        }
        if (digits > 0 && length > a->job.options.maxBytes) {
          a->overCap = true;
          return 0;
        }
      }
    }
    return n;
  }

  void Add(Job job) {
    auto a = std::make_unique<Active>();
    a->job = std::move(job);
    const uint64_t id = a->job.id;
    // If the multi handle could not be made, each transfer still gets its failure report.
    CURL* e = multi ? curl_easy_init() : nullptr;
    if (!e) return Fail(id, "cannot start the transfer (libcurl)");
    a->easy = e;
    const FetchOptions& o = a->job.options;
    curl_easy_setopt(e, CURLOPT_URL, a->job.url.c_str());
    // Lets Finished get from the easy handle back to its Active.
    curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, a.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorText);
    // libcurl must not use signals for its timeouts in a program with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl takes -1 as no limit, so a negative setting is raised to 0, which allows no
    // redirect.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, o.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (!o.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
    // Without the limits no transfer starts: a redirect must never reach a local file.
    if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file") != CURLE_OK ||
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
      curl_easy_cleanup(e);
      return Fail(id, "this libcurl cannot limit the protocols (7.85 or later is needed)");
    }
    // The stall clock starts here too, so a connect that brings no byte counts as silence.
    a->start = a->lastByte = Clock::now();
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      curl_easy_cleanup(e);
      return Fail(id, "cannot start the transfer (libcurl)");
    }
    // Entered only after the multi handle took it: Remove relies on each entry being in both.
    active[id] = std::move(a);
  }

  // Takes a transfer out of the multi handle; returns it for its report.
  std::unique_ptr<Active> Remove(uint64_t id) {
    auto it = active.find(id);
    // Not an error: a cancelled transfer may have ended or never been added.
    if (it == active.end()) return nullptr;
    std::unique_ptr<Active> a = std::move(it->second);
    active.erase(it);
    // The handle leaves the multi handle before it is cleaned up, and both happen while the Active
    // that its callbacks point to is alive.
    curl_multi_remove_handle(multi, a->easy);
    curl_easy_cleanup(a->easy);
    a->easy = nullptr;
    return a;
  }

  void Finished(CURL* easy, CURLcode rc) {
    Active* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
    if (!raw) return;
    long code = 0;
    // Read before Remove, which destroys the easy handle.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    std::unique_ptr<Active> a = Remove(raw->job.id);
    Transfer::Outcome o;
    o.httpStatus = code;
    o.bytes = a->body.size();
    const FetchOptions& opt = a->job.options;
    // Asked first, because a callback that returns 0 reaches rc as a plain write error, which
    // would not name the cap.
    if (a->overCap)
      o.error = CapError(opt.maxBytes);
    else if (rc == CURLE_TOO_MANY_REDIRECTS)
      o.error = "more than " + std::to_string(std::max(0, opt.maxRedirects)) + " redirects";
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL)
      o.error = "protocol not allowed (http, https and file; redirects to http and https only)";
    else if (rc != CURLE_OK)
      o.error = WithoutDuration(a->errorText[0] ? a->errorText : curl_easy_strerror(rc));
    else if (code >= 400)
      o.error = "HTTP " + std::to_string(code);
    else
      o.ok = true;
    // A failed transfer keeps what it received, such as the page sent with an HTTP 404.
    o.body = std::move(a->body);
    if (o.ok && a->job.kind == TransferKind::Picture) {
      {
        std::lock_guard lock(mutex);
        // No report yet: DecodeLoop sends the one for this id. The lock is released before the
        // notify, so the woken decoder need not wait for it.
        decodeQueue.push_back({a->job.id, code, std::move(o.body)});
      }
      decodeReady.notify_one();
      return;
    }
    Report(a->job.id, std::move(o));
  }

  // Ends the transfers past a limit of time; returns how long the network thread may sleep.
  int KeepTimeLimits() {
    const auto now = Clock::now();
    double sleep = kMaxPollMs / 1000.0;
    // Collected first, because Remove erases from `active` and would break the loop over it.
    std::vector<std::pair<uint64_t, std::string>> ended;
    for (auto& [id, a] : active) {
      const FetchOptions& o = a->job.options;
      // A limit of zero or less is off. When both limits have passed, the stall is the reason
      // given.
      if (o.stallSeconds > 0) {
        const double quiet = Since(a->lastByte, now);
        if (quiet >= o.stallSeconds) {
          ended.emplace_back(id, "stalled: no data for " + SecondsText(o.stallSeconds) + " s");
          continue;
        }
        sleep = std::min(sleep, o.stallSeconds - quiet);
      }
      if (o.maxSeconds > 0) {
        const double spent = Since(a->start, now);
        if (spent >= o.maxSeconds) {
          ended.emplace_back(id, "took longer than " + SecondsText(o.maxSeconds) + " s in all");
          continue;
        }
        sleep = std::min(sleep, o.maxSeconds - spent);
      }
    }
    for (auto& [id, why] : ended) {
      std::unique_ptr<Active> a = Remove(id);
      Transfer::Outcome o;
      o.error = std::move(why);
      o.bytes = a->body.size();
      o.body = std::move(a->body);
      Report(id, std::move(o));
    }
    // The added millisecond makes the sleep end past the limit, not just short of it: 0.2504 s
    // left gives 251 ms.
    return std::clamp(static_cast<int>(sleep * 1000) + 1, 1, kMaxPollMs);
  }

  void NetLoop() {
    for (;;) {
      std::vector<Job> jobs;
      std::vector<uint64_t> dropped;
      {
        // Held only for the swaps, so the main thread does not wait while libcurl works.
        std::lock_guard lock(mutex);
        if (stop) break;
        jobs.swap(incoming);
        dropped.swap(cancels);
      }
      for (Job& j : jobs) Add(std::move(j));
      // Cancel has already taken the id out of `incoming` and the decode queue; this ends it if it
      // is under way.
      for (uint64_t id : dropped) Remove(id);
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      // Finished gets copies of the message's fields, since `m` is no longer valid once the handle
      // is removed.
      while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE) Finished(m->easy_handle, m->data.result);
      // Comes after the finished transfers are taken out, so one that completed in this round is
      // not ended as stalled.
      const int wait = KeepTimeLimits();
      curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
    while (!active.empty()) Remove(active.begin()->first);
  }

  void DecodeLoop() {
    for (;;) {
      DecodeJob d;
      {
        std::unique_lock lock(mutex);
        decodeReady.wait(lock, [this] { return stop || !decodeQueue.empty(); });
        // Stopping wins over waiting work: pictures still in the queue are dropped without a
        // report.
        if (stop) return;
        d = std::move(decodeQueue.front());
        decodeQueue.pop_front();
      }
      // The lock is free from here on, so the decoders can work side by side.
      Transfer::Outcome o;
      o.httpStatus = d.httpStatus;
      o.bytes = d.body.size();
      std::string reason;
      auto bytes = std::span(reinterpret_cast<const uint8_t*>(d.body.data()), d.body.size());
      o.picture = ui::Texture2D::Decode(bytes, &reason);
      o.ok = o.picture != nullptr;
      // WebState::Complete looks for this prefix to log the refusal as an error; change both
      // together.
      if (!o.ok) o.error = "picture refused: " + reason;
      Report(d.id, std::move(o));
    }
  }
};

Workers::Workers(MainThreadQueue& queue) : impl_(std::make_unique<Impl>(queue)) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Made before the network thread starts, which reads it without the lock.
  impl_->multi = curl_multi_init();
  impl_->net = std::thread([this] { impl_->NetLoop(); });
  for (int i = 0; i < kDecoders; ++i) impl_->decoders.emplace_back([this] { impl_->DecodeLoop(); });
}

Workers::~Workers() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the lock, so a decoder cannot miss the notify between testing `stop` and going to
    // sleep.
    impl_->stop = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->decodeReady.notify_all();
  impl_->net.join();
  for (auto& t : impl_->decoders) t.join();
  // Only after the join: until then the network thread uses the multi handle and removes the
  // remaining transfers from it.
  curl_multi_cleanup(impl_->multi);
}

void Workers::Start(Job job) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(std::move(job));
  }
  // A wakeup sent while the thread is not polling makes its next poll return at once, so the job
  // does not wait out a sleep.
  curl_multi_wakeup(impl_->multi);
}

void Workers::Cancel(uint64_t id) {
  {
    std::lock_guard lock(impl_->mutex);
    auto& in = impl_->incoming;
    in.erase(std::remove_if(in.begin(), in.end(), [id](const Job& j) { return j.id == id; }), in.end());
    auto& dq = impl_->decodeQueue;
    dq.erase(std::remove_if(dq.begin(), dq.end(), [id](const DecodeJob& d) { return d.id == id; }), dq.end());
    // `active` belongs to the network thread, so the id is left for its next round. A picture
    // already being decoded runs to its end, and WebState::Complete ignores its report.
    impl_->cancels.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

}  // namespace eng::web
