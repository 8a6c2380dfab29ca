// The level: set by the bus event, raised by a won run, kept in the store.
#include <gtest/gtest.h>

#include "engine/kvstore.h"
#include "framework/OrvaneCore.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/Managers/LevelManager.h"
#include "support/test_support.h"

namespace {

using namespace Orvane;
using ringmerge::LevelManager;

// Sends a level through the bus and checks that LevelManager and the save store both hold it. The
// fixture gives the store its own folder before the managers start and closes it afterwards.
struct LevelManagerTest : ::testing::Test, testing_support::EngineFixture {
  LevelManagerTest() {
    eng::KvStore::SetDataDir(dir().string());
    OrvaneCore::CreateManagersBehavioursHolder();
  }
  ~LevelManagerTest() override { eng::KvStore::CloseDefault(); }
};

TEST_F(LevelManagerTest, LevelSetEventStoresTheLevel) {
  PubSubManager::Initialize();
  LevelManager::Initialize();
  // Both Initialize calls come first, so that the manager is ready to receive the event.
  PubSubManager::Publish(LevelSetEvent{7});
  EXPECT_EQ(LevelManager::CurrentLevel(), 7);
  EXPECT_EQ(SaveManager::Load("Level", 0), 7);
  LevelManager::OnIncreaseLevel();
  // Read from the store again: the raise from 7 to 8 must be saved at once.
  EXPECT_EQ(SaveManager::Load("Level", 0), 8);
}

}  // namespace
