/*
 * Turns the web module's transfers into RemoteFetch objects; the completion callback holds a
 * shared pointer to the fetch, so the result has somewhere to go even if the caller has let go of
 * it.
 */
#include "services/WebFetcher.h"

std::shared_ptr<RemoteFetch> WebFetcher::FetchText(const std::string& url) {
  auto fetch = std::make_shared<RemoteFetch>();
  eng::web::FetchText(url, textOptions)->WhenDone([fetch](const eng::web::Transfer& t) {
    if (t.ok())
      fetch->Finish(t.text());
    else
      fetch->Fail(t.error());
  });
  return fetch;
}

std::shared_ptr<RemoteFetch> WebFetcher::FetchPicture(const std::string& url) {
  auto fetch = std::make_shared<RemoteFetch>();
  eng::web::FetchPicture(url, pictureOptions)->WhenDone([fetch](const eng::web::Transfer& t) {
    if (t.ok())
      fetch->Finish(t.picture());
    else
      fetch->Fail(t.error());
  });
  return fetch;
}
