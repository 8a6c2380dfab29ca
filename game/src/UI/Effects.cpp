/*
 * Small self-contained visual behaviours: a press bounce for buttons, a repeating shake, a
 * rectangle that follows another one's size and position, and an object that turns to the main
 * camera.
 */
#include "game/UI/Effects.h"

#include "engine/camera.h"
#include "engine/random.h"

namespace ringmerge {

void ButtonAnimation::Awake() {
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Add(this, &ButtonAnimation::Animation);
}

void ButtonAnimation::Animation() {
  // Stops the bounce of an earlier press, so two tweens do not drive the same scale.
  tween.Kill(false);
  tween = eng::tweens::DoScaleThereAndBack(transform(), 0.9f, 0.1f, eng::Ease::OutBack, eng::Ease::InBack);
}

void ShuffleEffect::Shake() {
  auto seq = eng::tweens::NewSequence(*this);
  seq.Append(eng::tweens::DoRotate(transform(), {0, 0, range}, duration));
  seq.Append(eng::tweens::DoRotate(transform(), {0, 0, -range}, duration));
  seq.Append(eng::tweens::DoRotate(transform(), {0, 0, range}, duration));
  seq.Append(eng::tweens::DoRotate(transform(), {0, 0, 0}, 0.2f));
  seq.SetEase(eng::Ease::InSine);
  // The wait goes in front of the rotations although it is added last: 3 to 5 s of rest, then the
  // shake. With a duration of 0.1 the shake lasts 3 * 0.1 + 0.2 = 0.5 s.
  seq.PrependInterval(eng::Random::Range(3.f, 5.f));
  eng::Ref<ShuffleEffect> self = this;
  // Each run starts the next with a new random wait, until the object is gone.
  seq.OnComplete([self] {
    if (self) self->Shake();
  });
}

void RectTransformConstraint::Awake() {
  if (!thisRectTransform) thisRectTransform = GetComponent<eng::RectTransform>();
}

void RectTransformConstraint::Update() {
  eng::RectTransform* src = source.get();
  if (!src || !thisRectTransform) return;
  thisRectTransform->SetSizeDelta(src->size() + padding);
  transform().SetPosition(src->transform().position());
}

void LookAtCamera::Update() {
  if (eng::Camera* cam = eng::Camera::main()) transform().LookAt(cam->transform().position(), eng::Vec3::Up());
}

}  // namespace ringmerge
