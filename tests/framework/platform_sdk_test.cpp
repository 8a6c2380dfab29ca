// The simulated platform SDKs: answers on the unscaled clock, seeded fill, the player's close,
// and call-backs of a replaced service.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/random.h"
#include "framework/Platform/SdkScheduler.h"
#include "services_fixture.h"

using namespace Orvane;
using Platform::AdFormat;
using Platform::SimulatedAdMediation;

namespace {

// All events go into one trail, so a test can check the order across different events and not just
// their number. Only the address of tag is used, as a stable identity for the subscriptions.
struct SdkTest : services_testing::ServicesTest {
  std::vector<std::string> trail;
  int tag = 0;
  // Records the notifications of one format as "<what> <unit>[ <code>]".
  void Watch(Platform::IAdMediationService& sdk, Platform::IAdMediationService::AdNotifications& n) {
    // The ready event belongs to the service and the others to one ad format. Subscriptions sit on
    // one service instance, so after ResetServices a test must fetch the new service and call this
    // again.
    sdk.OnSdkInitializedEvent.AddTagged(&tag, &tag,
                                        [this](const Platform::SdkConfiguration&) { trail.push_back("ready"); });
    n.OnAdLoadedEvent.AddTagged(&tag, &tag, [this](const std::string& u) { trail.push_back("loaded " + u); });
    n.OnAdLoadFailedEvent.AddTagged(&tag, &tag, [this](const std::string& u, int e) {
      trail.push_back("load failed " + u + " " + std::to_string(e));
    });
    n.OnAdDisplayedEvent.AddTagged(&tag, &tag, [this](const std::string& u) { trail.push_back("displayed " + u); });
    n.OnAdDisplayFailedEvent.AddTagged(&tag, &tag, [this](const std::string& u, int e) {
      trail.push_back("display failed " + u + " " + std::to_string(e));
    });
    n.OnAdReceivedRewardEvent.AddTagged(&tag, &tag, [this](const std::string& u) { trail.push_back("reward " + u); });
    n.OnAdHiddenEvent.AddTagged(&tag, &tag, [this](const std::string& u) { trail.push_back("hidden " + u); });
  }
};

TEST_F(SdkTest, AnswersComeOnTheUnscaledClockSoAFrozenGameDoesNotHoldThemUp) {
  auto& sdk = *Platform::SimulatedAds();
  sdk.SetSettings({1.f, 2.f, 1.f, 3.f, 0.f});
  Watch(sdk, sdk.Rewarded);
  eng::Time::SetTimeScale(0);
  sdk.ShowRewardedAd("r");  // nothing loaded
  sdk.InitializeSdk();
  sdk.LoadRewardedAd("r");  // answered after 2 s, when the SDK is ready (at 1 s)
  Seconds(0.9f);
  EXPECT_EQ(trail,
            (std::vector<std::string>{"display failed r " + std::to_string(SimulatedAdMediation::ErrorNotReady)}));
  Seconds(1.2f);
  EXPECT_EQ(trail.back(), "loaded r");
  ASSERT_EQ(trail.size(), 3u);
  EXPECT_EQ(trail[1], "ready");

  sdk.ShowRewardedAd("r");
  // The ad lasts 3 s, and the extra 0.05 s lets its end be processed. Reward and hidden then
  // arrive without a close call.
  Seconds(3.05f);
  EXPECT_EQ(trail, (std::vector<std::string>{trail[0], "ready", "loaded r", "displayed r", "reward r", "hidden r"}));
  EXPECT_EQ(engine().Find(Platform::SdkHostBehaviour::ObjectName)->persistent(), true);
}

TEST_F(SdkTest, FillIsDrawnFromTheSeededRandomNumbers) {
  // Each run starts from a fresh service and the given seed, so earlier draws cannot shift the
  // pattern. The service is fetched again because the reset frees the previous one.
  auto loads = [this](uint64_t seed) {
    Platform::ResetServices();
    eng::Random::InitState(seed);
    auto& sdk = *Platform::SimulatedAds();
    sdk.SetSettings({0.f, 0.f, 0.5f, 1.f, 0.f});
    trail.clear();
    Watch(sdk, sdk.Interstitial);
    sdk.InitializeSdk();
    Frames(1);
    std::string pattern;
    // With a fill of one half, 24 equal outcomes in a row would be very unlikely, so the pattern
    // can be expected to hold both letters. The fixed seed keeps it the same from run to run.
    for (int i = 0; i < 24; ++i) {
      sdk.LoadInterstitial("i");
      Frames(1);
      // The match at position 0 is a prefix test: "loaded" and "load failed" part at the fifth
      // character. The load must be answered within its one frame, or back() would still be the
      // entry of the previous load.
      pattern += trail.back().rfind("loaded", 0) == 0 ? 'F' : '-';
    }
    return pattern;
  };
  const std::string a = loads(42);
  EXPECT_EQ(loads(42), a);
  EXPECT_NE(a.find('F'), std::string::npos);
  EXPECT_NE(a.find('-'), std::string::npos);
  // The trail now belongs to the second run of loads, which clears it at its start.
  EXPECT_NE(std::find(trail.begin(), trail.end(), "load failed i " + std::to_string(SimulatedAdMediation::ErrorNoFill)),
            trail.end());
}

TEST_F(SdkTest, AnAdClosedByThePlayerStaysUntilClosedAndRewardsOnlyAfterItsDuration) {
  auto& sdk = *Platform::SimulatedAds();
  sdk.SetSettings({0.f, 0.f, 1.f, 2.f, 0.f});
  sdk.SetCloseByPlayer(true);
  Watch(sdk, sdk.Rewarded);
  sdk.InitializeSdk();
  Frames(1);
  // The ad's duration is 2 s. Closing after 1 s gives only the hidden notice, while closing after
  // 2.5 s gives the reward first. In both cases the ad is still on screen just before the close,
  // so passing the duration does not end it.
  for (float onScreen : {1.f, 2.5f}) {
    sdk.LoadRewardedAd("r");
    Frames(1);
    sdk.ShowRewardedAd("r");
    Frames(1);
    // Clearing after the display frame drops the loaded and displayed entries, so the comparison
    // sees only what the waiting and the close add.
    trail.clear();
    Seconds(onScreen);
    EXPECT_TRUE(sdk.IsAdOnScreen());
    sdk.CloseAdOnScreen();
    EXPECT_FALSE(sdk.IsAdOnScreen());
    const std::vector<std::string> expected =
        onScreen >= 2 ? std::vector<std::string>{"reward r", "hidden r"} : std::vector<std::string>{"hidden r"};
    EXPECT_EQ(trail, expected) << onScreen << " s on screen";
  }
}

TEST_F(SdkTest, PendingAnswersOfAReplacedServiceReachNothing) {
  auto* old = Platform::SimulatedAds();
  old->SetSettings({0.5f, 0.5f, 1.f, 1.f, 0.f});
  Watch(*old, old->Interstitial);
  old->InitializeSdk();
  old->LoadInterstitial("i");
  Platform::ResetServices();  // frees the old simulation with two answers pending
  // Both answers were due after 0.5 s, so one second is enough for either to show up if it were
  // still queued. The old pointer must not be used from here on.
  Seconds(1);
  EXPECT_TRUE(trail.empty());
  EXPECT_EQ(Platform::SdkScheduler::Pending(), 0u);
}

}  // namespace
