/*
 * Draws the world part of a frame through a Painter: background, lines, then meshes, trails,
 * particles and labels sorted from low to high and far to near. Draw sets projection_ and
 * pixelScale_ from the main camera, and the per-kind methods read them, so they work only after
 * that setup. Particle systems under a canvas are left out of Draw and painted by
 * DrawCanvasParticles, which needs no camera. Both add to stats_, which Draw resets, so a frame's
 * counts are complete only when Draw runs first.
 */
#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/ui.h"

namespace ringmerge::desktop {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

// The kind decides which type Draw casts an item's component back to, so each push must pair the
// right kind with its component.
enum Kind { kMesh, kSkinned, kTrail, kParticles, kLabel };

// Small lifts that keep a kind above or below the meshes at the same height.
constexpr float kTrailLift = -0.01f;
// A burst starting at height 0 sorts as 0.2: after a mesh at 0.1, before one at 0.5.
constexpr float kParticleLift = 0.2f;
constexpr float kOnTopLift = 1000.f;  // above every layer of the board

// The width shrinks evenly to nothing at the tail.
constexpr float kTrailWidth = 0.45f;      // world units at the head
constexpr float kParticleRadius = 0.09f;  // world units at birth
constexpr float kOutlineShade = 0.55f;    // outline colour: the fill darkened to this share

Color Darker(Color c, float share) { return {c.r * share, c.g * share, c.b * share, c.a}; }
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Splits the particle systems between Draw and DrawCanvasParticles, so that none is painted by
// both.
bool UnderCanvas(const eng::Component& c) { return c.gameObject().GetComponentInParent<eng::Canvas>() != nullptr; }

// A renderer that the backdrop on its object stands for.
bool IsBackdrop(const eng::Component& c) {
  // A disabled gradient does not count, so the mesh beside it is drawn again.
  const auto* g = c.GetComponent<eng::BackgroundGradient>();
  return g && g->enabled();
}

}  // namespace

void SceneRenderer::Draw(eng::Engine& engine, Painter& painter, TextCache* text) {
  stats_ = {};
  const eng::Camera* camera = eng::Camera::main(engine);
  DrawBackground(engine, painter, camera);
  // Without a camera the frame is only its background, and projection_ is not touched.
  if (!camera) return;
  projection_ = Projection::Of(*camera, painter.width(), painter.height());
  // Line widths are given for a shorter side of 540 pixels: at 1080 they double, and below 270
  // they stop shrinking at half.
  pixelScale_ = std::max(0.5f, static_cast<float>(std::min(painter.width(), painter.height())) / 540.f);
  // Lines take no part in the sort: they are drawn ahead of every item, whatever their height.
  DrawLines(engine, painter);

  items_.clear();
  auto add = [&](const eng::Component& c, int kind, float lift) {
    const Vec3 p = c.transform().position();
    // Layer is the world height plus the kind's lift, depth the distance in view space. The
    // component is kept as a bare pointer, read back in the loop below within the same call.
    items_.push_back({p.y + lift, projection_.ToView(p).z, kind, &c});
  };
  for (eng::MeshRenderer* r : engine.FindObjectsOfType<eng::MeshRenderer>())
    if (r->enabled() && r->mesh && r->material().color.a > 0 && !IsBackdrop(*r)) add(*r, kMesh, 0);
  for (eng::SkinnedMeshRenderer* r : engine.FindObjectsOfType<eng::SkinnedMeshRenderer>())
    if (r->enabled() && r->sharedMesh() && r->material().color.a > 0) add(*r, kSkinned, 0);
  for (eng::TrailRenderer* t : engine.FindObjectsOfType<eng::TrailRenderer>())
    if (t->enabled() && t->points().size() >= 2) add(*t, kTrail, kTrailLift);
  for (eng::ParticleSystem* ps : engine.FindObjectsOfType<eng::ParticleSystem>())
    if (ps->enabled() && ps->particleCount() > 0 && !UnderCanvas(*ps)) {
      // Particles fly free of their object: order them by the burst's first particle.
      const Vec3 p = ps->particles().front().position;
      items_.push_back({p.y + kParticleLift, projection_.ToView(p).z, kParticles, ps});
    }
  // With no text cache no label is queued, so the kLabel case below can dereference text.
  if (text)
    for (eng::TextMesh* l : engine.FindObjectsOfType<eng::TextMesh>())
      if (l->enabled() && !l->text.empty() && l->color.a > 0) add(*l, kLabel, l->onTop ? kOnTopLift : 0);

  // Stable, so that items equal in layer and depth keep the order they were added in and do not
  // swap from frame to frame.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (std::fabs(a.layer - b.layer) > 1e-3f) return a.layer < b.layer;
    // Farther items come first, and nearer ones cover them.
    return a.depth > b.depth;
  });
  for (const Item& it : items_) {
    switch (it.kind) {
      case kMesh: {
        auto* r = static_cast<const eng::MeshRenderer*>(it.component);
        DrawMesh(*r->mesh, r->transform(), r->material().color, painter);
        break;
      }
      case kSkinned: {
        auto* r = static_cast<const eng::SkinnedMeshRenderer*>(it.component);
        // baked_ is one scratch mesh shared by all skinned renderers; it must be drawn before the
        // next bake overwrites it.
        r->BakeMesh(baked_);
        DrawMesh(baked_, r->transform(), r->material().color, painter);
        break;
      }
      case kTrail: DrawTrail(*static_cast<const eng::TrailRenderer*>(it.component), painter); break;
      case kParticles: DrawParticles(*static_cast<const eng::ParticleSystem*>(it.component), painter); break;
      case kLabel: DrawLabel(*static_cast<const eng::TextMesh*>(it.component), painter, *text); break;
    }
  }
}

