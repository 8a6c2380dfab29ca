/*
 * Implements the debug console overlay and the frame rate counter, and registers a template for
 * each. The overlay keeps only its open state and passes everything else to DebugConsole, so both
 * show the same data. Both objects ask to survive scene changes.
 */
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"
#include "framework/Systems/DebugSystem/FrameRateCounter.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

// --- Debug Console ---

void DebugConsoleOverlay::Awake() { engine().DontDestroyOnLoad(&gameObject()); }

void DebugConsoleOverlay::Update() {
  // GetKeyDown is true only in the frame of the press, so holding the key does not flip the
  // overlay repeatedly.
  if (eng::Input().GetKeyDown(eng::KeyCode::BackQuote)) isOpen = !isOpen;
}

std::vector<std::string> DebugConsoleOverlay::Actions() const { return DebugConsole::ActionLabels(); }

// Built anew on each call, with one lookup per name, so the values are current.
std::vector<std::pair<std::string, int>> DebugConsoleOverlay::Variables() const {
  std::vector<std::pair<std::string, int>> out;
  for (auto& name : DebugConsole::VariableNames()) out.emplace_back(name, DebugConsole::GetVariable(name));
  return out;
}

// False means that no action has this label.
bool DebugConsoleOverlay::Run(const std::string& label) const { return DebugConsole::RunAction(label); }
bool DebugConsoleOverlay::Set(const std::string& name, int value) const {
  return DebugConsole::SetVariable(name, value);
}

// --- Frame Rate Counter ---

void FrameRateCounter::Awake() { engine().DontDestroyOnLoad(&gameObject()); }

void FrameRateCounter::Update() {
  ++frames;
  // Unscaled time keeps the rate right when the game is slowed or paused.
  elapsed += eng::Time::unscaledDeltaTime();
  if (elapsed >= SampleSeconds) {
    // Divides by the time really elapsed, which may overshoot the window: 30 frames in 0.5 s give
    // 60. The figure then stands until the next window ends.
    framesPerSecond = static_cast<float>(frames) / elapsed;
    frames = 0;
    elapsed = 0;
  }
}

// --- templates ---

void RegisterDebugTemplates() {
  // The component is added when the template is built, not at registration.
  eng::Resources::RegisterTemplate(
      OrvaneResourcesPaths::DebugConsoleTemplate,
      {"Debug Console", [](eng::Object& root) { root.AddComponent<DebugConsoleOverlay>(); }});
  eng::Resources::RegisterTemplate(
      OrvaneResourcesPaths::FrameRateCounterTemplate,
      {"Frame Rate Counter", [](eng::Object& root) { root.AddComponent<FrameRateCounter>(); }});
}

}  // namespace Orvane
