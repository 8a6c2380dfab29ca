/*
 * Covers and uncovers the screen with two squares that slide along a diagonal in opposite
 * directions while their images fade. Awake measures the slide distance, which both fades need.
 * Each fade resets transparency and position before it starts four tweens, and one of these
 * completes the signal and reports the end.
 */
#include "framework/Systems/FadeGameSystem/DiagonalFade.h"

#include "engine/log.h"
#include "framework/Utilities/CustomExtensions.h"

namespace Orvane {

void DiagonalFade::Awake() {
  if (eng::RectTransform* square = fadeSquare1.get()) {
    // Half the width serves both axes, so the path is a true diagonal: a width of 800 gives an
    // offset of {400, 400}.
    const float w = square->rect().width;
    targetFadeSquare = {w / 2, w / 2};
  }
}

// Checked before each fade, since the tweens dereference all four references.
bool DiagonalFade::Ready() const {
  if (fadeSquare1 && fadeSquare2 && fadeImage1 && fadeImage2) return true;
  eng::Log::Error("DiagonalFade on '" + name() + "' needs both squares and both images");
  return false;
}

void DiagonalFade::StartFadeIn(eng::Signal ts) {
  if (!Ready()) return;
  const float d = fadeDurationAnim;
  CustomExtensions::SetTransparency(*fadeImage1, 0);
  CustomExtensions::SetTransparency(*fadeImage2, 0);
  fadeSquare1->SetAnchoredPosition({0, 0});
  fadeSquare2->SetAnchoredPosition({0, 0});
  eng::Ref<DiagonalFade> self = this;
  eng::tweens::DoFade(*fadeImage1, 1, d).SetEase(backgroundEase);
  // Both image fades last equally long, so one callback stands for both and the end is reported
  // once.
  eng::tweens::DoFade(*fadeImage2, 1, d).SetEase(backgroundEase).OnComplete([self, ts]() mutable {
    if (!self) return;
    ts.Complete(true);
    self->FadeInDone();
  });
  // With d = 1 the squares slide from 0.5 s to 1.5 s, while the images are opaque, and the fade
  // reported, at 1 s.
  eng::tweens::DoAnchorPos(*fadeSquare1, -targetFadeSquare, d).SetEase(diagonalEase).SetDelay(d / 2);
  eng::tweens::DoAnchorPos(*fadeSquare2, targetFadeSquare, d).SetEase(diagonalEase).SetDelay(d / 2);
}

void DiagonalFade::StartFadeOut(eng::Signal ts) {
  if (!Ready()) return;
  const float d = fadeDurationAnim;
  CustomExtensions::SetTransparency(*fadeImage1, 1);
  CustomExtensions::SetTransparency(*fadeImage2, 1);
  fadeSquare1->SetAnchoredPosition(targetFadeSquare);
  fadeSquare2->SetAnchoredPosition(-targetFadeSquare);
  eng::Ref<DiagonalFade> self = this;
  eng::tweens::DoFade(*fadeImage1, 0, d).SetEase(backgroundEase).SetDelay(d / 2);
  // Here the slide goes first and ends at d; the image fades start at d / 2 and end last, at 1.5
  // d, so the report comes when all motion is over.
  eng::tweens::DoFade(*fadeImage2, 0, d).SetEase(backgroundEase).SetDelay(d / 2).OnComplete([self, ts]() mutable {
    if (!self) return;
    ts.Complete(true);
    self->FadeOutDone();
  });
  eng::tweens::DoAnchorPos(*fadeSquare1, {0, 0}, d).SetEase(diagonalEase);
  eng::tweens::DoAnchorPos(*fadeSquare2, {0, 0}, d).SetEase(diagonalEase);
}

}  // namespace Orvane