void SceneRenderer::DrawBackground(eng::Engine& engine, Painter& painter, const eng::Camera* camera) {
  const eng::Rect screen{0, 0, static_cast<float>(painter.width()), static_cast<float>(painter.height())};
  // The first enabled gradient found fills the screen and ends the search; the camera's colour is
  // used only when there is none.
  for (const eng::BackgroundGradient* g : engine.FindObjectsOfType<eng::BackgroundGradient>()) {
    if (!g->enabled()) continue;
    painter.VerticalGradient(screen, g->top, g->bottom);
    return;
  }
  Color c = camera ? camera->background : Color::Black();
  // Forced opaque, so nothing of the previous contents shows through.
  c.a = 1;
  painter.Rect(screen, c);
}

void SceneRenderer::DrawLines(eng::Engine& engine, Painter& painter) {
  std::vector<Vec2> pts;
  for (const eng::LineRenderer* line : engine.FindObjectsOfType<eng::LineRenderer>()) {
    if (!line->enabled() || line->points.size() < 2 || line->color.a <= 0) continue;
    const Affine world = Affine::Of(line->transform());
    pts.clear();
    bool visible = true;
    // Stops at the first point that cannot be projected, and the line is then dropped whole rather
    // than drawn in part.
    for (size_t i = 0; i < line->points.size() && visible; ++i) {
      Vec2 s;
      visible = projection_.Project(world(line->points[i]), s);
      pts.push_back(s);
    }
    if (visible) painter.Polyline(pts, line->width * pixelScale_, line->color, line->loop);
  }
}

