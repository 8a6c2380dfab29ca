// The social SDK's activations: at creation and when the application resumes.
#pragma once
#include "engine/component.h"

namespace Orvane {

class FacebookManagerBehaviour : public eng::Component {
 public:
  void Awake() override { ActivateFacebook(); }
  void OnApplicationPause(bool paused) override {
    if (!paused) ActivateFacebook();
  }

  // Logs an activation now when the SDK is ready; otherwise initializes it and logs the
  // activation when that completes. Ignored while an initialization is under way.
  void ActivateFacebook();
  bool IsInitializing() const { return isInitializing; }

 private:
  bool isInitializing = false;
};

}  // namespace Orvane
