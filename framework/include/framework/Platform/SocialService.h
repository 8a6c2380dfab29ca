// The social SDK (behind FacebookManager) and its simulation.
#pragma once
#include <functional>
#include <memory>

namespace Orvane::Platform {

class ISocialService {
 public:
  virtual ~ISocialService() = default;
  virtual bool IsInitialized() const = 0;
  // Starts the initialization; onInitComplete runs on the main thread when it is done.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;  // logs one app activation
};

// Initialization completes one frame later; every activation is one {"kind":"activation"} line
// of the event file.
class SimulatedSocialService : public ISocialService {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;

  int InitCalls() const { return initCalls_; }
  int Activations() const { return activations_; }

 private:
  bool initialized_ = false;
  int initCalls_ = 0;
  int activations_ = 0;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);  // pending call-backs check it
};

}  // namespace Orvane::Platform
