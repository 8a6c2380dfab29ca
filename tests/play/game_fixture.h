// A whole game in a test: booted like the program (templates, bootstrap, scene), on a private
// data folder, with helpers to drive the board as the screens and the player do.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "game/Game/Cylinder.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/CylinderRotation/RotationCylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"

namespace testing_support {

class GameFixture {
 public:
  explicit GameFixture(std::filesystem::path dataDir = {}, unsigned long long seed = 7);
  ~GameFixture();

  // Values to find in the store at launch (written before Boot).
  static void PresetStore(const std::filesystem::path& dir, const std::vector<int>& slots, int cylinder,
                          bool newGame = false);

  void Boot();
  eng::Engine& engine() { return app_->engine(); }
  ringmerge::app::GameApp& app() { return *app_; }
  void Frames(int n);
  void Seconds(float s);
  void Tap();                   // the primary pointer goes down this frame, off the interface
  void StartPlay();             // state Game and the first slice, as the play button does
  void StopRings();             // rings stand still (rotate off) with every column in place
  void FaceColumn(int column);  // turns every ring so that column faces the spawn lane
  void ReloadScene();           // the game scene again, after the current frame

  ringmerge::SlicesSpawner* spawner();
  ringmerge::RingsHolder* rings();
  ringmerge::Cylinder* cylinder();
  ringmerge::SliceHolder* slot(int ring, int index);
  std::vector<int> SlotValues();  // save-list order, -1 empty
  const std::filesystem::path& dir() const { return dir_; }
  bool Settle(int maxFrames = 600);  // frames until a slice waits at the spawn point again

 private:
  std::filesystem::path dir_;
  bool ownsDir_ = false;
  unsigned long long seed_;
  std::unique_ptr<ringmerge::app::GameApp> app_;
};

}  // namespace testing_support
