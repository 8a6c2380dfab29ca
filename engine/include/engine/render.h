// Render data: what a renderer needs to draw the scene. Nothing here draws; the front-end reads
// these components every frame.
//
// Meshes are values shared by pointer (std::shared_ptr) between renderers and colliders. Each
// renderer owns its own material instance; tweening that material is tied to the renderer's life.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/random_draw.h"
#include "engine/tween.h"

namespace eng {

// A vertex delta per base vertex; at weight 100 the deltas are added in full.
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaVertices;
};

// A triangle mesh in its object's local space.
struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  std::vector<Color> colors;   // empty, or one per vertex
  std::vector<BlendShape> blendShapes;

  void Clear();  // empties everything
  // Adds a blend shape and returns its index; -1 (logged) when the delta count is not the
  // vertex count.
  int AddBlendShape(std::string name, std::vector<Vec3> deltas);
};

// Surface colour and texture of a renderer.
class Material {
 public:
  Material() = default;
  explicit Material(Color c, std::string tex = {}) : color(c), texture(std::move(tex)) {}

  Color color = Color::White();
  std::string texture;  // texture id, empty for none
};

// Base of the components that draw a surface with one material.
class Renderer : public Component {
 public:
  Material& material() { return material_; }  // this renderer's own instance
  const Material& material() const { return material_; }

 private:
  Material material_;
};

// Draws a mesh with the object's transform.
class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;  // may be null: nothing to draw
};

// Draws a base mesh deformed by its blend shapes, each with a weight from 0 to 100.
class SkinnedMeshRenderer : public Renderer {
 public:
  // The base mesh (with its blend shapes). Weights are kept per renderer.
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }

  int blendShapeCount() const;
  // Weight of blend shape i, clamped to [0, 100]. A bad index is logged and ignored.
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;  // 0 (logged) for a bad index
  // Writes the deformed mesh, in the object's local space without its scale: vertices are base +
  // sum of weight / 100 * delta; triangles and colours are copied; no blend shapes. An empty mesh
  // when there is no base mesh.
  void BakeMesh(Mesh& out) const;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<float> weights_;
};

// One live particle, in world space.
struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;       // seconds since emission
  float lifetime = 1;  // seconds it lives
  Color color;
};

// A one-burst particle effect: Play emits burstCount particles at the object's world position,
// flying out in random directions at `speed`, each living `lifetime` seconds. Particles live in
// world space (they stay where they are when the object moves) and are simulated every frame on
// scaled time. Random directions come from the system's own generator, not the game's.
class ParticleSystem : public Component {
 public:
  int burstCount = 12;
  float lifetime = 0.6f;
  float speed = 3;
  Color color = Color::White();
  bool playOnAwake = false;
  uint32_t seed = 1;  // of the direction generator, read at each Play

  // Starts a burst unless already playing; with withChildren, so do the systems on active
  // descendants.
  void Play(bool withChildren = true);
  // Stops playing; the particles in flight finish their lives unless clear is true.
  void Stop(bool withChildren = true, bool clear = false);
  bool isPlaying() const { return playing_; }  // from Play until its last particle dies or Stop
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the particles by dt seconds (done every frame by Update).
  void Simulate(float dt);

  void Awake() override;   // plays when playOnAwake
  void Update() override;  // simulates the particles in flight

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  SplitMix64 rng_;
};

struct GradientColorKey {
  Color color;
  float time = 0;  // 0..1
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;  // 0..1
};

// Colour along 0..1 from colour keys (red, green, blue) and alpha keys, linear between keys and
// flat beyond the first and last. No keys: white, opaque.
class Gradient {
 public:
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  Color Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> colorKeys_;  // sorted by time
  std::vector<GradientAlphaKey> alphaKeys_;
};

// One recorded point of a trail.
struct TrailPoint {
  Vec3 position;
  double stamp = 0;  // scaled engine time when it was recorded
};

// A trail behind a moving object: while enabled and emitting it records the object's world
// position every frame it has moved at least minVertexDistance; points older than `time` seconds
// are dropped. colorGradient runs from the head (0) to the tail (1).
class TrailRenderer : public Component {
 public:
  Gradient colorGradient;
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  bool emitting = true;

  const std::vector<TrailPoint>& points() const { return points_; }  // oldest first
  void Clear() { points_.clear(); }

  void LateUpdate() override;  // records the head and drops expired points

 private:
  std::vector<TrailPoint> points_;
};

// A text label in the world, drawn at its object's transform.
class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 1;  // world units per line
  // A rounded plate behind the text (transparent: none), and whether the label is drawn above
  // everything else of the world, other labels included: a number floating over numbers.
  Color backing{0, 0, 0, 0};
  bool onTop = false;
};

// The backdrop behind the world: a vertical gradient over the whole screen, from bottom (the
// screen's foot) to top (its head). It stands for the renderers on its object: while it is
// enabled they are not drawn as meshes. The renderer draws the first enabled one; without one
// the main camera's background colour fills the screen.
class BackgroundGradient : public Component {
 public:
  Color top = Color::Black();
  Color bottom = Color::Black();
};

// A line through points in its object's local space, drawn as a stroke of constant width on
// screen, under every mesh, trail, particle and label of the world (guides and markings on the
// ground). A line with a point behind the camera is not drawn.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> points;
  bool loop = false;  // the last point joins the first
  float width = 1;    // on screen, in pixels of a 540-pixel-wide window (scaled with it)
  Color color = Color::White();
};

namespace tweens {
// Tweens the colour of a renderer's material; the tween dies silently with the renderer (and so
// with its object).
Tween DoColor(Renderer& renderer, Color end, float duration);
}  // namespace tweens

}  // namespace eng
