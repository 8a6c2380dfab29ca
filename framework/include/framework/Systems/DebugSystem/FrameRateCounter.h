// The frame-rate overlay object ("Frame Rate Counter"): frames per second measured on the
// unscaled clock, so a frozen game (time scale 0) still shows its real rate. It stays across
// scene loads.
#pragma once
#include "engine/component.h"

namespace Orvane {

class FrameRateCounter : public eng::Component {
 public:
  static constexpr float SampleSeconds = 0.5f;  // the rate is refreshed this often

  void Awake() override;  // keeps the overlay across scene loads
  void Update() override;

  float FramesPerSecond() const { return framesPerSecond; }  // 0 until the first sample ends

 private:
  int frames = 0;
  float elapsed = 0;
  float framesPerSecond = 0;
};

}  // namespace Orvane
