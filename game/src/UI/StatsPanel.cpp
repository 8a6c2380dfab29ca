/*
 * Slides a panel of saved player statistics in and out; the labels are filled from StatsManager at
 * Start and again at each Open, so they don't follow changes while the panel stays open.
 */
#include "game/UI/StatsPanel.h"

#include "game/Game/UpgradableObject.h"
#include "game/Managers/StatsManager.h"

namespace ringmerge {

void StatsPanel::Awake() {
  // Hidden from the moment the scene is built, as the shop (MainMenu::Awake).
  if (panel) {
    // One panel width along x: a 600-wide panel waits at {600, 0}, and Close returns it there.
    hiddenPosition = {panel->size().x, 0};
    panel->SetAnchoredPosition(hiddenPosition);
  }
}

void StatsPanel::Start() {
  if (open) open->onClick.Add(this, &StatsPanel::Open);
  if (close) close->onClick.Add(this, &StatsPanel::Close);
  Refresh();
}

void StatsPanel::Open() {
  Refresh();
  if (panel) eng::tweens::DoAnchorPos(*panel, {0, 0}, 0.5f).SetEase(eng::Ease::OutSine);
}

void StatsPanel::Close() {
  if (panel) eng::tweens::DoAnchorPos(*panel, hiddenPosition, 0.5f).SetEase(eng::Ease::OutSine);
}

// Reads the stats once for all labels; a highestValue of 0 or less shows "-" instead of a Pow2
// result.
void StatsPanel::Refresh() {
  const PlayerStats s = StatsManager::Read();
  // Labels left unset are skipped.
  auto set = [](eng::Text* label, const std::string& text) {
    if (label) label->text = text;
  };
  set(runsStarted, std::to_string(s.runsStarted));
  set(runsLost, std::to_string(s.runsLost));
  set(bestScore, std::to_string(s.bestScore));
  set(highestValue, s.highestValue > 0 ? std::to_string(UpgradableObject::Pow2(s.highestValue)) : "-");
  set(merges, std::to_string(s.merges));
  set(timePlayed, StatsManager::TimeText(s.timePlayed));
  set(packsOwned, std::to_string(s.packsOwned) + " / " + std::to_string(s.packs));
}

}  // namespace ringmerge
