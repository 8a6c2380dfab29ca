/*
 * Runs a complete game inside a test and steps it by hand at a fixed 60 frames a second. Values
 * for the store go in through PresetStore first, then Boot creates the app that the driving
 * helpers work through. A usual order is Boot, StartPlay, StopRings, FaceColumn, then Tap and
 * Settle. Spawner and rings are looked up afresh on each call, so the fixture holds no pointers
 * into a scene that ReloadScene replaces.
 */
#include "play/game_fixture.h"

#include <cmath>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/BoardGeometry.h"
#include "support/test_support.h"

namespace testing_support {

using namespace ringmerge;

// A folder passed in stays on disk after the test; only the temporary one made here is deleted by
// the destructor.
GameFixture::GameFixture(std::filesystem::path dataDir, unsigned long long seed) : seed_(seed) {
  if (dataDir.empty()) {
    dir_ = MakeTempDir("game");
    ownsDir_ = true;
  } else {
    dir_ = std::move(dataDir);
  }
  eng::Log::SetEchoToStderr(false);
}

GameFixture::~GameFixture() {
  // The app goes first, then the default store is closed, and only then is the folder deleted, so
  // nothing still uses the files. The error code keeps a failed removal from throwing out of the
  // destructor.
  app_.reset();
  eng::KvStore::CloseDefault();
  if (ownsDir_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

void GameFixture::PresetStore(const std::filesystem::path& dir, const std::vector<int>& slots, int cylinderValue,
                              bool newGame) {
  eng::KvStore store((dir / "save.db").string());
  // Slots missing from a short list stay -1, which means empty, and extra ones are dropped.
  std::vector<int> all(board::kRings * board::kSlotsPerRing, -1);
  for (size_t i = 0; i < slots.size() && i < all.size(); ++i) all[i] = slots[i];
  store.SaveIntArray("Slice", all);
  store.SaveInt("CylinderValue", cylinderValue);
  store.SaveBool("NewGame", newGame);
}

void GameFixture::Boot() {
  ringmerge::app::AppOptions o;
  o.dataDir = dir_.string();
  o.seed = seed_;
  app_ = std::make_unique<ringmerge::app::GameApp>(o);
  app_->Boot();
}

void GameFixture::Frames(int n) {
  for (int i = 0; i < n; ++i) app_->Frame(1.f / 60.f);
}

// Rounds up to whole frames: 0.51 s is 30.6 and runs 31. The small subtraction keeps float error
// in the product from adding a frame, so 0.05 s stays at 3.
void GameFixture::Seconds(float s) { Frames(static_cast<int>(std::ceil(s * 60.f - 1e-3f))); }

void GameFixture::Tap() {
  engine().input().PointerDown({540, 300});
  Frames(1);
  engine().input().PointerUp({540, 300});
}

void GameFixture::StartPlay() {
  // The state comes first because a slice made in the menu gets no shape or collider.
  Orvane::GameStateManager::SetCurrentState(Orvane::GameState::Game);
  SlicesSpawner::RaiseInstantiateSlice(true);
  Frames(12);  // the input routine waits two frames, and the tap cool-down runs out
}

void GameFixture::StopRings() {
  for (auto& r : rings()->rotationCylinders) r->rotate = false;
}

void GameFixture::FaceColumn(int column) {
  // With 11 slots column 1 sits at about 32.7 degrees, so the ring turns to 147.3 to bring it to
  // the lane at 180.
  const float theta = 360.f * static_cast<float>(column) / static_cast<float>(board::kSlotsPerRing);
  for (auto& r : rings()->rotationCylinders) r->transform().SetLocalRotation(eng::Quat::Euler(0, 180.f - theta, 0));
}

void GameFixture::ReloadScene() {
  engine().LoadScene(0);
  Frames(1);
}

SlicesSpawner* GameFixture::spawner() { return engine().FindObjectOfType<SlicesSpawner>(); }
RingsHolder* GameFixture::rings() { return engine().FindObjectOfType<RingsHolder>(); }
Cylinder* GameFixture::cylinder() { return Cylinder::cylinder.get(); }
SliceHolder* GameFixture::slot(int ring, int index) {
  return rings()->rotationCylinders[static_cast<size_t>(ring)]->SliceHolders()[static_cast<size_t>(index)].get();
}

std::vector<int> GameFixture::SlotValues() {
  std::vector<int> out;
  for (int k = 0; k < board::kRings; ++k)
    for (int i = 0; i < board::kSlotsPerRing; ++i) {
      auto* h = slot(k, i);
      out.push_back(h->HaveSlice() ? h->CurrentSlice()->Value() : -1);
    }
  return out;
}

bool GameFixture::Settle(int maxFrames) {
  for (int f = 0; f < maxFrames; ++f) {
    // A frame runs before the first check, so a tap made just before is seen and the slice it
    // launches is not taken for a waiting one.
    Frames(1);
    Slice* s = spawner()->CurrentSlice();
    if (s && !s->isMoving && s->isFirstTime) return true;
    if (Orvane::GameStateManager::CurrentState() != Orvane::GameState::Game) return false;
  }
  return false;
}

}  // namespace testing_support
