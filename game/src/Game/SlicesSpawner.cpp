#include "game/Game/SlicesSpawner.h"

#include <algorithm>

#include "engine/engine.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/UI/UIManager.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/RunOver.h"
#include "game/Game/Slice.h"
#include "game/Managers/DevelopmentKeys.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;

Slice* SlicesSpawner::CurrentSlice() const { return currentSlice_.get(); }

float SlicesSpawner::Distance() const {
  if (!ringsHolder) return 0;
  return eng::Vec3::Distance(ringsHolder->transform().position(), transform().position());
}

void SlicesSpawner::Awake() {
  connections_ += Orvane::OfflineManager::OnGoToOffline.Add(this, &SlicesSpawner::Save);
  time = Orvane::SaveManager::Load(SaveKeys::GamePlayTime, 0.f);
  // A resumed run gets its waiting slice back; a new one (or one lost meanwhile) draws afresh.
  if (!Orvane::SaveManager::Load(SaveKeys::NewGame, true))
    keptSlice_ = std::clamp(Orvane::SaveManager::Load(SaveKeys::WaitingSlice, 0), 0, 6);
  connections_ += OnInstantiateSlice.Add(this, &SlicesSpawner::InstantiateSlice);
  connections_ += OnRecalculateSlices.Add(this, &SlicesSpawner::RecalculateSlices);
  connections_ += OnDestroySlices.Add(this, &SlicesSpawner::RemoveSlice);
  connections_ += GameStateManager::OnGameStateChange.Add(this, &SlicesSpawner::Handle);
}

void SlicesSpawner::Handle(GameState gamestate) {
  if (RunIsOver(gamestate)) {
    Orvane::SaveManager::Save(SaveKeys::GamePlayTime, 0.f);
  } else if (gamestate == GameState::Game) {
    if (!update1_.Running() && gameObject().activeInHierarchy()) update1_ = StartRoutine(Update1());
  }
}

eng::Routine SlicesSpawner::Update1() {
  co_await eng::WaitFrames{2};
  for (;;) {
    const bool playing = GameStateManager::CurrentState() == GameState::Game;
    const float dt = eng::Time::deltaTime();
    if (playing) time += dt;
    if (eng::Input().GetKeyDown(eng::KeyCode::D) && DevelopmentKeys::Active()) GetOtherSlice();
    coolDown -= dt;
    if (playing && eng::Input().GetMouseButtonDown(0) && !Orvane::UIManager::IsPointerOverUIObject() && coolDown <= 0) {
      coolDown = 0.1f;
      if (Slice* s = CurrentSlice()) s->isMoving = true;
    }
    co_await eng::WaitFrames{1};
  }
}

void SlicesSpawner::InstantiateSlice(bool isFirsTime) {
  if (CurrentSlice() || !isFirsTime || !sliceTemplate) return;
  coolDown = 0.1f;
  eng::Object* obj = engine().Instantiate(*sliceTemplate, nullptr, transform().position(), eng::Quat::Identity());
  Slice* slice = obj->GetComponent<Slice>();
  currentSlice_ = slice;
  if (slice && keptSlice_ > 0) slice->Redraw(keptSlice_);  // used once
  keptSlice_ = 0;
  obj->SetName(std::to_string(i));
  ++i;
}

void SlicesSpawner::GetOtherSlice() {
  if (Slice* s = CurrentSlice()) {
    RemoveSlice(s);
    eng::Destroy(&s->gameObject());
  }
  // Without this, InstantiateSlice could still see the old slice and make none.
  currentSlice_.reset();
  InstantiateSlice(true);
}

void SlicesSpawner::AddToList(Slice* slice) { slices_.push_back(slice); }

void SlicesSpawner::RemoveSlice(Slice* slice) {
  for (auto it = slices_.begin(); it != slices_.end(); ++it)
    if (it->Raw() == slice) {
      slices_.erase(it);
      return;
    }
}

void SlicesSpawner::RecalculateSlices() {
  // A lost run is over: a morph or an absorption that ends after the loss starts no merge (no
  // score, no currency for the next run), makes no slice fall and asks for no next slice.
  if (RunIsOver()) return;
  auto snapshot = slices_;
  for (auto& ref : snapshot) {
    Slice* s = ref.get();
    if (s && s->MakeRayCasts()) return;
  }
  if (ringsHolder && ringsHolder->RefreshCircles()) return;
  RaiseInstantiateSlice(true);
}

void SlicesSpawner::Save() {
  if (RunIsOver()) return;
  Orvane::SaveManager::Save(SaveKeys::GamePlayTime, time);
  // The slice waiting (or still in flight) comes back as the waiting slice; before the run is
  // resumed the kept one stays; between a landing and the next slice there is none.
  const Slice* waiting = CurrentSlice();
  Orvane::SaveManager::Save(SaveKeys::WaitingSlice, waiting ? waiting->Value() : keptSlice_);
}

}  // namespace ringmerge
