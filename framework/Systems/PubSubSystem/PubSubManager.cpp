#include "framework/Systems/PubSubSystem/PubSubManager.h"

#include "framework/OrvaneCore.h"

namespace Orvane {

eng::Routine PubSubManagerBehaviour::WaitForEventRoutine(std::type_index type) {
  for (;;) {
    auto it = events.find(type);
    if (it != events.end() && it->second <= 0) co_return;
    co_await eng::WaitFrames{1};
  }
}

void PubSubManager::Initialize() { routinesManager = OrvaneCore::InitializeManagerBehaviour<PubSubManagerBehaviour>(); }

std::unordered_map<std::type_index, PubSubManager::Holder>& PubSubManager::ParameterizedSubscribers() {
  static std::unordered_map<std::type_index, Holder> m;
  return m;
}
std::unordered_map<std::type_index, eng::Event<>>& PubSubManager::NonParameterizedSubscribers() {
  static std::unordered_map<std::type_index, eng::Event<>> m;
  return m;
}

}  // namespace Orvane
