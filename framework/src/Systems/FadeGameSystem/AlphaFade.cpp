/*
 * Fades one image by its transparency, from 0 to 1 to cover and from 1 to 0 to uncover. At the end
 * it completes the caller's signal, then reports to FadeGameManager.
 */
#include "framework/Systems/FadeGameSystem/AlphaFade.h"

#include "engine/log.h"
#include "framework/Utilities/CustomExtensions.h"

namespace Orvane {

void AlphaFade::StartFadeIn(eng::Signal ts) { Play(0, 1, ts, true); }
void AlphaFade::StartFadeOut(eng::Signal ts) { Play(1, 0, ts, false); }

void AlphaFade::Play(float from, float to, eng::Signal ts, bool fadeIn) {
  // Stops a fade still running, so that two tweens never drive the same image.
  tweenFade.Kill();
  eng::Image* image = fadeImage.get();
  if (!image) {
    eng::Log::Error("AlphaFade on '" + name() + "' has no fade image");
    return;
  }
  CustomExtensions::SetTransparency(*image, from);
  // The tween can outlive this component, so its callback checks a Ref first.
  eng::Ref<AlphaFade> self = this;
  // Owned by the image it fades: it dies with it, and then never reports.
  tweenFade =
      eng::tweens::DoFade(*image, to, fadeDurationAnim).SetEase(fadeEase).OnComplete([self, ts, fadeIn]() mutable {
        if (!self) return;
        ts.Complete(true);
        fadeIn ? self->FadeInDone() : self->FadeOutDone();
      });
}

}  // namespace Orvane
