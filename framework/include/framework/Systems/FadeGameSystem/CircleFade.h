// Fade preset: a full-screen image fades while a circle, through a soft mask, closes over the
// screen (fade in) or opens it (fade out).
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/Systems/FadeGameSystem/FadeBase.h"

namespace Orvane {

class CircleFade : public FadeBase {
 public:
  static constexpr float CircleDuration = 1.0f;     // seconds of the circle's scaling
  static constexpr float CircleClosedScale = 0.1f;  // the circle's scale when closed

  eng::Ref<eng::Image> fadeImage;                // the cover
  eng::Ref<eng::RectTransform> circleTransform;  // the circle the mask follows
  float circleTargetScale = 10;                  // the circle's scale when open
  float fadeDurationAnim = 0.5f;                 // seconds of the image's fade
  eng::Ease backgroundEase = eng::Ease::Linear;  // of the image's fade
  eng::Ease circledEase = eng::Ease::Linear;     // of the circle's scaling
  eng::Ref<eng::SoftMask> softMask;              // shapes the image by the circle while on

  // Mask on, image transparent, circle open; then the image fades to opaque and the circle
  // closes. At the end the mask goes off (the whole image covers).
  void StartFadeIn(eng::Signal ts) override;
  // Mask on, image opaque, circle closed; then the circle opens and the image fades out.
  void StartFadeOut(eng::Signal ts) override;

 private:
  void Play(eng::Signal ts, bool fadeIn);
  void Finish(eng::Signal ts, bool fadeIn);
  void SetCircleScale(float s);
  eng::Tween tweenFade;
};

}  // namespace Orvane
