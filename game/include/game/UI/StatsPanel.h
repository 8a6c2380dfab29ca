// The statistics panel of the main menu: it slides in from the right over the menu as the
// colour-pack panel does, shows the player's lifetime figures read from the store as it opens,
// and slides back out. The game state does not change.
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"

namespace ringmerge {

class StatsPanel : public eng::Component {
 public:
  eng::Button* open = nullptr;
  eng::Button* close = nullptr;
  eng::RectTransform* panel = nullptr;
  // The figures' labels.
  eng::Text* runsStarted = nullptr;
  eng::Text* runsLost = nullptr;
  eng::Text* bestScore = nullptr;
  eng::Text* highestValue = nullptr;
  eng::Text* merges = nullptr;
  eng::Text* timePlayed = nullptr;
  eng::Text* packsOwned = nullptr;
  eng::Vec2 hiddenPosition;  // one panel width to the right, set at the first frame

  void Awake() override;
  void Start() override;
  void Open();
  void Close();
  void Refresh();  // the labels from the store
};

}  // namespace ringmerge
