/*
 * Fits the AdMob classes over the current engine's AdService. Each ad object holds an ad id, and
 * its calls look the service up afresh and pass that id on. Subscribe turns the SDK's events into
 * an AdListener, so they run on the service's worker thread. A page belongs to one unit id, while
 * the video is a slot shared through the engine that takes its unit id with each fetch.
 */
#include "sdk/ads/AdMob.h"

#include "core/Log.h"

namespace eng::sdk {

namespace {

struct AdMobState {
  std::shared_ptr<AdMobVideo> video;
};

AdService* Service() { return AdService::Current(); }

// An id of 0 stands for no ad, and Drop skips it.
AdId Make(AdFormat format, const std::string& placement) {
  AdService* s = Service();
  if (!s) {
    Log::Error("AdMob: no ad service in this engine; the ad will do nothing");
    return 0;
  }
  return s->Create(AdMob::kName, format, placement);
}

void Drop(AdId id) {
  if (AdService* s = Service(); s && id) s->Release(id);
}

}  // namespace

// Members are initialised in the order they are declared, so id_ has to be declared before
// unitId_: Make must read unitId before it is moved from.
AdMobPage::AdMobPage(std::string unitId) : id_(Make(AdFormat::Page, unitId)), unitId_(std::move(unitId)) {}
AdMobPage::~AdMobPage() { Drop(id_); }

void AdMobPage::Subscribe(AdMobPageEvents e) {
  AdService* s = Service();
  if (!s) return;
  AdListener l;
  l.loaded = e.fetched;
  l.loadFailed = e.fetchFailed;
  l.opened = e.opening;
  // The wrapper drops the watched flag. It is made only when there is a handler, since a lambda
  // around an empty function would look set to the service and throw when called.
  if (e.closed) l.closed = [closed = e.closed](bool) { closed(); };
  l.tapped = e.leftGame;
  s->Listen(id_, std::move(l));
}

void AdMobPage::Fetch(const AdMobRequest&) {
  // An empty unit id still goes through Load, so the failure reaches fetchFailed after the usual
  // latency instead of inside this call.
  if (AdService* s = Service()) s->Load(id_, unitId_.empty() ? "no ad unit id" : "");
}

bool AdMobPage::fetched() const {
  AdService* s = Service();
  return s && s->state(id_) == AdState::Ready;
}

void AdMobPage::Display() {
  if (AdService* s = Service()) s->Show(id_);
}

void AdMobPage::Release() {
  Drop(id_);
  // With the id cleared, the destructor's Drop has nothing left to release.
  id_ = 0;
}

AdMobVideo::AdMobVideo() : id_(Make(AdFormat::Video, "")) {}
AdMobVideo::~AdMobVideo() { Drop(id_); }

void AdMobVideo::Subscribe(AdMobVideoEvents e) {
  AdService* s = Service();
  if (!s) return;
  AdListener l;
  l.loaded = e.fetched;
  l.loadFailed = e.fetchFailed;
  if (e.opening || e.started)
    l.opened = [opening = e.opening, started = e.started] {
      if (opening) opening();
      if (started) started();
    };
  // The reward hangs on the video reaching its end, not on its page closing, so a skipped video
  // closes without earning.
  l.ended = e.earned;
  if (e.closed) l.closed = [closed = e.closed](bool) { closed(); };
  l.tapped = e.leftGame;
  s->Listen(id_, std::move(l));
}

void AdMobVideo::Fetch(const AdMobRequest&, const std::string& unitId) {
  AdService* s = Service();
  if (!s) return;
  // Load would refuse in these states anyway, but by then SetPlacement would have renamed the ad
  // that is loading or on the screen.
  if (s->state(id_) == AdState::Loading || s->state(id_) == AdState::Showing) return;
  s->SetPlacement(id_, unitId);
  s->Load(id_, unitId.empty() ? "no ad unit id" : "");
}

bool AdMobVideo::fetched() const {
  AdService* s = Service();
  return s && s->state(id_) == AdState::Ready;
}

void AdMobVideo::Display() {
  if (AdService* s = Service()) s->Show(id_);
}

void AdMob::Start(const std::string& appId) {
  if (AdService* s = Service()) s->MarkStarted(kName, appId);
}

bool AdMob::started() {
  AdService* s = Service();
  return s && s->started(kName);
}

std::shared_ptr<AdMobVideo> AdMob::VideoSlot() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // The slot lives in the engine's module state, made on first request; callers share that one
  // video and its single listener.
  auto& state = e->ModuleState<AdMobState>();
  if (!state.video) state.video = std::make_shared<AdMobVideo>();
  return state.video;
}

std::shared_ptr<AdMobPage> AdMob::MakePage(const std::string& unitId) { return std::make_shared<AdMobPage>(unitId); }

}  // namespace eng::sdk
