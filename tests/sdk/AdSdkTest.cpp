// The three networks' SDKs: the operations the waterfall calls and the events they give.
#include <gtest/gtest.h>

#include "AdFixture.h"
#include "sdk/ads/AdMob.h"
#include "sdk/ads/AudienceNetwork.h"
#include "sdk/ads/EngineAds.h"

using eng::sdk::AdMob;
using eng::sdk::AdPageAction;
using eng::sdk::AudienceNetwork;
using eng::sdk::EngineAds;
using eng::sdk::EngineAdsOutcome;

namespace {

// Gives all three networks a load time of zero, so that a couple of frames are enough to load an
// ad. The base class constructor has already set up the ad service by the time Use is called here.
class AdSdkTest : public AdFixture {
 protected:
  AdSdkTest() {
    Use(R"({"AdMob": {"loadSeconds": 0}, "EngineAds": {"loadSeconds": 0},
            "Audience Network": {"loadSeconds": 0, "videoClosableEarly": false}})");
  }
  // EngineAds' outcomes, as the callback got them (on the SDK's thread).
  eng::sdk::EngineAdsCallback Outcomes(Reports& r) {
    // The callback holds r by reference, so the Reports must outlive the show it was given to.
    return [&r](EngineAdsOutcome o) { r.Add(eng::sdk::EngineAdsOutcomeName(o)); };
  }
};

TEST_F(AdSdkTest, AdMobPagesAreMadePerUnitFetchedDisplayedAndReleased) {
  AdMob::Start("app-id");
  EXPECT_TRUE(AdMob::started());
  Reports r;
  auto page = AdMob::MakePage("unit-1");
  // The callbacks go by position: fetched, failed, opening, closed, left. That is not the order
  // they arrive in: the tap below comes before the close, so left is reported before closed.
  page->Subscribe({[&] { r.Add("fetched"); }, [&](const std::string& m) { r.Add("failed " + m); },
                   [&] { r.Add("opening"); }, [&] { r.Add("closed"); }, [&] { r.Add("left"); }});
  page->Display();  // not fetched: nothing
  page->Fetch({});
  Frames(2);
  EXPECT_TRUE(page->fetched());
  page->Display();
  // Displaying uses up the fetched page at once, before it is closed, so another show needs
  // another Fetch.
  EXPECT_FALSE(page->fetched());
  ads->Press(AdPageAction::Tap);
  Frames(1);
  ads->Press(AdPageAction::Close);
  Frames(2);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"fetched", "opening", "left", "closed"}));
  EXPECT_TRUE(r.offMainThread);
  page->Release();
  // Release takes the ad out of the service's list; closing the page is not what this checks.
  EXPECT_TRUE(ads->ads().empty());
  auto noUnit = AdMob::MakePage("");
  noUnit->Subscribe({{}, [&](const std::string& m) { r.Add("failed " + m); }, {}, {}, {}});
  noUnit->Fetch({});
  Frames(2);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"failed no ad unit id"});
}

TEST_F(AdSdkTest, AdMobsOneVideoEarnsItsRewardBeforeItCloses) {
  auto video = AdMob::VideoSlot();
  // There is a single video slot, and asking again gives the same one, so its events and its
  // loaded video are common to everyone who uses it.
  EXPECT_EQ(AdMob::VideoSlot(), video);
  Reports r;
  eng::sdk::AdMobVideoEvents e;
  e.fetched = [&] { r.Add("fetched"); };
  e.opening = [&] { r.Add("opening"); };
  e.started = [&] { r.Add("started"); };
  e.earned = [&] { r.Add("earned"); };
  e.closed = [&] { r.Add("closed"); };
  video->Subscribe(e);
  video->Fetch({}, "unit-v");
  Frames(2);
  ASSERT_TRUE(video->fetched());
  video->Display();
  ads->Press(AdPageAction::Finish);
  Frames(2);
  // The reward comes before the close, so a listener can decide what to do on closed by whether
  // earned has been seen. Take also empties the list, so the second round below is compared alone.
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"fetched", "opening", "started", "earned", "closed"}));
  // Closed early, it earns nothing.
  video->Fetch({}, "unit-v");
  Frames(2);
  video->Display();
  ads->Press(AdPageAction::Skip);
  Frames(2);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"fetched", "opening", "started", "closed"}));
}

TEST_F(AdSdkTest, EngineAdsKeepsItsPlacementsLoadedOnceStarted) {
  Reports r;
  EXPECT_TRUE(EngineAds::RunsHere());
  // A show before Start still answers its callback, with Failed, so a caller waiting for an
  // outcome is not left hanging.
  EngineAds::Display(Outcomes(r));  // not started
  Frames(1);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"Failed"});
  EXPECT_FALSE(EngineAds::HasAd());
  EngineAds::Start("game-1");
  // Even with a load time of zero the ad is not ready straight after Start; it takes frames to
  // arrive.
  EXPECT_FALSE(EngineAds::HasAd());
  Frames(2);
  EXPECT_TRUE(EngineAds::HasAd());
  EXPECT_TRUE(EngineAds::HasAd(EngineAds::kVideoPlacement));
  EngineAds::Display(Outcomes(r));
  ASSERT_NE(ads->page(), nullptr);
  // Display without a placement shows the page placement, not the video.
  EXPECT_EQ(ads->page()->placement, EngineAds::kPagePlacement);
  ads->Press(AdPageAction::Close);
  Frames(1);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"Finished"});
  // It loads the placement again by itself.
  Frames(2);
  EXPECT_TRUE(EngineAds::HasAd());
}

