// Small behaviours the scene puts on buttons, labels and effects.
#pragma once
#include "engine/component.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace ringmerge {

// A press pulse on the button of its object.
class ButtonAnimation : public eng::Component {
 public:
  eng::Tween tween;
  void Awake() override;
  void Animation();
};

// Wiggles its object around z now and then.
class ShuffleEffect : public eng::Component {
 public:
  float range = 10;       // degrees
  float duration = 0.2f;  // seconds per swing
  void Awake() override { Shake(); }
  void Shake();
};

// Keeps its rectangle the size of a source rectangle plus padding, on the source's position.
class RectTransformConstraint : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> source;
  eng::Vec2 padding;
  eng::Ref<eng::RectTransform> thisRectTransform;
  void Awake() override;
  void Update() override;
};

// Turns its object to face the main camera every frame.
class LookAtCamera : public eng::Component {
 public:
  void Update() override;
};

// Carries no state; kept for the scenes that place it.
class TrailController : public eng::Component {};

}  // namespace ringmerge
