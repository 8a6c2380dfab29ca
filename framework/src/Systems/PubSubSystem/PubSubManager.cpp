/*
 * Sets up the publish/subscribe behaviour, gives access to the two subscriber tables, and offers a
 * routine that waits for an event type to finish.
 */
#include "framework/Systems/PubSubSystem/PubSubManager.h"

#include "framework/OrvaneCore.h"

namespace Orvane {

eng::Routine PubSubManagerBehaviour::WaitForEventRoutine(std::type_index type) {
  for (;;) {
    // Looked up afresh each frame, as the table may change during the wait. A type without an
    // entry keeps waiting.
    auto it = events.find(type);
    if (it != events.end() && it->second <= 0) co_return;
    co_await eng::WaitFrames{1};
  }
}

void PubSubManager::Initialize() {
  S().routinesManager = OrvaneCore::InitializeManagerBehaviour<PubSubManagerBehaviour>();
}

PubSubManager::Subscribers& PubSubManager::ParameterizedSubscribers() { return S().parameterized; }
PubSubManager::Subscribers& PubSubManager::NonParameterizedSubscribers() { return S().nonParameterized; }

}  // namespace Orvane
