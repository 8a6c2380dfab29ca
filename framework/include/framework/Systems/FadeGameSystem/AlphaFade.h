// Fade preset: one full-screen image fades in or out.
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/Systems/FadeGameSystem/FadeBase.h"

namespace Orvane {

class AlphaFade : public FadeBase {
 public:
  eng::Ref<eng::Image> fadeImage;  // the cover
  float fadeDurationAnim = 0.5f;   // seconds
  eng::Ease fadeEase = eng::Ease::Linear;

  // Stops the running tween, sets the image transparent and fades it to opaque.
  void StartFadeIn(eng::Signal ts) override;
  // Stops the running tween, sets the image opaque and fades it to transparent.
  void StartFadeOut(eng::Signal ts) override;

 private:
  void Play(float from, float to, eng::Signal ts, bool fadeIn);
  eng::Tween tweenFade;
};

}  // namespace Orvane
