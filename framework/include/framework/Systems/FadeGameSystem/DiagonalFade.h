// Fade preset: two images fade while two squares slide along the diagonal, half a duration out
// of step with the images.
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/Systems/FadeGameSystem/FadeBase.h"

namespace Orvane {

class DiagonalFade : public FadeBase {
 public:
  eng::Ref<eng::RectTransform> fadeSquare1, fadeSquare2;  // the sliding squares
  eng::Ref<eng::Image> fadeImage1, fadeImage2;            // the fading images
  float fadeDurationAnim = 0.75f;                         // seconds of each fade and each slide
  eng::Ease backgroundEase = eng::Ease::Linear;           // of the fades
  eng::Ease diagonalEase = eng::Ease::Linear;             // of the slides

  // Half the first square's width on both axes: how far the squares slide.

  void Awake() override;  // computes the slide from fadeSquare1's width

  // Images transparent to opaque over one duration (reported then); the squares slide from the
  // origin to -target and +target after half a duration.
  void StartFadeIn(eng::Signal ts) override;
  // Squares from +target and -target back to the origin at once; the images fade out after half
  // a duration (reported after one and a half).
  void StartFadeOut(eng::Signal ts) override;

 private:
  bool Ready() const;
  eng::Vec2 targetFadeSquare;
};

}  // namespace Orvane
