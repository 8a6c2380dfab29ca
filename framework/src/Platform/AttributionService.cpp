/*
 * Imitates an attribution SDK that has to be initialized before it is started. InitSDK records
 * whether the key has the right form, and a malformed key causes a warning without blocking
 * StartSDK.
 */
#include "framework/Platform/AttributionService.h"

#include <cctype>

#include "engine/log.h"

namespace Orvane::Platform {

bool SimulatedAttributionService::IsWellFormedKey(const std::string& devKey) {
  if (devKey.size() != DevKeyLength) return false;
  // Taking each character as unsigned char matters: isalnum is undefined for negative values,
  // which bytes above 127 can be in a plain char.
  for (unsigned char c : devKey)
    if (!std::isalnum(c)) return false;
  return true;
}

void SimulatedAttributionService::InitSDK(const std::string& devKey, const void* callbackObject) {
  initialized_ = true;
  hasCallbackObject_ = callbackObject != nullptr;
  keyAccepted_ = IsWellFormedKey(devKey);
  // The SDK's own complaint; it never repeats the key.
  if (!keyAccepted_)
    eng::Log::Warning("Attribution service: the developer key is not 22 letters or digits; no data will be attributed");
}

void SimulatedAttributionService::StartSDK() {
  if (!initialized_) {
    eng::Log::Warning("Attribution service: started before it was initialized");
    return;
  }
  started_ = true;
}

}  // namespace Orvane::Platform
