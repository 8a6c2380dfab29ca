#include "framework/Platform/SocialService.h"

#include <memory>

#include "engine/log.h"
#include "framework/Platform/EventFile.h"
#include "framework/Platform/SdkScheduler.h"

namespace Orvane::Platform {

void SimulatedSocialService::Init(std::function<void()> onInitComplete) {
  ++initCalls_;
  // The service may be replaced before the frame ends; the call-back then reaches nothing.
  auto alive = std::weak_ptr<bool>(life_);
  SdkScheduler::NextFrame([this, alive, done = std::move(onInitComplete)] {
    if (alive.expired()) return;
    initialized_ = true;
    if (done) done();
  });
}

void SimulatedSocialService::ActivateApp() {
  if (!initialized_) {
    eng::Log::Warning("Social service: app activation before initialization was ignored");
    return;
  }
  ++activations_;
  EventFile::AppendLine(R"({"kind":"activation"})");
}

}  // namespace Orvane::Platform
