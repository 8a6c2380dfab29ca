/*
 * Plays the game unattended and reports how it went. RunAutoplay reads the game state each frame,
 * clicks the button that moves the game on or launches the waiting slice when the facing column
 * suits it, then steps the app by one fixed frame. Listeners on the score and state events feed
 * counters and flags that the loop reads after the frame. Whenever the scene has changed, the
 * board is checked again, and a broken board or a long stall ends the session with a failure. The
 * scratch folder class gives such a session a data folder that goes away with it.
 */
#include "app/autoplay.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/game_app.h"
#include "app/game_view.h"
#include "app/paths.h"
#include "engine/kvstore.h"
#include "engine/ui.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/BoardGeometry.h"
#include "game/Game/Cylinder.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/CylinderRotation/RotationCylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/ScoreManager.h"

namespace ringmerge::app {

using Orvane::GameState;
using Orvane::GameStateManager;

// An empty path_ means that no folder could be made; why_ then holds the reason.
ScratchDataFolder::ScratchDataFolder() { path_ = MakeTempFolder("ringmerge-autoplay", why_); }

ScratchDataFolder::~ScratchDataFolder() {
  if (path_.empty() || keep_) return;
  eng::KvStore::SetDataDir("");  // closes the store and lets go of the folder's instance lock
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

nlohmann::json AutoplayReport::ToJson() const {
  nlohmann::json j;
  j["games"] = games;
  j["launches"] = launches;
  j["merges"] = merges;
  j["meanScore"] = meanScore;
  j["bestScore"] = bestScore;
  j["highestValue"] = highestValue;
  j["frames"] = frames;
  j["simulatedSeconds"] = simulatedSeconds;
  j["wallSeconds"] = wallSeconds;
  if (!failure.empty()) j["failure"] = failure;
  return j;
}

namespace {

// The column facing the spawn lane and how far off centre it is, in degrees.
struct Aim {
  int column = 0;
  // No column can be further off than 180 degrees, so the first nearer one replaces this start
  // value.
  float offset = 180;
};

// The angle around the vertical axis: 0 along +z, 180 or -180 along -z.
float AngleOf(eng::Vec3 p) { return std::atan2(p.x, p.z) * eng::kRad2Deg; }

// Only the first ring is measured; the index found is then used for the same column on the other
// rings.
Aim CurrentAim(RingsHolder& rings) {
  Aim best;
  auto& slots = rings.rotationCylinders.front()->SliceHolders();
  for (size_t i = 0; i < slots.size(); ++i) {
    float a = AngleOf(slots[i]->transform().position());
    // remainder folds the difference into -180..180, so both sides of the lane compare alike: at a
    // = -170 the difference is -350, which folds to 10, and at a = 170 it is -10, so d is 10 for
    // both.
    float d = std::fabs(std::remainder(a - 180.f, 360.f));
    if (d < std::fabs(best.offset)) best = {static_cast<int>(i), d};
  }
  return best;
}

// The value of the outermost piece in a column (the cylinder when empty) and whether it is on
// the outer ring.
int OutermostValue(RingsHolder& rings, int column, bool* onOuterRing) {
  for (int k = static_cast<int>(rings.rotationCylinders.size()) - 1; k >= 0; --k) {
    SliceHolder* h = rings.rotationCylinders[static_cast<size_t>(k)]->SliceHolders()[static_cast<size_t>(column)].get();
    if (h->HaveSlice()) {
      *onOuterRing = k == static_cast<int>(rings.rotationCylinders.size()) - 1;
      return h->CurrentSlice()->Value();
    }
  }
  *onOuterRing = false;
  return Cylinder::cylinderValue();
}

struct Counters {
  long long merges = 0;
  int highest = 0;
};
Counters g_counters;
// Only the address matters: it identifies these listeners when they are removed.
const char kTag = 0;

// What the player looks at, held between frames: found again only once it is gone or switched
// off, and after a failed search only once something in the scenes has changed.
template <class T>
class Held {
 public:
  T* Get(eng::Engine& e) {
    if (T* t = ref_.get(); t && t->gameObject().activeInHierarchy()) return t;
    const std::uint64_t now = eng::Object::StructureChanges();
    if (searchedAt_ == now) return nullptr;
    searchedAt_ = now;
    T* found = e.FindObjectOfType<T>();
    ref_ = found;
    // Forgets the failed-search mark, so that losing this object later allows a new search at
    // once.
    if (found) searchedAt_ = 0;
    return found;
  }

 private:
  eng::Ref<T> ref_;
  std::uint64_t searchedAt_ = 0;
};

}  // namespace

// Ends after the asked number of failed runs, at maxFrames, on a quit request, or on a failure;
// each way out passes through the listener removal at the bottom.
AutoplayReport RunAutoplay(GameApp& app, int games, long long maxFrames,
                           const std::function<void(const AutoplayReport&)>& runEnded) {
  AutoplayReport r;
  auto& e = app.engine();
  const float dt = app.options().fixedDt;
  const auto wallStart = std::chrono::steady_clock::now();
  g_counters = {};
  ScoreManager::OnScoreChange.AddTagged<const char>(&kTag, &kTag, [] { ++g_counters.merges; });
  long long totalScore = 0;
  int scoreAtFail = 0;
  bool failedSeen = false;
  // Only notes the score and raises a flag; the run is closed after app.Frame has returned,
  // outside the event.
  GameStateManager::OnGameStateChange.AddTagged<const char>(&kTag, &kTag, [&](GameState s) {
    if (s == GameState::LevelFailed) {
      scoreAtFail = ScoreManager::CurrentScore();
      failedSeen = true;
    }
  });

  long long launchesThisRun = 0;
  float waited = 0, stuck = 0;
  AutoplayRun run, runStart;  // runStart: the totals when the run began
  // A snapshot of running totals; a run's own figures are the difference between two of them.
  auto totals = [&] {
    AutoplayRun t;
    t.launches = r.launches, t.merges = g_counters.merges, t.frames = r.frames, t.simulatedSeconds = r.simulatedSeconds;
    t.currency = Orvane::GameCurrencyManager::CurrencyAmount();
    return t;
  };
  runStart = totals();
  Held<SlicesSpawner> heldSpawner;
  Held<SliceStateSaver> heldSaver;
  // The board is looked at again whenever anything was added, destroyed, moved to another parent,
  // switched on or off (every landing, merge and spawn does some of that) or a merge scored.
  std::uint64_t boardSeenAt = 0;
  // No merge count equals -1, so the first pass looks at the board.
  long long mergesSeen = -1;
  GameState stateSeen = GameStateManager::CurrentState();
  bool retried = false;
  while (r.games < games && r.frames < maxFrames && !app.QuitRequested()) {
    const GameState state = GameStateManager::CurrentState();
    bool acted = false;
    // retried lasts through the failed screen and the menu, and is cleared once another state
    // shows that the next run is under way.
    if (state != GameState::Menu && state != GameState::LevelFailed) retried = false;
    if (state == GameState::Menu) {
      // After a retry the next run starts by itself once the scene is uncovered.
      if (eng::Button* b = retried ? nullptr : FindPressable(e, "Play")) {
        b->Click();
        acted = true;
      }
    } else if (state == GameState::NewMatch) {
      if (eng::Button* b = FindPressable(e, "Next")) {
        b->Click();
        acted = true;
      }
    } else if (state == GameState::LevelFailed) {
      if (eng::Button* b = FindPressable(e, "Retry")) {
        b->Click();
        retried = true;
        acted = true;
      }
    } else if (state == GameState::Game) {
      auto* spawner = heldSpawner.Get(e);
      Slice* waiting = spawner ? spawner->CurrentSlice() : nullptr;
      RingsHolder* rings = spawner ? spawner->GetRingsHolder() : nullptr;
      if (waiting && rings && !waiting->isMoving && spawner->coolDown <= 0) {
        // Counts only the time in which a launch was possible, not the slice's movement or the
        // cooldown.
        waited += dt;
        Aim aim = CurrentAim(*rings);
        bool outer = false;
        const int target = OutermostValue(*rings, aim.column, &outer);
        // Half the angle one column takes up. With 8 slots it would be 22.5 degrees, and a column
        // would count as centred within about 10.1.
        const float half = 180.f / board::kSlotsPerRing;
        const bool centred = aim.offset < half * 0.45f;
        // A piece on the outer ring leaves no free place in front of it, so only an equal value
        // may be launched there.
        const bool safe = !outer || target == waiting->Value();
        const bool good = target == waiting->Value();
        const bool giveUp = launchesThisRun > 250 || waited > 6.f;
        // Holds out for an equal value for 1.5 seconds, then takes any centred column that is
        // safe. After 6 seconds, or past 250 launches in the run, it fires whatever is in front,
        // so that a run cannot drag on by waiting.
        if ((centred && safe && (good || waited > 1.5f)) || giveUp) {
          e.input().PointerDown(OffInterfacePoint(e));
          ++r.launches;
          ++launchesThisRun;
          waited = 0;
          acted = true;
        }
      }
    }
    app.Frame(dt);
    // Releases after the step, so a press is held for exactly one frame.
    e.input().PointerUp({0, 0});
    ++r.frames;
    r.simulatedSeconds += dt;
    if (failedSeen) {
      failedSeen = false;
      ++r.games;
      totalScore += scoreAtFail;
      r.bestScore = std::max(r.bestScore, scoreAtFail);
      launchesThisRun = 0;
      const AutoplayRun now = totals();
      run.score = scoreAtFail;
      run.highestValue = run.highestValue > 0 ? UpgradableObject::Pow2(run.highestValue) : 0;
      run.launches = now.launches - runStart.launches, run.merges = now.merges - runStart.merges;
      run.frames = now.frames - runStart.frames,
      run.simulatedSeconds = now.simulatedSeconds - runStart.simulatedSeconds;
      // Spending can leave less currency than at the start of the run; the figure then stays at 0.
      run.currency = std::max(0.0, now.currency - runStart.currency);
      r.runs.push_back(run);
      run = {};
      runStart = now;
      // The callback gets the report in progress: merges, meanScore and wallSeconds are filled in
      // only after the loop, and highestValue has not been through Pow2 yet.
      if (runEnded) runEnded(r);
    }
    if (Cylinder::cylinder) r.highestValue = std::max(r.highestValue, Cylinder::cylinder->Value());
    const GameState stateNow = GameStateManager::CurrentState();
    if (eng::Object::StructureChanges() != boardSeenAt || g_counters.merges != mergesSeen || stateNow != stateSeen) {
      boardSeenAt = eng::Object::StructureChanges();
      mergesSeen = g_counters.merges;
      stateSeen = stateNow;
      int onBoard = Cylinder::cylinder ? Cylinder::cylinder->Value() : 0;
      for (Slice* s : e.FindObjectsOfType<Slice>()) onBoard = std::max(onBoard, s->Value());
      r.highestValue = std::max(r.highestValue, onBoard);
      // Counted only in play, so the board left over from a failed run does not raise the next
      // run's figure.
      if (stateNow == GameState::Game) run.highestValue = std::max(run.highestValue, onBoard);
      std::string broken;
      if (SliceStateSaver* saver = heldSaver.Get(e)) broken = CheckBoard(*saver);
      if (!broken.empty()) {
        r.failure = broken;
        break;
      }
    }
    // Simulated seconds since the last click or launch; at 1/60 a frame, the limit is about 7200
    // frames.
    stuck = acted ? 0 : stuck + dt;
    if (stuck > 120.f) {
      r.failure = std::string("nothing could be done for two minutes in state ") + Orvane::GameStateName(state);
      break;
    }
  }
  ScoreManager::OnScoreChange.RemoveTagged<const char>(&kTag, &kTag);
  // This listener captures locals by reference, so it must be gone before the function returns.
  GameStateManager::OnGameStateChange.RemoveTagged<const char>(&kTag, &kTag);
  r.merges = g_counters.merges;
  r.meanScore = r.games ? static_cast<double>(totalScore) / r.games : 0;
  // Values are compared in their raw form throughout and converted once here; 0 stays 0, meaning
  // nothing was seen.
  r.highestValue = r.highestValue > 0 ? UpgradableObject::Pow2(r.highestValue) : 0;
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r;
}

}  // namespace ringmerge::app
