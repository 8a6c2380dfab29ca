// Places the child rectangles of its object in rows of equal cells, top-left first.
#pragma once
#include "engine/component.h"
#include "engine/ui.h"

namespace ringmerge {

class GridLayout : public eng::Component {
 public:
  int columns = 3;
  eng::Vec2 cell{300, 300};
  eng::Vec2 spacing{30, 30};
  float top = 0;  // offset from the container's top edge

  // Re-arranges only when the children changed (count or activity), not every frame.
  void LateUpdate() override;
  void Arrange();

 private:
  size_t arranged_ = static_cast<size_t>(-1);
};

}  // namespace ringmerge