// Fills the triangles, then strokes the mesh's open edges. view_ holds the vertices in view space
// for both passes, so each is transformed once however many triangles share it.
void SceneRenderer::DrawMesh(const eng::Mesh& mesh, const eng::Transform& t, Color color, Painter& painter) {
  const size_t n = mesh.vertices.size();
  if (n == 0 || mesh.triangles.size() < 3) return;
  ++stats_.meshes;
  const Affine world = Affine::Of(t);
  view_.resize(n);
  for (size_t i = 0; i < n; ++i) view_[i] = projection_.ToView(world(mesh.vertices[i]));
  // Vertex colours count only when there is one per vertex, since they are looked up by vertex
  // index.
  const bool shaded = mesh.colors.size() == n;
  std::vector<Vec3> poly(3);
  std::vector<Vec2> screen;
  // The bound ignores an incomplete triple at the end of the index list.
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    // Checking the smallest and largest allowed index here is what lets the lines below index
    // view_ and the colours directly.
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(std::max({a, b, c})) >= n) continue;
    const Vec3 &va = view_[static_cast<size_t>(a)], &vb = view_[static_cast<size_t>(b)],
               &vc = view_[static_cast<size_t>(c)];
    if (va.z >= Projection::kNear && vb.z >= Projection::kNear && vc.z >= Projection::kNear) {
      if (shaded)
        painter.Triangle({projection_.ViewToScreen(va), Times(color, mesh.colors[static_cast<size_t>(a)])},
                         {projection_.ViewToScreen(vb), Times(color, mesh.colors[static_cast<size_t>(b)])},
                         {projection_.ViewToScreen(vc), Times(color, mesh.colors[static_cast<size_t>(c)])});
      else
        painter.Triangle(projection_.ViewToScreen(va), projection_.ViewToScreen(vb), projection_.ViewToScreen(vc),
                         color);
      continue;
    }
    // Part or all of the triangle is nearer than the near plane, where dividing by depth gives no
    // usable point. Clipping comes before projection: one corner cut off leaves four corners, two
    // cut off leave three.
    poly = {va, vb, vc};
    screen.clear();
    for (const Vec3& v : ClipToNear(poly)) screen.push_back(projection_.ViewToScreen(v));
    painter.ConvexPolygon(screen, color);
  }
  if (color.a < 0.99f) return;  // see-through sheets get no outline
  // The outline: edges that belong to one triangle only.
  edges_.clear();
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      int u = mesh.triangles[i + static_cast<size_t>(k)], v = mesh.triangles[i + static_cast<size_t>((k + 1) % 3)];
      // Storing the smaller index first makes an edge equal to itself when the neighbouring
      // triangle runs along it the other way.
      edges_.emplace_back(std::min(u, v), std::max(u, v));
    }
  // Sorting brings equal edges together, so the length of a run is the number of triangles using
  // the edge. Triangles 0 1 2 and 0 2 3 give the pair (0, 2) twice and four other pairs once: the
  // diagonal is skipped and the four sides are drawn. Edges match by index, not position, so a
  // seam with doubled vertices counts as open.
  std::sort(edges_.begin(), edges_.end());
  const Color line = Darker(color, kOutlineShade);
  const float width = 1.5f * pixelScale_;
  for (size_t i = 0; i < edges_.size();) {
    size_t j = i;
    while (j < edges_.size() && edges_[j] == edges_[i]) ++j;
    const auto [u, v] = edges_[i];
    // As u is the smaller index and v the larger, these two tests bound both. The fill loop
    // skipped bad triangles, but their edges were still collected.
    if (j - i == 1 && u >= 0 && static_cast<size_t>(v) < n && u != v) {
      const Vec3 &a = view_[static_cast<size_t>(u)], &b = view_[static_cast<size_t>(v)];
      if (a.z >= Projection::kNear && b.z >= Projection::kNear)
        painter.Line(projection_.ViewToScreen(a), projection_.ViewToScreen(b), width, line);
    }
    // Jumps over the whole run; the loop header has no step of its own.
    i = j;
  }
}

// Draws the trail as a strip of quads, two triangles per segment, each point widened sideways by
// an amount that depends on its place and depth. Needs at least two points, which Draw checks,
// since n - 1 is a divisor.
void SceneRenderer::DrawTrail(const eng::TrailRenderer& trail, Painter& painter) {
  const auto& points = trail.points();
  const size_t n = points.size();
  std::vector<Vec2> at(n);
  std::vector<float> ppu(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 v = projection_.ToView(points[i].position);
    // One point before the near plane drops the whole trail, and it is not counted.
    if (v.z < Projection::kNear) return;
    at[i] = projection_.ViewToScreen(v);
    ppu[i] = projection_.PixelsPerUnit(v.z);
  }
  ++stats_.trails;
  // The head is the newest point (the last); the gradient runs from it (0) to the tail (1).
  auto side = [&](size_t i) {
    // The direction runs from the previous point to the next, clamped at the ends, so neighbouring
    // segments share the same edge at their joint and leave no gap.
    const Vec2 d = (at[std::min(i + 1, n - 1)] - at[i > 0 ? i - 1 : 0]).Normalized();
    const float f = static_cast<float>(i) / static_cast<float>(n - 1);  // 0 tail .. 1 head
    // The direction turned by 90 degrees, times half the width in pixels. With five points the
    // middle one has f = 0.5 and reaches 0.1125 world units to each side.
    return Vec2{-d.y, d.x} * (kTrailWidth * 0.5f * f * ppu[i]);
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const float t0 = 1 - static_cast<float>(i) / static_cast<float>(n - 1);
    const float t1 = 1 - static_cast<float>(i + 1) / static_cast<float>(n - 1);
    const Color c0 = trail.colorGradient.Evaluate(t0), c1 = trail.colorGradient.Evaluate(t1);
    const Vec2 s0 = side(i), s1 = side(i + 1);
    painter.Triangle({at[i] - s0, c0}, {at[i + 1] - s1, c1}, {at[i + 1] + s1, c1});
    painter.Triangle({at[i] - s0, c0}, {at[i + 1] + s1, c1}, {at[i] + s0, c0});
  }
}

