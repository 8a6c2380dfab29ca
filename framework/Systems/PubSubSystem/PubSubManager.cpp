/*
 * Holds the subscriber registries, one for events with parameters and one for those without, and a
 * routine that waits on an event's count.
 */
#include "framework/Systems/PubSubSystem/PubSubManager.h"

#include "framework/OrvaneCore.h"

namespace Orvane {

eng::Routine PubSubManagerBehaviour::WaitForEventRoutine(std::type_index type) {
  for (;;) {
    auto it = events.find(type);
    // A type with no entry keeps the routine waiting; it ends only when an entry exists and its
    // count is zero or less.
    if (it != events.end() && it->second <= 0) co_return;
    co_await eng::WaitFrames{1};
  }
}

void PubSubManager::Initialize() { routinesManager = OrvaneCore::InitializeManagerBehaviour<PubSubManagerBehaviour>(); }

PubSubManager::Subscribers& PubSubManager::ParameterizedSubscribers() {
  // Created on first use, so it is ready even for subscribers that register during static
  // initialization.
  static Subscribers m;
  return m;
}
PubSubManager::Subscribers& PubSubManager::NonParameterizedSubscribers() {
  static Subscribers m;
  return m;
}

}  // namespace Orvane
