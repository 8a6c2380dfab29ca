// Shows the background of the selected colour pack: its texture on the mesh, and the gradient
// that texture stands for on the backdrop.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/render.h"

namespace ringmerge {

class BackGroundManager : public eng::Component {
 public:
  eng::Ref<eng::MeshRenderer> meshRenderer;
  eng::Ref<eng::BackgroundGradient> gradient;  // painted in the pack's background colours
  void Awake() override;
  void UpdateBackGround();

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
