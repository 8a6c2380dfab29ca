#include "app/game_view.h"

#include <map>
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
#include "game/Managers/StatsManager.h"
#include "game/UI/CurrencyAnimation.h"

namespace ringmerge::app {

namespace {

// A button can be pressed when it is interactable and the pointer reaches it at its centre:
// on screen, not hidden by what is drawn above it, not shrunk to nothing.
bool Pressable(eng::UiSystem& ui, eng::Vec2 screen, eng::Button* b) {
  if (!b->IsInteractable()) return false;
  auto* rt = b->GetComponent<eng::RectTransform>();
  if (!rt) return false;
  const eng::Vec2 c = rt->GetWorldRect().center();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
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
      eng::Vec2 p{size.x * (0.5f + dx), size.y * (0.45f + dy)};
      if (!ui.IsPointerOverUI(p)) return p;
    }
  return {size.x * 0.5f, size.y * 0.45f};
}

std::string ShownScreen(eng::Engine& engine) {
  auto* manager = engine.FindObjectOfType<Orvane::UIManager>();
  if (!manager) return "";
  for (auto& [state, screen] : manager->screens())
    if (screen && screen->gameObject().activeInHierarchy()) return screen->gameObject().name();
  return "";
}

namespace {

std::string PathOf(const eng::Object& o) {
  std::string path = o.name();
  for (const eng::Object* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Every label of the scene, shown or not, keyed by the shortest end of its object path that no
// other label shares ("HUD/Level", "Pack 2/Price/Amount"): the keys stay the same whatever is
// on screen.
std::map<const eng::Text*, std::string> LabelKeys(eng::Engine& engine) {
  std::vector<std::pair<const eng::Text*, std::vector<std::string>>> labels;  // path parts, leaf first
  for (eng::Object* root : engine.roots())
    for (eng::Text* t : root->GetComponentsInChildren<eng::Text>(true)) {
      std::vector<std::string> parts;
      for (const eng::Object* o = &t->gameObject(); o; o = o->parent()) parts.push_back(o->name());
      labels.push_back({t, std::move(parts)});
    }
  auto suffix = [](const std::vector<std::string>& parts, size_t n) {
    std::string s;
    for (size_t i = std::min(n, parts.size()); i-- > 0;) s += (s.empty() ? "" : "/") + parts[i];
    return s;
  };
  std::map<const eng::Text*, std::string> keys;
  for (size_t n = 1; keys.size() < labels.size(); ++n) {
    std::map<std::string, int> uses;
    for (auto& [t, parts] : labels)
      if (!keys.count(t)) ++uses[suffix(parts, n)];
    for (auto& [t, parts] : labels) {
      if (keys.count(t)) continue;
      std::string s = suffix(parts, n);
      // Unique, or the whole path already (two labels with one path keep it both).
      if (uses[s] == 1 || n >= parts.size()) keys[t] = std::move(s);
    }
  }
  return keys;
}

// The texts the player can see now: drawn (opaque enough, not shrunk to nothing, not empty),
// on screen and not clipped away by a mask.
nlohmann::json VisibleLabels(eng::Engine& engine) {
  auto& ui = engine.Service<eng::UiSystem>();
  const eng::Rect screen{0, 0, ui.screenSize().x, ui.screenSize().y};
  std::map<const eng::Text*, std::string> keys;
  nlohmann::json out = nlohmann::json::object();
  for (const eng::UiDrawItem& item : ui.CollectDrawList()) {
    if (item.kind != eng::GraphicKind::Text) continue;
    const eng::Vec2 c = item.bounds.center();
    if (!screen.Contains(c)) continue;
    bool clipped = false;
    for (const eng::UiClip& clip : item.clips) clipped = clipped || !clip.Passes(c);
    if (clipped) continue;
    if (keys.empty()) keys = LabelKeys(engine);
    auto* text = static_cast<const eng::Text*>(item.graphic);
    auto it = keys.find(text);
    std::string key = it != keys.end() ? it->second : PathOf(text->gameObject());
    while (out.contains(key)) key += "'";
    out[key] = item.text;
  }
  return out;
}

}  // namespace

nlohmann::json DumpGame(eng::Engine& engine) {
  nlohmann::json j;
  j["state"] = Orvane::GameStateName(Orvane::GameStateManager::CurrentState());
  j["score"] = ScoreManager::CurrentScore();
  j["best"] = ScoreManager::BestScore();
  j["level"] = LevelManager::CurrentLevel();
  j["currency"] = Orvane::GameCurrencyManager::CurrencyAmount();
  j["pending"] = CurrencyAnimation::lastShownValue.get();
  j["cylinder"] = Cylinder::cylinder ? Cylinder::cylinder->Value() : 0;
  // The board as a leave now would save it (a falling slice in the slot it will land in).
  nlohmann::json slots = nlohmann::json::array();
  if (auto* saver = engine.FindObjectOfType<SliceStateSaver>()) slots = saver->SlotValues();
  j["slots"] = slots;
  auto* spawner = engine.FindObjectOfType<SlicesSpawner>();
  Slice* waiting = spawner ? spawner->CurrentSlice() : nullptr;
  j["slice"] = waiting ? nlohmann::json(waiting->Value()) : nlohmann::json(nullptr);
  j["screen"] = ShownScreen(engine);
  // Paused, the application takes no input: no button can be pressed until it resumes.
  j["paused"] = engine.applicationPaused();
  nlohmann::json buttons = nlohmann::json::array();
  if (!engine.applicationPaused())
    for (eng::Button* b : PressableButtons(engine)) buttons.push_back(b->gameObject().name());
  j["buttons"] = buttons;
  j["labels"] = VisibleLabels(engine);
  j["timeScale"] = engine.time().timeScale;
  const PlayerStats stats = StatsManager::Read();
  j["stats"] = {{"runs_started", stats.runsStarted},
                {"runs_lost", stats.runsLost},
                {"best_score", stats.bestScore},
                {"highest_value", stats.highestValue > 0 ? UpgradableObject::Pow2(stats.highestValue) : 0},
                {"merges", stats.merges},
                {"time_played", stats.timePlayed},
                {"packs_owned", stats.packsOwned}};
  return j;
}

std::string CheckBoard(eng::Engine& engine) {
  auto* saver = engine.FindObjectOfType<SliceStateSaver>();
  return saver ? CheckBoard(*saver) : "";
}

std::string CheckBoard(const SliceStateSaver& saver) {
  std::set<Slice*> held;
  for (const auto& ref : saver.sliceHolders) {
    SliceHolder* h = ref.get();
    if (!h->HaveSlice()) continue;
    Slice* s = h->CurrentSlice();
    if (!held.insert(s).second) return "a slice sits in two slots";
    if (s->gameObject().parent() != &h->gameObject() && s->Value() >= 0)
      return "a held slice is not a child of its slot";
  }
  return "";
}

}  // namespace ringmerge::app
