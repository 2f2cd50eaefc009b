#pragma once
// A RemoteFetcher for file URLs ("file:///abs/path", "file://localhost/abs/path"; %XX escapes
// decoded): the bundled copy of the configuration host. Every fetch completes at once; any
// other scheme, a missing or non-regular file, a file over the byte cap or a picture that does
// not decode fails with a reason naming the URL.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/RemoteFetch.h"

class FileUrlFetcher : public RemoteFetcher {
 public:
  static constexpr size_t kDefaultMaxTextBytes = 1u << 20;

  size_t maxTextBytes = kDefaultMaxTextBytes;

  std::shared_ptr<RemoteFetch> FetchText(const std::string& url) override;
  std::shared_ptr<RemoteFetch> FetchPicture(const std::string& url) override;

  // The local path of a file URL, or nothing when `url` is not one.
  static std::optional<std::string> PathOf(std::string_view url);
  // "file://" and the path with every byte outside [A-Za-z0-9-._~/] escaped.
  static std::string UrlOf(std::string_view absolutePath);
};
