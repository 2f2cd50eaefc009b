/*
 * Settles a fetch once, with text, a picture or an error; a null picture goes to Fail while done_
 * is still false, or Fail would ignore it.
 */
#include "services/RemoteFetch.h"

#include <utility>

#include "ui/Texture.h"

void RemoteFetch::Finish(std::string text) {
  if (done_) return;
  text_ = std::move(text);
  done_ = true;
}

void RemoteFetch::Finish(std::shared_ptr<eng::ui::Texture2D> picture) {
  if (done_) return;
  if (!picture) {
    Fail("not a picture");
    return;
  }
  picture_ = std::move(picture);
  done_ = true;
}

void RemoteFetch::Fail(std::string reason) {
  if (done_) return;
  error_ = reason.empty() ? "unknown error" : std::move(reason);
  done_ = true;
}
