// One row of an upgrade's purchase button: a value's name, its current value and its growth.
#pragma once
#include "engine/component.h"
#include "engine/ui.h"

namespace Orvane {

class UpgradeValueSettings;

class InterfaceUpgradeValue : public eng::Component {
 public:
  eng::Ref<eng::Text> valueNameText;
  eng::Ref<eng::Text> valueText;
  eng::Ref<eng::Text> valueProgressText;

  // Shows the value's name, its value text and its progression's growth text (labels left
  // empty in the template are skipped).
  void Setup(const UpgradeValueSettings& settings);
};

}  // namespace Orvane
