#pragma once
// Level events to the Flurry analytics service (the desktop stand-in of sdk/analytics). Starts
// the service at its first frame with AllAdsHandler's FLURRY_ANDROID_API_KEY; a level's start and
// completion are sent once per device (the stored "Level<N>" and "LC<N>" keys), failures every
// time. Lives on a long-lived object of the start-up scene; `Instance` is set when created and
// cleared when destroyed.
#include <string>

#include "ads/AdTypes.h"
#include "core/Component.h"
#include "sdk/analytics/EventService.h"

class FlurryHandler : public eng::Component {
 public:
  static FlurryHandler* Instance;
  static constexpr const char* kServiceName = "Flurry";

  // `score` is not sent.
  void SetGameAnalyticsEvent(PageType CurrentPage, int LvlNo, int score);
  void SetCloseAppEvent();

  eng::sdk::EventService& service() { return service_; }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  eng::sdk::EventService service_{kServiceName};
};
