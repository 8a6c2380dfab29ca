#include "framework/Systems/FadeGameSystem/CircleFade.h"

#include "engine/log.h"
#include "framework/Utilities/CustomExtensions.h"

namespace Orvane {

void CircleFade::SetCircleScale(float s) { circleTransform->transform().SetLocalScale({s, s, s}); }

void CircleFade::StartFadeIn(eng::Signal ts) { Play(ts, true); }
void CircleFade::StartFadeOut(eng::Signal ts) { Play(ts, false); }

// Covering: the image fades in, then the circle closes. Uncovering: the circle opens, then the
// image fades out.
void CircleFade::Play(eng::Signal ts, bool fadeIn) {
  tweenFade.Kill();
  eng::Image* image = fadeImage.get();
  eng::RectTransform* circle = circleTransform.get();
  if (!image || !circle) {
    eng::Log::Error("CircleFade on '" + name() + "' needs its fade image and circle");
    return;
  }
  if (softMask) softMask->SetEnabled(true);
  CustomExtensions::SetTransparency(*image, fadeIn ? 0.f : 1.f);
  SetCircleScale(fadeIn ? circleTargetScale : CircleClosedScale);
  auto fade = eng::tweens::DoFade(*image, fadeIn ? 1.f : 0.f, fadeDurationAnim).SetEase(backgroundEase);
  auto scale = eng::tweens::DoScale(circle->transform(), fadeIn ? CircleClosedScale : circleTargetScale, CircleDuration)
                   .SetEase(circledEase);
  auto seq = eng::tweens::NewSequence(*this);
  if (fadeIn) {
    seq.Append(fade);
    seq.Append(scale);
  } else {
    seq.Append(scale);
    seq.Append(fade);
  }
  seq.OnComplete([this, ts, fadeIn] { Finish(ts, fadeIn); });
  tweenFade = seq;
}

// Runs only while this preset lives: the sequence is owned by it.
void CircleFade::Finish(eng::Signal ts, bool fadeIn) {
  if (softMask) softMask->SetEnabled(false);
  ts.Complete(true);
  fadeIn ? FadeInDone() : FadeOutDone();
}

}  // namespace Orvane
