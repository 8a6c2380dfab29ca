// Draws the engine's world: the backdrop gradient, lines on the ground, meshes (plain and baked
// skinned ones) with outlines, trails, particle bursts and world-space labels, seen through the
// scene's main camera.
//
// Everything on the board is flat in the x-z plane, so draw order is by height above the board
// (lower first), then by depth (farther first): the background, the board, the labels above it,
// and the dimming plane of the new-merge popup over all of them. The components are read afresh
// every frame; nothing is kept from one frame to the next.
#pragma once
#include <string>
#include <vector>

#include "desktop/painter.h"
#include "desktop/projection.h"
#include "desktop/text_cache.h"
#include "engine/engine.h"
#include "engine/render.h"

namespace ringmerge::desktop {

// What one frame of the world drew (for the overlay and the benchmark).
struct SceneStats {
  int meshes = 0, labels = 0, trails = 0, particles = 0;
};

class SceneRenderer {
 public:
  // Draws the world on the painter's whole target; text may be null (no labels).
  void Draw(eng::Engine& engine, Painter& painter, TextCache* text);
  // Particle systems under an interface canvas live in screen pixels; drawn after the interface.
  void DrawCanvasParticles(eng::Engine& engine, Painter& painter);
  const SceneStats& stats() const { return stats_; }

 private:
  struct Item {
    float layer = 0;  // height above the board
    float depth = 0;  // camera-space depth
    int kind = 0;
    const eng::Component* component = nullptr;  // valid during this Draw only
  };
  void DrawBackground(eng::Engine& engine, Painter& painter, const eng::Camera* camera);
  void DrawLines(eng::Engine& engine, Painter& painter);  // every LineRenderer, under the rest
  void DrawMesh(const eng::Mesh& mesh, const eng::Transform& t, eng::Color color, Painter& painter);
  void DrawTrail(const eng::TrailRenderer& trail, Painter& painter);
  void DrawParticles(const eng::ParticleSystem& ps, Painter& painter);
  void DrawLabel(const eng::TextMesh& label, Painter& painter, TextCache& text);

  Projection projection_;
  float pixelScale_ = 1;  // screen pixels per pixel of a 540 x 960 window
  SceneStats stats_;
  std::vector<Item> items_;
  eng::Mesh baked_;
  std::vector<eng::Vec3> view_;
  std::vector<std::pair<int, int>> edges_;
};

}  // namespace ringmerge::desktop
