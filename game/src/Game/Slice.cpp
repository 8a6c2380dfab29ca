#include "game/Game/Slice.h"

#include "engine/engine.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/VibrationSystem/VibrationManager.h"
#include "framework/Utilities/Text/NumberText.h"
#include "game/AnalyticsEvents/LevelFinishEvent.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/CollisionCallback.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/RunOver.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Managers/ScoreManager.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;

// Measured flat, so the height of a piece doesn't count; without a rings holder the world origin
// serves as centre.
float Slice::Distance() const {
  eng::Vec3 centre = slicesSpawner && slicesSpawner->GetRingsHolder()
                         ? slicesSpawner->GetRingsHolder()->transform().position()
                         : eng::Vec3{};
  eng::Vec3 d = transform().position() - centre;
  d.y = 0;
  return d.Length();
}

void Slice::CreationHandler() {
  slicesSpawner = engine().FindObjectOfType<SlicesSpawner>();
  if (slicesSpawner) slicesSpawner->AddToList(this);
  wasShown = true;
  connections_ += SlicesSpawner::OnInstantiateSlice.Add(this, &Slice::ShowPopUp);
  auto particles = gameObject().GetComponentsInChildren<eng::ParticleSystem>(true);
  particleSystemsArray.assign(particles.begin(), particles.end());
  if (blendSlice) {
    blendSlice->transform().SetLocalScale({0, 0, 0});
    popIn_ = eng::tweens::DoScale(blendSlice->transform(), 1.f, 0.1f);
  }
  if (text) {  // the number grows with its body
    text->transform().SetLocalScale({0, 0, 0});
    labelPopIn_ = eng::tweens::DoScale(text->transform(), 1.f, 0.1f);
  }
  if (collision) connections_ += collision->onCollisionCallBack.Add(this, &Slice::CollisionHandle);
  UpgradableObject::CreationHandler();
  ColorTrail();
}

void Slice::ColorTrail() {
  if (!trail) return;
  eng::Color c = ColorManager::PieceColor(_value);
  trail->colorGradient.SetKeys({{c, 0}, {c, 1}}, {{1, 0}, {0.5f, 1}});
}

void Slice::Redraw(int v) {
  _value = v;
  UpdateText(true);
  ColorTrail();
}

void Slice::FixedUpdate() {
  if (isMoving) transform().Translate(eng::Vec3::Forward() * (speed * eng::Time::fixedDeltaTime()));
}

void Slice::CollisionHandle(const eng::Collision& c) {
  // Only a moving slice decides anything on contact. A slice that has stopped (landed, or the
  // one that lost the run beyond the rings) or is being absorbed ignores later contacts, also
  // those of the same physics step: a run ends once.
  if (!isMoving || isOnPosition || _value < 0) return;
  Slice* other = c.collider ? c.collider->gameObject().GetComponentInParent<Slice>() : nullptr;
  if (other && Distance() > 5.51f) {
    if (other->Upgrade(_value)) {
      Merge();
      if (c.transform) gameObject().SetParent(&c.transform->gameObject(), true);
      if (slicesSpawner) slicesSpawner->SetCurrentSliceNull();
      SlicesSpawner::RaiseInstantiateSlice(true);
      return;
    }
    if (!RunIsOver()) {  // a run ends once
      GameStateManager::SetCurrentState(GameState::LevelFailed);
      OnLevelFailed();
      SliceStateSaver::DeleteSave();
    }
  }
  PutOnPosition();
}

void Slice::PutOnPosition() {
  if (isOnPosition) return;
  // Only the first landing frees the spawner. A slice that fell and lands again must not clear the
  // one now waiting for launch.
  if (isFirstTime) {
    if (slicesSpawner) slicesSpawner->SetCurrentSliceNull();
    isFirstTime = false;
  }
  RingsHolder* rings = slicesSpawner ? slicesSpawner->GetRingsHolder() : nullptr;
  if (rings) transform().LookAt(rings->transform().position(), eng::Vec3::Up());
  if (trail) trail->SetEnabled(false);
  isOnPosition = true;
  isMoving = false;
  SetBodyActive(false);
  // Comes last, because it may destroy the slice when no slot is free, and otherwise hands it to a
  // slot that starts moving it.
  if (rings) rings->DetectPosition(this);
}

void Slice::OnLevelFailed() {
  // Read before SaveBestScore, or a new record would be compared with itself. With a best of 300
  // and a score of 420 the event says IsBest and 420; both score and time are reset only after it
  // is sent.
  const int best = Orvane::SaveManager::Load(SaveKeys::BestScore, 0);
  const int score = ScoreManager::CurrentScore();
  LevelFinishEvent ev;
  ev.LevelCount = LevelManager::CurrentLevel();
  ev.IsBest = best < score;
  ev.Best = std::max(best, score);
  ev.Score = score;
  ev.Time = slicesSpawner ? eng::mathf::RoundToEven(slicesSpawner->time) : 0;
  Orvane::AnalyticsManager::SendEvent(ev);
  if (slicesSpawner) slicesSpawner->time = 0;
  ScoreManager::SaveBestScore();
  ScoreManager::ResetCurrentScore();
}

