// Advertising: interstitial eligibility, the ad event table, frozen time, retries after failed
// loads, rewarded outcomes and the console's mediation debugger.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/DebugSystem/ConsoleDefaultActionsAndVariables.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "services_fixture.h"

using namespace Orvane;
using Platform::AdFormat;

namespace {

using Trail = std::vector<std::string>;
// A distinctive string, so that finding it in the log can only mean the settings value leaked
// there. It goes into the settings below and is searched for at the end of the banner test.
constexpr const char* kAppId = "app-id-never-shown-4711";

// Delay 30, cooldown 60, retry after 5 s; the simulated SDK is ready after 0.5 s, answers a load
// after 1 s with a fill, and keeps an ad on screen for 3 s. Game time is injected.
struct AdsTest : services_testing::ServicesTest {
  // Moves only when a test assigns it. Seconds() and Frames() advance the engine's clock, not this
  // one, so cooldown time and ad playback time are set independently.
  float gameTime = 0;
  Trail events;  // "name ad_type/placement/result/connection"

  AdsTest() {
    UsePrivateResources();
    Asset(
        "Advertising System/Settings",
        {{"appId", kAppId}, {"firstInterstitialShowDelay", 30}, {"interstitialShowCooldown", 60}, {"adLoadDelay", 5}});
    Asset("Advertising System/Android Live Ads",
          {{"bannerAdUnit", "ban"}, {"interstitialAdUnit", "int"}, {"rewardedAdUnit", "rew"}});
    Sim().SetSettings({0.5f, 1.f, 1.f, 3.f, 0.f});
    // Captures this rather than a value, so each later assignment to gameTime is seen at the
    // manager's next reading.
    AdvertisingManager::SetClock([this] { return gameTime; });
    AnalyticsManager::Subscribe<IAppMetricaEvent>([this](const AnalyticsEvent& e) {
      std::string row = e.GetEventName() + " ";
      // Joins the parameter values in the order they arrive, with a slash before each except
      // ad_type: "video_ads_available " + "interstitial" + "/p" + "/success" + "/True". The
      // expected rows therefore also pin the order of the parameters.
      for (auto& [name, value] : e.GetEventParameters())
        row += (name == "ad_type" ? "" : "/") + AnalyticsValueText(value);
      events.push_back(row);
    });
  }
  static Platform::SimulatedAdMediation& Sim() { return *Platform::SimulatedAds(); }
  void Launch(bool firstLaunch, float at) {
    // The saved key is what marks a returning player, so it has to be written before Initialize
    // runs.
    if (!firstLaunch) SaveManager::Save(AdvertisingManager::IsFirstLaunchSaveKey, true);
    gameTime = at;
    AdvertisingManager::Initialize();
  }
  void UntilLoaded() { Seconds(1.6f); }  // SDK ready at 0.5 s, both ads loaded at 1.5 s
  // Empties the list as it returns it, so each check sees only the rows added since the previous
  // one.
  Trail TakeEvents() { return std::exchange(events, {}); }
};

// --- eligibility ---

struct EligibilityCase {
  const char* name;
  const char* what;
  bool firstLaunch;
  float showAt;  // game time of the request (launch at 10)
  bool loaded;
  bool shown;
  // Empty when the cooldown refuses the request, since that path reports nothing. A request past
  // the cooldown without a loaded ad still reports a not_available row.
  Trail events;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct.
void PrintTo(const EligibilityCase& c, std::ostream* os) { *os << c.name; }

struct EligibilityTest : AdsTest, ::testing::WithParamInterface<EligibilityCase> {};

TEST_P(EligibilityTest, InterstitialShowsOnlyPastTheCooldownAndWithAnAdLoaded) {
  const auto& c = GetParam();
  Launch(c.firstLaunch, 10);
  if (c.loaded) UntilLoaded();
  // Availability speaks only of loading, not of the cooldown: the first launch at 120 expects true
  // here and still shows nothing.
  ASSERT_EQ(AdvertisingManager::IsInterstitialAvailable(), c.loaded);
  gameTime = c.showAt;
  int calls = 0;
  AdvertisingManager::ShowInterstitial("p", [&] { ++calls; });
  EXPECT_EQ(TakeEvents(), c.events) << c.what;
  // No frame has run since the request, so a shown ad cannot have closed yet and its callback
  // count is still 0.
  EXPECT_EQ(calls, c.shown ? 0 : 1) << c.what << ": without a show the callback runs at once";
  EXPECT_EQ(Sim().ShowRequests(AdFormat::Interstitial), c.shown ? 1 : 0) << c.what;
  EXPECT_EQ(eng::Time::timeScale(), c.shown ? 0.f : 1.f) << c.what;
  // Holds for first launches too, where the fixture did not write the key, so the run itself must
  // have saved it.
  EXPECT_TRUE(SaveManager::Exists(AdvertisingManager::IsFirstLaunchSaveKey));
}

// The first three cases bracket the first-launch limit, 30 + 2 x 60 = 150. It is absolute game
// time: counted from the launch at 10 it would be 160, and the request at 151 would be refused.
// The last two show that a returning player has no such wait.
INSTANTIATE_TEST_SUITE_P(
    Ads, EligibilityTest,
    ::testing::Values(
        EligibilityCase{"FirstLaunchAt120", "first launch at 120: not past 30 + 2 x 60", true, 120, true, false, {}},
        EligibilityCase{"FirstLaunchAt150", "first launch at 150: not strictly past", true, 150, true, false, {}},
        EligibilityCase{"FirstLaunchAt151",
                        "first launch at 151",
                        true,
                        151,
                        true,
                        true,
                        {"video_ads_available interstitial/p/success/True"}},
        EligibilityCase{"SecondLaunchNothingLoaded",
                        "second launch at once, nothing loaded",
                        false,
                        10.5f,
                        false,
                        false,
                        {"video_ads_available interstitial/p/not_available/True"}},
        EligibilityCase{"SecondLaunchLoaded",
                        "second launch at once, loaded",
                        false,
                        10.5f,
                        true,
                        true,
                        {"video_ads_available interstitial/p/success/True"}}),
    [](const ::testing::TestParamInfo<EligibilityCase>& c) { return std::string(c.param.name); });

// --- the interstitial's life ---

TEST_F(AdsTest, AShownInterstitialReportsEachMilestoneRestoresTimeAndRestartsTheCooldown) {
  Launch(false, 10);
  UntilLoaded();
  // Neither 0 nor 1, so restoring a fixed default instead of the saved scale would fail the check
  // below.
  eng::Time::SetTimeScale(0.5f);
  gameTime = 20;
  int calls = 0;
  AdvertisingManager::ShowInterstitial("new_merge_popup", [&] { ++calls; });
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  // The available row is written during the call itself; the started row needs this frame.
  Frames(1);
  EXPECT_EQ(TakeEvents(), (Trail{"video_ads_available interstitial/new_merge_popup/success/True",
                                 "video_ads_started interstitial/new_merge_popup/start/True"}));
  gameTime = 25;  // the clock is frozen in play; the injected one shows the close is what counts
  Seconds(3.1f);  // on screen on the unscaled clock
  EXPECT_EQ(TakeEvents(), (Trail{"video_ads_watch interstitial/new_merge_popup/watched/True"}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(eng::Time::timeScale(), 0.5f) << "the scale in force before the show, exactly";
  EXPECT_EQ(AdvertisingManager::LastAdShowTime(), 25.f);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 2) << "a new ad is requested after the close";

  Seconds(1.1f);  // loaded again
  // Exactly 60 after the close at 25, and the comparison is strict, so 85 is refused and 85.5
  // passes. Counted from the opening at 20, the limit would have been 80 and this request would
  // have gone through.
  gameTime = 25 + 60;
  AdvertisingManager::ShowInterstitial("level_failed_popup", [&] { ++calls; });
  EXPECT_EQ(TakeEvents(), Trail{}) << "within the cooldown: no event";
  EXPECT_EQ(calls, 2);
  gameTime = 85.5f;
  AdvertisingManager::ShowInterstitial("level_failed_popup", [&] { ++calls; });
  EXPECT_EQ(TakeEvents(), (Trail{"video_ads_available interstitial/level_failed_popup/success/True"}));
}

TEST_F(AdsTest, AnInterstitialThatFailsToDisplayIsTreatedLikeAClose) {
  Sim().SetSettings({0.5f, 1.f, 1.f, 3.f, 1.f});  // every show fails
  Launch(false, 10);
  UntilLoaded();
  gameTime = 30;
  int calls = 0;
  AdvertisingManager::ShowInterstitial("p", [&] { ++calls; });
  Frames(1);
  EXPECT_EQ(TakeEvents(),
            (Trail{"video_ads_available interstitial/p/success/True", "video_ads_started interstitial/p/failed/True"}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  // A failed display restarts the cooldown as well, although no ad was seen.
  EXPECT_EQ(AdvertisingManager::LastAdShowTime(), 30.f);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 2);
  // Runs well past the failure to catch a second call, for example from a close handled after the
  // failure.
  Frames(120);
  EXPECT_EQ(calls, 1) << "the callback runs once";
}

TEST_F(AdsTest, ARequestWhileAnAdIsOnScreenEndsAtOnceAndTheAdKeepsItsOwnCallback) {
  Launch(false, 10);
  UntilLoaded();
  eng::Time::SetTimeScale(0.75f);
  gameTime = 20;
  Trail calls;
  AdvertisingManager::ShowInterstitial("first", [&] { calls.push_back("first"); });
  Frames(1);
  // Leaves no row in the trail, and must not replace the callback held for the first ad, which is
  // still to run at its close.
  AdvertisingManager::ShowInterstitial("second", [&] { calls.push_back("second"); });
  EXPECT_EQ(calls, Trail{"second"});
  // Starts as true, so the false below proves that the callback ran and was given false.
  bool rewarded = true;
  AdvertisingManager::ShowRewardedAd("reward", [&](bool ok) { rewarded = ok; });  // the SDK refuses a second ad
  Frames(1);
  EXPECT_FALSE(rewarded);
  EXPECT_EQ(eng::Time::timeScale(), 0.f) << "the interstitial is still on screen";
  Seconds(3.1f);
  EXPECT_EQ(calls, (Trail{"second", "first"}));
  // The refused rewarded request came while the scale was already 0. Had it overwritten the saved
  // scale, the close would restore 0 instead of 0.75.
  EXPECT_EQ(eng::Time::timeScale(), 0.75f);
  EXPECT_EQ(
      TakeEvents(),
      (Trail{"video_ads_available interstitial/first/success/True", "video_ads_started interstitial/first/start/True",
             "video_ads_available rewarded/reward/success/True", "video_ads_started rewarded/reward/failed/True",
             "video_ads_watch interstitial/first/watched/True"}));
}

// --- failed loads ---

TEST_F(AdsTest, AFailedLoadIsRetriedAfterTheDelayOfScaledTimeWhichStandsStillAtScaleZero) {
  Sim().SetSettings({0.5f, 1.f, 0.f, 3.f, 0.f});  // no fill
  bool failed = false;
  int tag = 0;
  Platform::AdMediation().Interstitial.OnAdLoadFailedEvent.AddTagged(&tag, &tag,
                                                                     [&](const std::string&, int) { failed = true; });
  Launch(false, 10);
  // Steps one frame at a time to stop right at the failure, because the retry delay is measured
  // from there. The cap of 200 frames keeps a missing failure from hanging the test.
  for (int i = 0; i < 200 && !failed; ++i) Frames(1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 1);

  eng::Time::SetTimeScale(0);
  // Twice the 5 s delay, so a retry timed on the unscaled clock would have fired by now.
  Seconds(10);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 1) << "the retry waits in scaled time";
  eng::Time::SetTimeScale(1);
  // 4.9 s is just short of the 5 s delay, and the 0.2 s that follow carry it to 5.1 s.
  Seconds(4.9f);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 1);
  Seconds(0.2f);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 2);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Rewarded), 2) << "rewarded loads retry the same way";
  // The second request fails after its 1 s answer time and the next retry waits 5 s more, so 6.1 s
  // covers one whole round but not two.
  Seconds(6.1f);
  EXPECT_EQ(Sim().LoadRequests(AdFormat::Interstitial), 3) << "one retry per failure, without limit";
}