void SceneRenderer::DrawParticles(const eng::ParticleSystem& ps, Painter& painter) {
  for (const eng::Particle& p : ps.particles()) {
    const Vec3 v = projection_.ToView(p.position);
    // The lifetime test also guards the division below.
    if (v.z < Projection::kNear || p.lifetime <= 0) continue;
    const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    Color c = p.color;
    c.a *= 1 - life;
    // Fades to nothing while shrinking to half size: midway through its life a particle has half
    // its alpha and a radius of 0.0675 units.
    painter.Circle(projection_.ViewToScreen(v), kParticleRadius * (1 - 0.5f * life) * projection_.PixelsPerUnit(v.z),
                   c);
    ++stats_.particles;
  }
}

// Paints the particles that Draw leaves out. Their positions are used directly as painter
// coordinates, with no projection.
void SceneRenderer::DrawCanvasParticles(eng::Engine& engine, Painter& painter) {
  for (eng::ParticleSystem* ps : engine.FindObjectsOfType<eng::ParticleSystem>()) {
    if (!ps->enabled() || ps->particleCount() == 0) continue;
    const eng::Canvas* canvas = ps->gameObject().GetComponentInParent<eng::Canvas>();
    if (!canvas) continue;
    // The floor keeps particles visible on a canvas scaled very small.
    const float scale = std::max(0.25f, canvas->ScaleFactor());
    for (const eng::Particle& p : ps->particles()) {
      if (p.lifetime <= 0) continue;
      const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
      Color c = p.color;
      // Squaring holds the colour longer than in the world: halfway through, 75 percent of the
      // alpha is left.
      c.a *= 1 - life * life;
      painter.Circle({p.position.x, p.position.y}, 14.f * scale * (1 - 0.5f * life), c);
      ++stats_.particles;
    }
  }
}

void SceneRenderer::DrawLabel(const eng::TextMesh& label, Painter& painter, TextCache& text) {
  const Vec3 v = projection_.ToView(label.transform().position());
  if (v.z < Projection::kNear) return;
  // Text height on screen after scale and distance. The absolute value keeps a mirrored object
  // from giving a negative size.
  const float pixels = label.fontSize * std::fabs(label.transform().lossyScale().x) * projection_.PixelsPerUnit(v.z);
  // Null when the text is under one pixel high or could not be rendered; the label is then
  // skipped.
  const TextTexture* tex = text.Get(label.text, pixels);
  if (!tex) return;
  ++stats_.labels;
  // The cache renders at stepped sizes, so the texture is stretched to the exact one: 100 pixels
  // gets a texture of size 99 and k of about 1.01. This lets a label grow smoothly without a new
  // texture for every size.
  const float k = pixels / static_cast<float>(tex->pixelSize);
  const float w = static_cast<float>(tex->width) * k, h = static_cast<float>(tex->height) * k;
  const Vec2 c = projection_.ViewToScreen(v);
  // Built from an upright rectangle around the projected centre, so a label faces the screen
  // whatever its object's rotation.
  Frame f = Frame::FromRect({c.x - w / 2, c.y - h / 2, w, h});
  if (label.backing.a > 0) {
    const float pad = pixels * 0.18f;
    Color plate = label.backing;
    // The plate fades together with its text.
    plate.a *= label.color.a;
    painter.RoundedRect(Frame::FromRect({c.x - w / 2 - pad, c.y - h / 2, w + 2 * pad, h}), h * 0.45f, plate);
  }
  Frame shadow = f;
  // The offset grows with the text, 2 pixels at size 48, but is at least one so that small text
  // keeps its shadow.
  shadow.origin = f.origin + Vec2{1, -1} * std::max(1.f, pixels / 24.f);
  painter.Texture(tex->texture, tex->uv, shadow, {0, 0, 0, 0.35f * label.color.a});
  painter.Texture(tex->texture, tex->uv, f, label.color);
}

}  // namespace ringmerge::desktop
