#pragma once
// What the remote-configuration reader asks of a transport: the text or the picture at a URL.
//
// A fetcher hands back a RemoteFetch at once and completes it later, on the main thread, with a
// body, a picture or an error; a routine waits for it with `co_await eng::WaitFor(fetch)`. The
// reader never looks at how the bytes travel: the web module fills this in for http and https,
// FileUrlFetcher for file URLs.
#include <memory>
#include <string>

namespace eng::ui {
class Texture2D;
}

class RemoteFetch {
 public:
  bool isDone() const { return done_; }
  // Done with an error (the text names what went wrong).
  bool failed() const { return done_ && !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& text() const { return text_; }
  const std::shared_ptr<eng::ui::Texture2D>& picture() const { return picture_; }

  // Completion, once: a later call is ignored, so a transport may race a time-out safely.
  void Finish(std::string text);
  // A null picture counts as a failure ("not a picture").
  void Finish(std::shared_ptr<eng::ui::Texture2D> picture);
  // An empty reason becomes "unknown error", so a failed fetch always says something.
  void Fail(std::string reason);

 private:
  bool done_ = false;
  std::string error_;
  std::string text_;
  std::shared_ptr<eng::ui::Texture2D> picture_;
};

class RemoteFetcher {
 public:
  virtual ~RemoteFetcher() = default;
  // A plain GET of the body as text.
  virtual std::shared_ptr<RemoteFetch> FetchText(const std::string& url) = 0;
  // A GET of a PNG or JPEG picture, decoded (limits: eng::ui::Texture2D).
  virtual std::shared_ptr<RemoteFetch> FetchPicture(const std::string& url) = 0;
};