// --- rewarded ads ---

TEST_F(AdsTest, RewardedOutcomesReportAndCallBackAndOnlyAGrantedRewardRestartsTheCooldown) {
  Launch(false, 10);
  std::vector<int> results;  // 1 granted, 0 not
  auto record = [&](bool ok) { results.push_back(ok ? 1 : 0); };

  AdvertisingManager::ShowRewardedAd("shop", record);  // nothing loaded yet
  EXPECT_EQ(TakeEvents(), (Trail{"video_ads_available rewarded/shop/not_available/True"}));
  // Long enough for the ads to load at 1.5 s, so the earlier request is shown not to be kept and
  // served later. The next step relies on the ad loaded here.
  Seconds(5);
  EXPECT_TRUE(results.empty()) << "with nothing loaded the callback is never called";

  // Watched to the end.
  ASSERT_TRUE(AdvertisingManager::IsRewardedAdAvailable());
  gameTime = 40;
  AdvertisingManager::ShowRewardedAd("shop", record);
  // Showing uses up the loaded ad; another becomes available only after a new load.
  EXPECT_FALSE(AdvertisingManager::IsRewardedAdAvailable());
  Seconds(3.2f);
  EXPECT_EQ(TakeEvents(),
            (Trail{"video_ads_available rewarded/shop/success/True", "video_ads_started rewarded/shop/start/True",
                   "video_ads_watch rewarded/shop/watched/True"}));
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(AdvertisingManager::LastAdShowTime(), 40.f);

  // Closed by the player before the end.
  Seconds(1.1f);
  Sim().SetCloseByPlayer(true);
  // Only 10 after the last rewarded ad at 40, so the 60 s cooldown does not hold back rewarded
  // ads. The changed time also makes a wrong restart visible, as 50 instead of 40.
  gameTime = 50;
  AdvertisingManager::ShowRewardedAd("shop", record);
  Seconds(1);
  EXPECT_TRUE(Sim().IsAdOnScreen());
  // The close is handled inside this call: the canceled row and the callback are checked with no
  // frame in between.
  Sim().CloseAdOnScreen();
  EXPECT_EQ(TakeEvents(),
            (Trail{"video_ads_available rewarded/shop/success/True", "video_ads_started rewarded/shop/start/True",
                   "video_ads_watch rewarded/shop/canceled/True"}));
  EXPECT_EQ(results, (std::vector<int>{1, 0}));
  EXPECT_EQ(AdvertisingManager::LastAdShowTime(), 40.f) << "a canceled ad leaves the cooldown alone";
  EXPECT_EQ(eng::Time::timeScale(), 1.f);

  // Failing to display.
  Seconds(1.1f);
  // Changed only now, after the ad has loaded, so the request still reports success and the
  // failure comes at the display.
  Sim().SetSettings({0.5f, 1.f, 1.f, 3.f, 1.f});
  AdvertisingManager::ShowRewardedAd("shop", record);
  Frames(1);
  EXPECT_EQ(TakeEvents(),
            (Trail{"video_ads_available rewarded/shop/success/True", "video_ads_started rewarded/shop/failed/True"}));
  EXPECT_EQ(results, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

// --- the rest of the table, the console and the secret ---

TEST_F(AdsTest, BannerRowConnectionFlagConsoleDebuggerAndTheAppIdStaysSecret) {
  // Set before the launch; it turns the last field of the banner row into False, while the
  // simulated SDK still starts.
  Platform::SimulatedDeviceService()->SetInternetReachability(Platform::NetworkReachability::NotReachable);
  Launch(true, 0);
  EXPECT_TRUE(DebugConsole::ActionLabels().empty()) << "the debugger action comes with the SDK";
  UntilLoaded();
  ASSERT_TRUE(DebugConsole::RunAction(AdvertisingManager::MediationDebuggerLabel));
  EXPECT_EQ(Sim().DebuggerOpenings(), 1);
  // Actions are run by label, so two equal labels would make the choice between them ambiguous.
  EXPECT_STRNE(AdvertisingManager::MediationDebuggerLabel, ConsoleDefaultActionsAndVariables::ResetGameLabel);

  AdvertisingManager::LoadBanner();
  AdvertisingManager::ShowBanner();
  EXPECT_TRUE(Sim().IsBannerShown());
  EXPECT_EQ(Sim().BannerPlace(), Platform::BannerPosition::BottomCenter);
  EXPECT_EQ(TakeEvents(), (Trail{"video_ads_watch banner/bottom/watched/False"}));

  EXPECT_TRUE(Sim().HasSdkKey());
  EXPECT_TRUE(NowhereInLog(kAppId));
}

TEST_F(AdsTest, WithoutSettingsNothingIsShownAndTheCallbackRunsAtOnce) {
  // The fixture's constructor wrote this file, so it has to be removed before Launch for
  // Initialize to find it missing.
  std::filesystem::remove(resources / "Advertising System/Settings.json");
  Launch(false, 10);
  EXPECT_TRUE(eng::Log::Contains("Advertising System settings are missing", eng::LogLevel::Error));
  Seconds(2);
  int calls = 0;
  // Far past the delay and the cooldown, so neither of them can explain the refusal.
  gameTime = 1000;
  AdvertisingManager::ShowInterstitial("p", [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  // Unlike a request with settings but no loaded ad, this one does not even report not_available.
  EXPECT_EQ(TakeEvents(), Trail{});
}

}  // namespace
