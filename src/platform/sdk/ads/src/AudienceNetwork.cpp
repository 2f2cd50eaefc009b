#include "sdk/ads/AudienceNetwork.h"

#include "core/Log.h"

namespace eng::sdk {

AudienceNetworkAd::AudienceNetworkAd(AdFormat format, std::string placementId) : placementId_(std::move(placementId)) {
  if (AdService* s = AdService::Current())
    id_ = s->Create(AudienceNetwork::kName, format, placementId_);
  else
    Log::Error("Audience Network: no ad service in this engine; the ad will do nothing");
}

AudienceNetworkAd::~AudienceNetworkAd() { Release(); }

void AudienceNetworkAd::BindOwner(SceneObject& owner) {
  if (AdService* s = AdService::Current()) s->BindOwner(id_, owner);
}

void AudienceNetworkAd::Fetch() {
  AdService* s = AdService::Current();
  if (!s) return;
  std::string error;
  if (!s->started(AudienceNetwork::kName))
    error = "Audience Network is not started";
  else if (placementId_.empty())
    error = "no placement id";
  s->Load(id_, std::move(error));
}

bool AudienceNetworkAd::fetched() const {
  AdService* s = AdService::Current();
  return s && s->state(id_) == AdState::Ready;
}

bool AudienceNetworkAd::Display() {
  AdService* s = AdService::Current();
  return s && s->Show(id_);
}

void AudienceNetworkAd::Release() {
  if (AdService* s = AdService::Current(); s && id_) s->Release(id_);
  id_ = 0;
}

void AudienceNetworkPage::Subscribe(AudienceNetworkPageEvents e) {
  AdService* s = AdService::Current();
  if (!s) return;
  AdListener l;
  l.loaded = e.fetched;
  l.loadFailed = e.fetchFailed;
  l.opened = e.impression;
  l.tapped = e.tapped;
  if (e.closed) l.closed = [closed = e.closed](bool) { closed(); };
  s->Listen(id_, std::move(l));
}

void AudienceNetworkVideo::Subscribe(AudienceNetworkVideoEvents e) {
  AdService* s = AdService::Current();
  if (!s) return;
  AdListener l;
  l.loaded = e.fetched;
  l.loadFailed = e.fetchFailed;
  l.opened = e.impression;
  l.tapped = e.tapped;
  if (e.closed) l.closed = [closed = e.closed](bool) { closed(); };
  if (e.validated || e.notValidated)
    l.checked = [yes = e.validated, no = e.notValidated](bool valid) {
      if (valid && yes) yes();
      if (!valid && no) no();
    };
  s->Listen(id_, std::move(l));
}

void AudienceNetwork::Start() {
  if (AdService* s = AdService::Current()) s->MarkStarted(kName, "");
}

bool AudienceNetwork::started() {
  AdService* s = AdService::Current();
  return s && s->started(kName);
}

std::shared_ptr<AudienceNetworkPage> AudienceNetwork::MakePage(const std::string& placementId) {
  return std::make_shared<AudienceNetworkPage>(placementId);
}

std::shared_ptr<AudienceNetworkVideo> AudienceNetwork::MakeVideo(const std::string& placementId) {
  return std::make_shared<AudienceNetworkVideo>(placementId);
}

}  // namespace eng::sdk
