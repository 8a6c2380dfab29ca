// Shows the background of the selected colour pack.
#pragma once
#include "engine/component.h"
#include "engine/render.h"

namespace ringmerge {

class BackGroundManager : public eng::Component {
 public:
  eng::Ref<eng::MeshRenderer> meshRenderer;
  void Awake() override;
  void OnDestroy() override;
  void UpdateBackGround();
};

}  // namespace ringmerge
