// Store-review requests: opening the game's store page from a link. The in-app prompt is not
// offered.
#pragma once
#include <memory>

#include "framework/OrvaneContext.h"
#include "framework/Systems/StoreReviewSystem/StoreReviewSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class StoreReviewManager {
 public:
  static void Initialize();  // LoadResources()
  static inline const InvokeOnAppLaunch Launch{};

  // Opens the store link outside the game; without settings an error line and nothing else.
  static void RequestStoreReviewFromLink();
  static void RequestStoreReviewFromPopup() {}  // no in-app prompt
  static const StoreReviewSettings* Settings() { return S().settings.get(); }

 private:
  static void LoadResources();
  struct State {
    std::shared_ptr<StoreReviewSettings> settings;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