TEST_F(AdSdkTest, EngineAdsGivesOneOutcomeAShow) {
  struct Case {
    const char* name;
    const char* placement;
    AdPageAction press;
    const char* outcome;
  };
  const Case cases[] = {
      {"page closed", EngineAds::kPagePlacement, AdPageAction::Close, "Finished"},
      {"video played to its end", EngineAds::kVideoPlacement, AdPageAction::Finish, "Finished"},
      {"video skipped", EngineAds::kVideoPlacement, AdPageAction::Skip, "Skipped"},
  };
  EngineAds::Start("game-1");
  Frames(2);
  // Start is called once for all the cases. The video is used by two cases in a row, so the third
  // relies on the placement having loaded again by itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reports r;
    ASSERT_TRUE(EngineAds::HasAd(c.placement));
    EngineAds::Display(c.placement, Outcomes(r));
    ads->Press(c.press);
    // Enough frames for the outcome to arrive and for the used placement to load again before the
    // next case asks for it.
    Frames(4);
    EXPECT_EQ(r.Take(), std::vector<std::string>{c.outcome});
  }
  Reports r;
  // An unknown placement gives Failed through the callback. It is the first of the two failures
  // compared at the end.
  EngineAds::Display("nowhere", Outcomes(r));
  // While another page is up the show fails.
  auto page = AdMob::MakePage("u");
  page->Fetch({});
  Frames(2);
  // The AdMob page is left open on purpose: one page at a time can be up, whichever network it
  // belongs to, so the EngineAds show that follows has to fail.
  page->Display();
  EngineAds::Display(EngineAds::kVideoPlacement, Outcomes(r));
  Frames(1);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"Failed", "Failed"}));
}

TEST_F(AdSdkTest, EngineAdsSaysWhenItIsNotSupportedOrItsShowsFail) {
  Use(R"({"EngineAds": {"loadSeconds": 0, "supported": false}})");
  EXPECT_FALSE(EngineAds::RunsHere());
  // Use starts again from the built-in values each time, so the unsupported setting above does not
  // carry over, and loadSeconds has to be repeated.
  Use(R"({"EngineAds": {"loadSeconds": 0, "showError": "busy"}})");
  EngineAds::Start("game-1");
  Frames(2);
  Reports r;
  EngineAds::Display(EngineAds::kVideoPlacement, Outcomes(r));
  Frames(1);
  // The outcome is only Failed; the text of showError does not reach this callback.
  EXPECT_EQ(r.Take(), std::vector<std::string>{"Failed"});
  EXPECT_EQ(ads->page(), nullptr);
}

TEST_F(AdSdkTest, AudienceNetworkAdsNeedTheSdkStartedAndReportTheirValidation) {
  Reports r;
  auto video = AudienceNetwork::MakeVideo("123_456");
  eng::sdk::AudienceNetworkVideoEvents e;
  e.fetched = [&] { r.Add("fetched"); };
  e.fetchFailed = [&](const std::string& m) { r.Add("failed " + m); };
  e.impression = [&] { r.Add("impression"); };
  e.closed = [&] { r.Add("closed"); };
  e.validated = [&] { r.Add("validated"); };
  e.notValidated = [&] { r.Add("not validated"); };
  video->Subscribe(e);
  // Fetching before Start fails through the event and leaves the object usable: the same video is
  // fetched again after Start.
  video->Fetch();
  Frames(2);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"failed Audience Network is not started"});
  AudienceNetwork::Start();
  video->Fetch();
  Frames(2);
  ASSERT_TRUE(video->Display());
  // The video is already up, so a second Display returns false and, as the events below show, adds
  // no second impression.
  EXPECT_FALSE(video->Display());
  // Its videos play to their end before they can close.
  EXPECT_NE(ads->Press(AdPageAction::Skip), "");
  ads->Press(AdPageAction::Finish);
  Frames(2);
  // The validation result comes before closed, so it is already known when the page goes away.
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"fetched", "impression", "validated", "closed"}));

  // A video that is not validated still plays and closes normally; only the event in the middle
  // differs.
  Use(R"({"Audience Network": {"loadSeconds": 0, "validated": false}})");
  video->Fetch();
  Frames(2);
  video->Display();
  ads->Press(AdPageAction::Finish);
  Frames(2);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"fetched", "impression", "not validated", "closed"}));
}

TEST_F(AdSdkTest, AnAudienceNetworkAdGoesWithItsOwner) {
  AudienceNetwork::Start();
  Reports r;
  auto page = AudienceNetwork::MakePage("123_456");
  eng::SceneObject* owner = engine.CreateObject("Owner");
  // Binding ties the ad's life to the scene object, while the page handle stays with the test and
  // can still be asked about afterwards.
  page->BindOwner(*owner);
  page->Subscribe({[&] { r.Add("fetched"); }, {}, {}, {}, [&] { r.Add("closed"); }});
  page->Fetch();
  Frames(2);
  engine.Destroy(owner);
  // Frames are run so that the destruction takes effect before the ad is looked at.
  Frames(2);
  EXPECT_FALSE(page->fetched());
  EXPECT_FALSE(page->Display());
  // The ad was never displayed, so losing its owner gives no closed event.
  EXPECT_EQ(r.Take(), std::vector<std::string>{"fetched"});
}

}  // namespace
