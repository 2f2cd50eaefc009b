#include "sdk/ads/EngineAds.h"

#include <map>

#include "core/Log.h"

namespace eng::sdk {

namespace {

struct EngineAdsState {
  std::map<std::string, AdId, std::less<>> placements;  // filled when started
};

EngineAdsState* State() {
  Engine* e = Engine::Current();
  return e ? &e->ModuleState<EngineAdsState>() : nullptr;
}

AdId Placement(std::string_view name) {
  EngineAdsState* st = State();
  if (!st) return 0;
  auto it = st->placements.find(name);
  return it == st->placements.end() ? 0 : it->second;
}

// The outcome on the SDK's thread, after what it has been given so far.
void Answer(AdService& s, EngineAdsCallback done, EngineAdsOutcome outcome) {
  if (!done) return;
  s.Answer([done = std::move(done), outcome] { done(outcome); });
}

}  // namespace

const char* EngineAdsOutcomeName(EngineAdsOutcome o) {
  switch (o) {
    case EngineAdsOutcome::Failed: return "Failed";
    case EngineAdsOutcome::Skipped: return "Skipped";
    case EngineAdsOutcome::Finished: return "Finished";
  }
  return "?";
}

bool EngineAds::RunsHere() {
  AdService* s = AdService::Current();
  return s && s->Settings(kName).supported;
}

void EngineAds::Start(const std::string& gameId) {
  AdService* s = AdService::Current();
  EngineAdsState* st = State();
  if (!s || !st) return;
  if (s->started(kName)) {
    Log::Info("EngineAds: already started");
    return;
  }
  s->MarkStarted(kName, gameId);
  auto placements = s->Settings(kName).placements;
  if (placements.empty()) placements = {{kPagePlacement, AdFormat::Page}, {kVideoPlacement, AdFormat::Video}};
  for (const auto& [name, format] : placements) {
    const AdId id = s->Create(kName, format, name);
    s->ReloadAfterShow(id);
    st->placements[name] = id;
    s->Load(id, gameId.empty() ? "no game id" : "");
  }
}

bool EngineAds::started() {
  AdService* s = AdService::Current();
  return s && s->started(kName);
}

bool EngineAds::HasAd() { return HasAd(kPagePlacement); }

bool EngineAds::HasAd(const std::string& placement) {
  AdService* s = AdService::Current();
  const AdId id = Placement(placement);
  if (!s || !id) return false;
  const AdState state = s->state(id);
  if (state == AdState::Failed || state == AdState::Idle) s->Load(id);
  return state == AdState::Ready;
}

void EngineAds::Display(EngineAdsCallback done) { Display(kPagePlacement, std::move(done)); }

void EngineAds::Display(const std::string& placement, EngineAdsCallback done) {
  AdService* s = AdService::Current();
  if (!s) {
    Log::Error("EngineAds: no ad service in this engine; nothing shown");
    return;
  }
  const AdId id = Placement(placement);
  if (!s->started(kName) || !id) {
    Log::Info("EngineAds: " + placement + " not shown: " + (!s->started(kName) ? "not started" : "no such placement"));
    return Answer(*s, std::move(done), EngineAdsOutcome::Failed);
  }
  if (!HasAd(placement)) {
    Log::Info("EngineAds: " + placement + " not shown: not ready");
    return Answer(*s, std::move(done), EngineAdsOutcome::Failed);
  }
  // One outcome a show: the listener of the next show replaces this one.
  AdListener l;
  // A page closes watched; a video closed before its end does not.
  l.closed = [done](bool watched) {
    if (done) done(watched ? EngineAdsOutcome::Finished : EngineAdsOutcome::Skipped);
  };
  l.showFailed = [done](const std::string&) {
    if (done) done(EngineAdsOutcome::Failed);
  };
  s->Listen(id, l);
  const bool refusedWithReport = !s->Settings(kName).showError.empty();
  if (!s->Show(id) && !refusedWithReport) Answer(*s, std::move(done), EngineAdsOutcome::Failed);
}

}  // namespace eng::sdk
