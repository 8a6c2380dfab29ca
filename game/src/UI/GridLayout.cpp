/*
 * Lays out active children in a centred grid, filled row by row from the top. LateUpdate compares
 * the number of active children with the number at the last layout and arranges again when they
 * differ.
 */
#include "game/UI/GridLayout.h"

namespace ringmerge {

void GridLayout::LateUpdate() {
  size_t active = 0;
  for (eng::Object* child : gameObject().children()) active += child->activeSelf() ? 1 : 0;
  if (active != arranged_) Arrange();
}

void GridLayout::Arrange() {
  arranged_ = 0;
  // Counts active children without a RectTransform too, as LateUpdate does; otherwise the counts
  // would never match and the layout would run every frame.
  for (eng::Object* child : gameObject().children()) arranged_ += child->activeSelf() ? 1 : 0;
  int i = 0;
  const float width = static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
  for (eng::Object* child : gameObject().children()) {
    auto* rt = child->GetComponent<eng::RectTransform>();
    if (!rt || !child->activeSelf()) continue;
    // Needs columns to be non-zero.
    const int row = i / columns, col = i % columns;
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(cell);
    // With 3 columns, cells of 100 and spacing of 10, width is 320 and the column centres are at
    // -110, 0 and 110.
    rt->SetAnchoredPosition({-width / 2 + cell.x / 2 + static_cast<float>(col) * (cell.x + spacing.x),
                             -top - cell.y / 2 - static_cast<float>(row) * (cell.y + spacing.y)});
    // Advances for placed children only, so inactive ones leave no gap.
    ++i;
  }
}

}  // namespace ringmerge
