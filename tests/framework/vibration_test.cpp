// Haptics: the switch gates every pattern, persists, and confirms switching on.
#include <gtest/gtest.h>

#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/VibrationSystem/VibrationManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "services_fixture.h"

using namespace Orvane;

namespace {

// Runs the static VibrationManager against a simulated haptics service and compares what the
// service recorded with what the save store holds. Played() returns the service's whole record so
// far, so the lists in the step table are cumulative. The first test starts with no stored switch
// and flips it by calls; the second writes the stored value before Initialize, which is when the
// manager reads it.
struct VibrationTest : services_testing::ServicesTest {
  static std::vector<HapticTypes> Played() {
    std::vector<HapticTypes> out;
    for (auto& p : Platform::SimulatedHapticsService()->PlayedPatterns()) {
      // EXPECT is used because this method returns a value; a failing ASSERT returns void and
      // would not compile here.
      EXPECT_FALSE(p.defaultToRegularVibrate || p.allowRumble) << "no plain-vibration fallback, no rumble";
      out.push_back(p.type);
    }
    return out;
  }
};

TEST_F(VibrationTest, TheSwitchGatesPatternsPersistsAndConfirmsSwitchingOn) {
  VibrationManager::Initialize();
  EXPECT_TRUE(VibrationManager::CanVibrate()) << "a fresh install vibrates";
  EXPECT_FALSE(SaveManager::Exists(OrvaneSaveKeys::IsVibrationOn)) << "launch writes nothing";

  using H = HapticTypes;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<H> played;      // everything played so far
    std::optional<bool> saved;  // "OV_V" afterwards (nullopt: absent)
  };
  const Step steps[] = {
      {"light impact while on", [] { VibrationManager::Vibrate(H::LightImpact); }, {H::LightImpact}, std::nullopt},
      {"switch off", [] { VibrationManager::SetCanVibrate(false); }, {H::LightImpact}, false},
      {"any pattern while off",
       [] {
         VibrationManager::Vibrate(H::HeavyImpact);
         VibrationManager::Vibrate(H::Selection);
       },
       {H::LightImpact},
       false},
      {"switch on", [] { VibrationManager::SetCanVibrate(true); }, {H::LightImpact, H::MediumImpact}, true},
      {"switch on again",
       [] { VibrationManager::SetCanVibrate(true); },
       {H::LightImpact, H::MediumImpact, H::MediumImpact},
       true},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(Played(), s.played) << s.what;
    EXPECT_EQ(SaveManager::Exists(OrvaneSaveKeys::IsVibrationOn), s.saved.has_value()) << s.what;
    if (s.saved) {
      // The fallback handed to Load is the opposite of the expected value, so a key that cannot be
      // read fails the step: for a saved false the fallback is true.
      EXPECT_EQ(SaveManager::Load(OrvaneSaveKeys::IsVibrationOn, !*s.saved), *s.saved) << s.what;
    }
  }
}

TEST_F(VibrationTest, AStoredOffSwitchIsReadAtLaunchAndEveryTypeIsPassedThrough) {
  SaveManager::Save(OrvaneSaveKeys::IsVibrationOn, false);
  VibrationManager::Initialize();
  EXPECT_FALSE(VibrationManager::CanVibrate());
  VibrationManager::Vibrate(HapticTypes::Success);
  EXPECT_TRUE(Played().empty());

  // The store is changed behind the manager's back, so it takes a second Initialize to turn the
  // switch on.
  SaveManager::Save(OrvaneSaveKeys::IsVibrationOn, true);
  VibrationManager::Initialize();
  std::vector<HapticTypes> all;
  for (int t = 0; t < HapticTypesCount; ++t) {
    all.push_back(static_cast<HapticTypes>(t));
    VibrationManager::Vibrate(all.back());
  }
  // Success was sent while the switch was off and left no entry, so the record must equal the
  // loop's list from type 0 on.
  EXPECT_EQ(Played(), all);
}

}  // namespace
