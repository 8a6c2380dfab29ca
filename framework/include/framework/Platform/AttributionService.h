// The attribution service (the SDK behind AppsFlyerManager) and its simulation.
#pragma once
#include <string>

namespace Orvane::Platform {

class IAttributionService {
 public:
  virtual ~IAttributionService() = default;
  // Hands the SDK its developer key (a secret) and an optional object for its call-backs.
  virtual void InitSDK(const std::string& devKey, const void* callbackObject) = 0;
  virtual void StartSDK() = 0;  // starts collecting attribution data
};

// Checks the key's shape (22 letters or digits) and records the two steps. The key itself is
// neither kept nor shown; only whether it was accepted.
class SimulatedAttributionService : public IAttributionService {
 public:
  static constexpr size_t DevKeyLength = 22;

  void InitSDK(const std::string& devKey, const void* callbackObject) override;
  void StartSDK() override;

  bool IsInitialized() const { return initialized_; }
  bool IsKeyAccepted() const { return keyAccepted_; }
  bool IsStarted() const { return started_; }
  bool HasCallbackObject() const { return hasCallbackObject_; }

  static bool IsWellFormedKey(const std::string& devKey);

 private:
  bool initialized_ = false;
  bool keyAccepted_ = false;
  bool started_ = false;
  bool hasCallbackObject_ = false;
};

}  // namespace Orvane::Platform