void Slice::SetForcedValue(int val) {
  _value = val;
  UpdateText(true);
  popIn_.Kill(false);
  labelPopIn_.Kill(false);
  if (text) text->transform().SetLocalScale(eng::Vec3::One());
  if (blendSlice) {
    blendSlice->transform().SetLocalScale(eng::Vec3::One());
    blendSlice->SetShapeValueImmediatly(static_cast<int>(std::floor(Distance())) - 1);
  }
  isOnPosition = true;
  if (trail) trail->SetEnabled(false);
  isMoving = false;
  isFirstTime = false;
  SetBodyActive(false);
}

void Slice::SetBodyActive(bool active) {
  if (auto* rb = GetComponent<eng::Rigidbody>()) rb->SetEnabled(active);
}

bool Slice::Upgrade(int value) {
  bool merged = UpgradableObject::Upgrade(value);
  // Only marks the popup as due; ShowPopUp opens it when the next slice is asked for. A chain from
  // 8 over 9 to 10 thus shows one popup, for 10.
  if (merged) wasShown = false;
  return merged;
}

void Slice::ShowPopUp(bool) {
  if (wasShown) return;
  if (_value > 8) {
    notices::NewMerge::value = _value;
    GameStateManager::SetCurrentState(GameState::NewMatch);
  }
  wasShown = true;
}

void Slice::UpdateShape(int idx) {
  if (blendSlice) blendSlice->SetShapeValue(idx);
}

bool Slice::MakeRayCasts() {
  // Waiting, flying or being absorbed: nothing to probe for.
  if (isFirstTime || _value < 0) return false;
  // A slice that has just landed is still moving into its slot and taking its ring's shape (its
  // probes with it) for 0.1 s; a merge pass that starts meanwhile (another merge's absorption
  // ending) leaves it be: probed from part of the way, it could miss what holds it and fall
  // through the cylinder. The end of its landing morph starts a pass that probes it settled.
  if (isOnPosition && blendSlice && blendSlice->tweenAnimation.IsActive()) return false;
  bool supported = false;
  for (const auto& origin : rayCastPositions) {
    if (!origin) continue;
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(origin->position(), origin->forward(), hit, maxDistance)) continue;
    IMergeable* piece = hit.collider ? hit.collider->gameObject().GetComponentInParent<IMergeable>() : nullptr;
    if (piece && piece->Upgrade(_value)) {
      Merge();
      return true;
    }
    supported = true;
  }
  if (supported) return false;
  if (slicesSpawner && slicesSpawner->GetRingsHolder())
    slicesSpawner->GetRingsHolder()->RemoveSliceFromAllCylinders(this);
  speed = 7;
  if (blendSlice) blendSlice->MakeTriangle();
  isOnPosition = false;
  isMoving = true;
  SetBodyActive(true);
  return false;
}

void Slice::Merge() {
  Orvane::VibrationManager::Vibrate(Orvane::HapticTypes::LightImpact);
  if (count) {
    eng::Object& textObj = count->gameObject();
    textObj.transform().SetPosition(transform().position());
    count->text = "+ " + Orvane::NumberText::General(static_cast<float>(std::pow(2.0, _value + 1)));
    textObj.SetParent(nullptr, true);
    eng::Object* t = &textObj;
    eng::tweens::DoMove(textObj.transform(), textObj.transform().position() + eng::Vec3::Up() * 2.5f, 0.8f)
        .SetEase(eng::Ease::OutBack)
        .OnComplete([t] { eng::Destroy(t); });
  }
  PlayParticle();
  SetEnabled(false);
  _value = -1;
  // Being absorbed, it is no target: no contacts, and probes pass it by. A slice launched
  // meanwhile flies on and is decided by what it strikes next.
  if (blendSlice && blendSlice->meshCollider) blendSlice->meshCollider->SetEnabled(false);
  speed = 7;
  if (blendSlice) {
    eng::tweens::DoScale(blendSlice->transform(), eng::Vec3{0, 1, 0}, 0.3f)
        .SetEase(eng::Ease::InSine)
        .OnComplete([this] {
          SlicesSpawner::RaiseDestroySlices(this);
          eng::Destroy(&gameObject());
          SlicesSpawner::RaiseRecalculateSlices();
        });
  }
}

void Slice::PlayParticle() {
  for (const auto& ps : particleSystemsArray) {
    if (!ps) continue;
    ps->Play();
    // Detached so that the effect can outlast the slice; the added component then removes it.
    ps->gameObject().SetParent(nullptr, true);
    if (!ps->GetComponent<DestroyWhenParticlesEnd>()) ps->gameObject().AddComponent<DestroyWhenParticlesEnd>();
  }
}

void DestroyWhenParticlesEnd::Update() {
  auto* ps = GetComponent<eng::ParticleSystem>();
  // The first two updates are skipped, so that a system only just started isn't taken for a
  // finished one.
  if (++frames_ > 2 && (!ps || !ps->isPlaying())) eng::Destroy(&gameObject());
}

}  // namespace ringmerge
