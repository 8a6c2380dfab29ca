/*
 * Builds and animates drawable data on the CPU: meshes deformed by weighted blend shapes, particle
 * bursts, color gradients, position trails and color tweens. A skinned renderer keeps its own
 * shape weights beside a mesh it shares, and baking combines the two into plain vertices.
 * Particles and trails follow the component callbacks: Awake may start a burst, Update ages it by
 * the frame's delta time, and LateUpdate drops old trail points before adding a new one.
 */
#include "engine/render.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------------------------

void Mesh::Clear() {
  vertices.clear();
  triangles.clear();
  colors.clear();
  blendShapes.clear();
}

// Returns the new shape's index, or -1 when the delta count differs from the current vertex count,
// so the vertices have to be filled in first.
int Mesh::AddBlendShape(std::string name, std::vector<Vec3> deltas) {
  if (deltas.size() != vertices.size()) {
    Log::Error("Blend shape '" + name + "' has " + std::to_string(deltas.size()) + " deltas for " +
               std::to_string(vertices.size()) + " vertices");
    return -1;
  }
  blendShapes.push_back(BlendShape{std::move(name), std::move(deltas)});
  return static_cast<int>(blendShapes.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// SkinnedMeshRenderer
// ---------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  // Weights are matched to shapes by index, so a new mesh starts again from zeros; a null mesh
  // leaves none.
  weights_.assign(mesh_ ? mesh_->blendShapes.size() : 0, 0.f);
}

int SkinnedMeshRenderer::blendShapeCount() const { return mesh_ ? static_cast<int>(mesh_->blendShapes.size()) : 0; }

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= blendShapeCount()) {
    Log::Error("Blend shape index " + std::to_string(index) + " is out of range on '" + name() + "'");
    return;
  }
  // Blend shapes added to the mesh after it was set get their weight slots here.
  if (weights_.size() < static_cast<size_t>(blendShapeCount())) weights_.resize(blendShapeCount(), 0.f);
  weights_[index] = mathf::Clamp(weight, 0.f, 100.f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= blendShapeCount()) {
    Log::Error("Blend shape index " + std::to_string(index) + " is out of range on '" + name() + "'");
    return 0;
  }
  // A shape added since the mesh was set may have no slot yet and reads as 0.
  return static_cast<size_t>(index) < weights_.size() ? weights_[index] : 0.f;
}

// Adds the deltas of each shape, scaled by weight / 100, to a copy of the base vertices: at weight
// 50 a delta of 2 moves a vertex by 1. Several shapes add up.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!mesh_) {
    out.Clear();
    return;
  }
  const Mesh& base = *mesh_;
  std::vector<Vec3> verts = base.vertices;
  for (size_t s = 0; s < base.blendShapes.size() && s < weights_.size(); ++s) {
    const float w = weights_[s] / 100.f;
    const auto& deltas = base.blendShapes[s].deltaVertices;
    if (w == 0 || deltas.size() != verts.size()) continue;  // a mismatch was refused when added
    for (size_t i = 0; i < verts.size(); ++i) verts[i] += deltas[i] * w;
  }
  // Copy before assigning: out may be the base mesh itself.
  std::vector<int> tris = base.triangles;
  std::vector<Color> cols = base.colors;
  out.vertices = std::move(verts);
  out.triangles = std::move(tris);
  out.colors = std::move(cols);
  // The deformation is now in the vertices, so keeping the shapes would let it be applied twice.
  out.blendShapes.clear();
}

// ---------------------------------------------------------------------------------------------
// ParticleSystem
// ---------------------------------------------------------------------------------------------

void ParticleSystem::Awake() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    for (auto* ps : gameObject().GetComponentsInChildren<ParticleSystem>()) ps->Play(false);
    return;
  }
  // A running burst is not restarted. After a Stop without clear, the particles still alive stay
  // and the new burst joins them.
  if (playing_) return;
  playing_ = true;
  // Reseeding on each start makes bursts repeat the same directions while seed is unchanged.
  rng_.seed(seed);
  auto u = [this] { return DrawBetween(rng_, -1.f, 1.f); };
  const Vec3 origin = transform().position();
  const int n = std::max(0, burstCount);
  for (int i = 0; i < n; ++i) {
    Vec3 dir;
    do {  // uniform direction: a point in the unit ball, normalized
      dir = {u(), u(), u()};
    } while (dir.Length() > 1.f || dir.Length() < 1e-3f);
    particles_.push_back(Particle{origin, dir.Normalized() * speed, 0.f, lifetime, color});
  }
  // A burstCount of 0 or less with no particles left over ends at once, so a later Play is not
  // blocked.
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  if (withChildren) {
    for (auto* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) ps->Stop(false, clear);
    return;
  }
  // Particles kept here go on moving and aging, because Update tests particles_ and not playing_.
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  // Runs after the aging, so a particle that reaches its lifetime goes in the same step; losing
  // the last one lets Play start again.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() {
  if (!particles_.empty()) Simulate(engine().time().deltaTime);
}

// ---------------------------------------------------------------------------------------------
// Gradient and trail
// ---------------------------------------------------------------------------------------------

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  // Keys with equal times keep the order given, so two keys at one time make a hard step: the
  // first ends the span before it, the second starts the next.
  std::stable_sort(colorKeys_.begin(), colorKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {
// Linear interpolation between sorted keys; flat outside them.
template <class Key, class V, class Get, class Mix>
V SampleKeys(const std::vector<Key>& keys, float t, V none, Get get, Mix mix) {
  if (keys.empty()) return none;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25.
      const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.f;
      return mix(get(keys[i - 1]), get(keys[i]), f);
    }
  }
  return get(keys.back());
}
}  // namespace

// Color and alpha come from separate key lists whose times need not match, and a color key's own
// alpha is dropped. Without keys the result is opaque white.
Color Gradient::Evaluate(float t) const {
  Color rgb = SampleKeys(
      colorKeys_, t, Color::White(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float f) { return Color::Lerp(a, b, f); });
  float alpha = SampleKeys(
      alphaKeys_, t, 1.f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float f) { return mathf::LerpUnclamped(a, b, f); });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

void TrailRenderer::LateUpdate() {
  const double now = engine().time().time;
  // Comes before the emitting test, so a trail that has stopped emitting still runs out.
  std::erase_if(points_, [&](const TrailPoint& p) { return now - p.stamp > time; });
  if (!emitting) return;
  const Vec3 pos = transform().position();
  // Measured from the last kept point, so slow movement adds up over frames until it reaches the
  // minimum.
  if (points_.empty() || Vec3::Distance(points_.back().position, pos) >= minVertexDistance)
    points_.push_back(TrailPoint{pos, now});
}

// ---------------------------------------------------------------------------------------------
// Tweens
// ---------------------------------------------------------------------------------------------

namespace tweens {
Tween DoColor(Renderer& renderer, Color end, float duration) {
  // Both lambdas keep this plain address and do not ask the renderer again, so the material must
  // outlive the tween.
  Material* m = &renderer.material();
  return ToColor(
      renderer, [m] { return m->color; }, [m](Color c) { m->color = c; }, end, duration);
}
}  // namespace tweens

}  // namespace eng
