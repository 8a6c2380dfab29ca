// The visual of a piece: four ring shapes morphing from the flying wedge, the collider baked from
// the shape in use, the two probe origins, and the piece colour.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/tween.h"

namespace ringmerge {

class BlendSlice : public eng::Component {
 public:
  eng::Ref<eng::Transform> leftRay;   // probe origin at the left inner corner of the current shape
  eng::Ref<eng::Transform> rightRay;  // probe origin at the right inner corner
  std::array<eng::Ref<eng::SkinnedMeshRenderer>, 4> slices;  // shape k: segment of ring k (weight 100)
  eng::Ref<eng::MeshRenderer> slicesSingle;                  // the one plain mesh when isSingle
  eng::Ref<eng::MeshCollider> meshCollider;                  // baked from the shape in use
  bool isSingle = false;                                     // never morphs (the cylinder)
  std::array<eng::Transform*, 8> positions{};                // 2k, 2k+1: inner corners of shape k
  eng::Tween tweenAnimation;                                 // the running morph
  std::shared_ptr<eng::Mesh> tempMesh;                       // the mesh last baked for the collider

  void Start() override;
  void CreateMesh(int idx);
  void SetColor(eng::Color color, bool immediatly);
  void SetShapeValue(int idx);            // animated morph into ring shape idx, then a merge pass
  void SetShapeValueImmediatly(int idx);  // the same end state at once, without the pass
  void MakeTriangle();                    // back to the wedge, for a slice that starts to fall

 private:
  eng::Routine FirstFrame();
  void PlaceRays(int idx);
  eng::SkinnedMeshRenderer* ShowOnlyShape(int idx);            // switches the others off; null when absent
  void SettleShape(int idx, eng::SkinnedMeshRenderer& shape);  // full weight, mesh baked, probes placed
  static int ShapeIndex(int idx);                              // 0..3
  std::vector<eng::Tween> colorTweens_;
};

}  // namespace ringmerge
