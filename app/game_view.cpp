/*
 * Looks at a running game from outside and reports what a player could see or press. Button
 * queries go through the interface's own pointer test, so a covered button is left out, and
 * DumpGame joins them with the score, board and currency into one JSON object. CheckBoard walks
 * the same slot list for broken ownership and answers with text, empty when it finds nothing.
 */
#include "app/game_view.h"

#include <set>

#include "engine/ui.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/UI/UIManager.h"
#include "game/Game/Cylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ScoreManager.h"
#include "game/UI/CurrencyAnimation.h"

namespace ringmerge::app {

namespace {

// A button can be pressed when it is interactable and the pointer reaches it at its centre:
// on screen, not hidden by what is drawn above it, not shrunk to nothing.
bool Pressable(eng::UiSystem& ui, eng::Vec2 screen, eng::Button* b) {
  // The cheap tests come first; the pointer test at the end is the costly one.
  if (!b->IsInteractable()) return false;
  auto* rt = b->GetComponent<eng::RectTransform>();
  if (!rt) return false;
  const eng::Vec2 c = rt->GetWorldRect().center();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
  // Something drawn on top makes the lookup return another button or none, so comparing with b
  // covers both cases.
  return ui.FindButtonAt(c) == b;
}

}  // namespace

std::vector<eng::Button*> PressableButtons(eng::Engine& engine) {
  std::vector<eng::Button*> out;
  auto& ui = engine.Service<eng::UiSystem>();
  const eng::Vec2 screen = ui.screenSize();
  for (eng::Button* b : engine.FindObjectsOfType<eng::Button>())
    if (Pressable(ui, screen, b)) out.push_back(b);
  return out;
}

// Returns the first match in the engine's order when several share the name, and null when none
// can be pressed now.
eng::Button* FindPressable(eng::Engine& engine, const std::string& name) {
  // Only the buttons of that name are looked at (the pointer test lays the canvas out).
  auto& ui = engine.Service<eng::UiSystem>();
  const eng::Vec2 screen = ui.screenSize();
  for (eng::Button* b : engine.FindObjectsOfType<eng::Button>())
    if (b->gameObject().name() == name && Pressable(ui, screen, b)) return b;
  return nullptr;
}

eng::Vec2 OffInterfacePoint(eng::Engine& engine) {
  auto& ui = engine.Service<eng::UiSystem>();
  const eng::Vec2 size = ui.screenSize();
  // The board sits in the middle of the screen; search outwards from there.
  for (float dy : {0.f, 0.05f, -0.05f, 0.1f, -0.1f, 0.2f, -0.2f})
    for (float dx : {0.f, 0.1f, -0.1f, 0.3f, -0.3f}) {
      // On a 1080 x 1920 screen the first try is (540, 864), the next (648, 864). All five columns
      // are tried before the row changes, and the points stay within 20 to 80 percent of the width
      // and 25 to 65 percent of the height.
      eng::Vec2 p{size.x * (0.5f + dx), size.y * (0.45f + dy)};
      if (!ui.IsPointerOverUI(p)) return p;
    }
  // With all 35 points covered the middle one is returned anyway, so a result is no proof that the
  // spot is free.
  return {size.x * 0.5f, size.y * 0.45f};
}

// Gives the first active screen in the manager's order, should more than one be active.
std::string ShownScreen(eng::Engine& engine) {
  auto* manager = engine.FindObjectOfType<Orvane::UIManager>();
  if (!manager) return "";
  for (auto& [state, screen] : manager->screens())
    if (screen->gameObject().activeInHierarchy()) return screen->gameObject().name();
  return "";
}

nlohmann::json DumpGame(eng::Engine& engine) {
  nlohmann::json j;
  j["state"] = Orvane::GameStateName(Orvane::GameStateManager::CurrentState());
  j["score"] = ScoreManager::CurrentScore();
  j["best"] = ScoreManager::BestScore();
  j["level"] = LevelManager::CurrentLevel();
  j["currency"] = Orvane::GameCurrencyManager::CurrencyAmount();
  j["pending"] = CurrencyAnimation::lastShownValue;
  // The cylinder may not exist yet or any more; 0 stands in for it.
  j["cylinder"] = Cylinder::cylinder ? Cylinder::cylinder->Value() : 0;
  nlohmann::json slots = nlohmann::json::array();
  // Entries follow the saver's slot order, with -1 for an empty slot: 4, empty, 7 gives [4,-1,7].
  // Without a saver the array stays empty.
  if (auto* saver = engine.FindObjectOfType<SliceStateSaver>())
    for (SliceHolder* h : saver->sliceHolders) slots.push_back(h->HaveSlice() ? h->CurrentSlice()->Value() : -1);
  j["slots"] = slots;
  auto* spawner = engine.FindObjectOfType<SlicesSpawner>();
  Slice* waiting = spawner ? spawner->CurrentSlice() : nullptr;
  // Null, not a number, marks that no slice is waiting, so it cannot be confused with a value.
  j["slice"] = waiting ? nlohmann::json(waiting->Value()) : nlohmann::json(nullptr);
  j["screen"] = ShownScreen(engine);
  nlohmann::json buttons = nlohmann::json::array();
  for (eng::Button* b : PressableButtons(engine)) buttons.push_back(b->gameObject().name());
  j["buttons"] = buttons;
  return j;
}

std::string CheckBoard(eng::Engine& engine) {
  auto* saver = engine.FindObjectOfType<SliceStateSaver>();
  // No saver means no board to check, which counts as no error.
  return saver ? CheckBoard(*saver) : "";
}

std::string CheckBoard(const SliceStateSaver& saver) {
  std::set<Slice*> held;
  for (SliceHolder* h : saver.sliceHolders) {
    if (!h->HaveSlice()) continue;
    Slice* s = h->CurrentSlice();
    // Slices are compared by address, so two different slices of equal value are fine; insert
    // fails only when the same object turns up again.
    if (!held.insert(s).second) return "a slice sits in two slots";
    // The parent rule applies to values of 0 and above; a slice with a negative value may hang
    // elsewhere. The first broken rule ends the walk.
    if (s->gameObject().parent() != &h->gameObject() && s->Value() >= 0)
      return "a held slice is not a child of its slot";
  }
  return "";
}

}  // namespace ringmerge::app
