// The board at its busiest: every slot holding a slice.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/game_app.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/BoardGeometry.h"
#include "game/Game/SlicesSpawner.h"

namespace {

using namespace ringmerge;

// A full board on which nothing merges: neighbours and inward pieces always differ.
std::filesystem::path FullBoardFolder() {
  auto dir = std::filesystem::temp_directory_path() / ("ringmerge-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  eng::KvStore store((dir / "save.db").string());
  std::vector<int> slots;
  for (int k = 0; k < board::kRings; ++k)
    for (int c = 0; c < board::kSlotsPerRing; ++c) slots.push_back(2 + (k + c) % 3);
  store.SaveIntArray("Slice", slots);
  store.SaveInt("CylinderValue", 9);
  store.SaveBool("NewGame", false);
  return dir;
}

struct FullBoard {
  std::filesystem::path dir = FullBoardFolder();
  app::GameApp app{[this] {
    app::AppOptions o;
    o.dataDir = dir.string();
    return o;
  }()};
  FullBoard() {
    eng::Log::SetEchoToStderr(false);
    app.Boot();
    for (int i = 0; i < 3; ++i) app.Frame(1.f / 60.f);
    Orvane::GameStateManager::SetCurrentState(Orvane::GameState::Game);
    SlicesSpawner::RaiseInstantiateSlice(true);
    for (int i = 0; i < 120; ++i) app.Frame(1.f / 60.f);  // rings up to speed
  }
  ~FullBoard() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// One frame: 44 slices turning with their rings, colliders following, tweens and routines.
void BM_FullBoardFrame(benchmark::State& state) {
  FullBoard b;
  for (auto _ : state) b.app.Frame(1.f / 60.f);
}
BENCHMARK(BM_FullBoardFrame)->Unit(benchmark::kMicrosecond);

// One pointer test on the game screen over a full board: every canvas laid out, then the hit
// walk (what a tap and the autoplay driver's button search cost).
void BM_PointerTestGameScreen(benchmark::State& state) {
  FullBoard b;
  auto& ui = b.app.engine().Service<eng::UiSystem>();
  const eng::Vec2 centre = ui.screenSize() / 2;
  for (auto _ : state) benchmark::DoNotOptimize(ui.RaycastAll(centre));
}
BENCHMARK(BM_PointerTestGameScreen)->Unit(benchmark::kMicrosecond);

// One merge pass over the full board: 88 probes and the neighbour walk finding nothing, then the
// request for the next slice.
void BM_MergePassFullBoard(benchmark::State& state) {
  FullBoard b;
  auto* spawner = b.app.engine().FindObjectOfType<SlicesSpawner>();
  for (auto _ : state) spawner->RecalculateSlices();
}
BENCHMARK(BM_MergePassFullBoard)->Unit(benchmark::kMicrosecond);

// Everything one go-offline notice writes with a full board on the table (the board, the score,
// the cylinder, ...), durable when it returns.
void BM_GoOfflineFullBoard(benchmark::State& state) {
  FullBoard b;
  auto& e = b.app.engine();
  for (auto _ : state) {
    e.SendApplicationPause(true);
    state.PauseTiming();
    e.SendApplicationPause(false);
    b.app.Frame(1.f / 60.f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GoOfflineFullBoard)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
