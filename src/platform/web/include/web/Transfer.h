#pragma once
// Downloads of text and pictures. The bytes travel on worker threads; the outcome is set on the
// main thread, at the start of a frame, and nowhere else, so a routine simply waits:
//
//   Routine LoadFeed() {
//     auto t = web::FetchText(url);
//     co_await WaitFor(t);
//     if (!t->ok()) { Log::Error(t->error()); co_return; }
//     Parse(t->text());
//   }
//
// Only http, https and file URLs are fetched; redirects go to http and https only, at most
// FetchOptions::maxRedirects of them; certificates and host names are checked. A transfer fails,
// with an error naming the limit, past its byte cap, after stallSeconds without a byte, or after
// maxSeconds in all. With the player offline (--offline) http and https fail at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Texture.h"

namespace eng::web {

inline constexpr size_t kTextByteCap = 1u << 20;     // remote configuration and feeds
inline constexpr size_t kPictureByteCap = 4u << 20;  // encoded pictures

struct FetchOptions {
  size_t maxBytes = kTextByteCap;  // of the body (decoded, when the server compresses it)
  double stallSeconds = 30;        // fails when no byte came for this long (connecting included)
  double maxSeconds = 300;         // the whole transfer; 0: no limit
  int maxRedirects = 5;
  std::string caFile;  // extra certificate authorities (PEM) instead of the system's; for tests
};

FetchOptions TextFetchOptions();
FetchOptions PictureFetchOptions();  // maxBytes kPictureByteCap

enum class TransferKind { Text, Picture };

namespace detail {
struct TransferAccess;
}

// One download. Made by FetchText or FetchPicture; read and changed on the main thread only.
class Transfer {
 public:
  // What a finished transfer came to; set once, on the main thread.
  struct Outcome {
    bool ok = false;
    long httpStatus = 0;  // of the last response; 0 for file URLs and when none came
    std::string error;    // why it failed, one line; empty when ok
    std::string body;     // the bytes received (for a picture: dropped once decoded)
    size_t bytes = 0;     // body bytes received
    std::shared_ptr<ui::Texture2D> picture;
  };

  uint64_t id() const { return id_; }
  const std::string& url() const { return url_; }
  TransferKind kind() const { return kind_; }

  bool isDone() const { return done_; }  // what WaitFor waits on
  bool ok() const { return done_ && outcome_.ok; }
  long httpStatus() const { return outcome_.httpStatus; }
  const std::string& error() const { return outcome_.error; }
  // The body of a text transfer, also of a failed one (an error page, what came before a limit).
  const std::string& text() const { return outcome_.body; }
  size_t bytesReceived() const { return outcome_.bytes; }
  // The decoded picture of a picture transfer that succeeded; null otherwise.
  const std::shared_ptr<ui::Texture2D>& picture() const { return outcome_.picture; }

  // Ends a running transfer at once as failed ("cancelled"); nothing when it is done.
  void Cancel();
  // Runs `fn` on the main thread when the transfer is done (at once when it already is).
  void WhenDone(std::function<void(const Transfer&)> fn);

 private:
  friend struct detail::TransferAccess;
  Transfer(uint64_t id, std::string url, TransferKind kind);
  // Sets the outcome and runs the handlers. A second call (the workers' report after a cancel) is
  // ignored.
  void Finish(Outcome outcome);

  uint64_t id_;
  std::string url_;
  TransferKind kind_;
  bool done_ = false;
  Outcome outcome_;
  std::vector<std::function<void(const Transfer&)>> handlers_;
};

// Starts a download on the current engine. Never blocks and never fails here: a refused URL
// (another protocol, offline) is a transfer that fails at the next frame.
std::shared_ptr<Transfer> FetchText(const std::string& url, const FetchOptions& options = TextFetchOptions());
// Fetches and decodes a picture with the UI's checks (PNG and JPEG only, at most 4096 pixels a
// side, the header checked before anything is decoded), off the main thread.
std::shared_ptr<Transfer> FetchPicture(const std::string& url, const FetchOptions& options = PictureFetchOptions());

// What the current engine's transfers came to, for the dump and for tests: every running one and
// the last kFinishedKept finished ones, in the order they began. Finished ones keep no bytes.
inline constexpr size_t kFinishedKept = 32;
struct TransferRecord {
  uint64_t id = 0;
  TransferKind kind = TransferKind::Text;
  std::string url;
  bool done = false;
  bool ok = false;
  long httpStatus = 0;
  size_t bytes = 0;
  std::string error;
};
std::vector<TransferRecord> TransferRecords();
size_t RunningTransferCount();

}  // namespace eng::web
