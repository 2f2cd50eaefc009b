#pragma once
// The RemoteFetcher of a real run: http, https and file URLs through the engine's web module
// (eng::web), which moves the bytes off the main thread and reports on it. Each RemoteFetch is
// completed on the main thread, in the frame its transfer ends: with the body, the decoded
// picture, or the transfer's one-line error (HTTP status, a limit, a refused picture, ...).
#include "services/RemoteFetch.h"
#include "web/Transfer.h"

class WebFetcher : public RemoteFetcher {
 public:
  // The limits of each transfer; the defaults are the web module's (text 1 MiB, pictures 4 MiB,
  // 30 s without a byte, 5 redirects).
  eng::web::FetchOptions textOptions = eng::web::TextFetchOptions();
  eng::web::FetchOptions pictureOptions = eng::web::PictureFetchOptions();

  std::shared_ptr<RemoteFetch> FetchText(const std::string& url) override;
  std::shared_ptr<RemoteFetch> FetchPicture(const std::string& url) override;
};
