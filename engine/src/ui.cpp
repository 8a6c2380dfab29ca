// The UI canvas: rectangles laid out under canvases, graphics and buttons, and the system that
// walks them for drawing and pointer hits.
//
// Sections: helpers / RectTransform / Canvas / graphics, buttons, masks / UiSystem (layout, the
// walk, pointer hits, the draw list) / tweens of UI values.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {

// Compared with QuadArea2, which is twice the area, so the real cut-off is half this value.
// Pointer hits and the draw list both drop quads below it.
constexpr float kMinArea = 1e-6f;

// Keeps a division by a collapsed scale finite. Tiny negative values also become +1e-8, so the
// sign is lost there.
float NonZero(float s) { return std::fabs(s) < 1e-8f ? 1e-8f : s; }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area of a quad.
float QuadArea2(const std::array<Vec2, 4>& q) {
  // Shoelace sum, signed by winding. A unit square in GetWorldCorners order, (0,0) (0,1) (1,1)
  // (1,0), gives 0 - 1 - 1 + 0 = -2; mirroring it gives +2.
  float a = 0;
  for (size_t i = 0; i < 4; ++i) a += Cross(q[i], q[(i + 1) % 4]);
  return a;
}

// Whether p lies inside (or on the edge of) a convex quad of non-zero area.
bool InsideQuad(const std::array<Vec2, 4>& q, Vec2 p) {
  float area = QuadArea2(q);
  if (std::fabs(area) < kMinArea) return false;
  for (size_t i = 0; i < 4; ++i) {
    // The cross product is zero for a point on the edge's line, and the strict comparisons below
    // let it through. Both windings are handled because a negative scale flips the quad.
    float c = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if ((area > 0 && c < 0) || (area < 0 && c > 0)) return false;
  }
  return true;
}

Rect BoundsOf(const std::array<Vec2, 4>& q) {
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const Vec2& v : q) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Parents commit before their children, since a child's anchor reference is measured from its
// parent's rectangle. An object without a RectTransform does not stop the descent; a dead one cuts
// off its whole subtree.
void CommitTree(Object& o, void (*commit)(RectTransform&)) {
  if (!o.IsAlive()) return;
  if (auto* rt = o.GetComponent<RectTransform>()) commit(*rt);
  for (Object* ch : o.children()) CommitTree(*ch, commit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RectTransform
// ---------------------------------------------------------------------------------------------

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Must precede the new anchors: after a change of parent, anchoredPosition() works from the
  // anchors still stored. The anchored position is kept, so the Transform moves with the new
  // reference.
  Absorb();
  anchorMin_ = min;
  anchorMax_ = max;
  NoteShapeChange();
  Write();
  CommitDescendants();
}

void RectTransform::SetPivot(Vec2 p) {
  Absorb();
  pivot_ = p;
  NoteShapeChange();
  Write();
  CommitDescendants();
}

Vec2 RectTransform::anchoredPosition() const {
  // Before the first Write() there is no written state to compare the Transform with, so the
  // stored value is the answer.
  if (!written_) return anchoredPosition_;
  Vec3 lp = transform().localPosition();
  Vec2 local{lp.x, lp.y};
  // Someone else moved the Transform (or the object changed parents): the Transform is right.
  if (gameObject().parent() != writtenParent_) return local - AnchorReference();
  // Measured from the reference used at the last write. With reference 20 and anchored 10 the
  // written local is 30; if other code moves it to 45, the anchored position becomes 25.
  if (local != writtenLocal_) return local - writtenReference_;
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Absorb();
  anchoredPosition_ = p;
  // No shape note and no descendant commit: the position does not enter rect(), and children are
  // placed relative to that rectangle.
  Write();
}

void RectTransform::SetSizeDelta(Vec2 s) {
  Absorb();
  sizeDelta_ = s;
  NoteShapeChange();
  Write();
  CommitDescendants();
}

// Solves the formula of rect() for sizeDelta on one axis. With anchors 0 to 1 in a parent 200
// wide, asking for 150 gives a delta of 150 - 200 = -50. Without a parent rectangle the delta is
// the size itself.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  RectTransform* p = parentRect();
  Vec2 parentSize = p ? p->size() : Vec2{};
  Vec2 s = sizeDelta_;
  if (axis == RectAxis::Horizontal) s.x = size - (anchorMax_.x - anchorMin_.x) * parentSize.x;
  else s.y = size - (anchorMax_.y - anchorMin_.y) * parentSize.y;
  SetSizeDelta(s);
}

Rect RectTransform::rect() const {
  RectTransform* p = parentRect();  // brings foundAt_ up to date
  // The cached rectangle holds while both stamps match, so code that changes anchors, pivot or
  // size has to call NoteShapeChange(), as the setters do.
  if (rectShapeAt_ == shapeChanges_ && rectFoundAt_ == foundAt_) return rect_;
  Vec2 parentSize = p ? p->size() : Vec2{};
  float w = (anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x;
  float h = (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y;
  // Local coordinates with the pivot at the origin: 100 x 40 with pivot (0.5, 0.5) gives x -50, y
  // -20.
  rect_ = {-pivot_.x * w, -pivot_.y * h, w, h};
  rectShapeAt_ = shapeChanges_;
  rectFoundAt_ = foundAt_;
  return rect_;
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  Rect r = rect();
  const Transform& t = transform();
  auto world = [&t](float x, float y) {
    Vec3 v = t.TransformPoint({x, y, 0});
    return Vec2{v.x, v.y};
  };
  // CollectDrawList relies on this order: corner 0 to corner 3 is the bottom edge, from which it
  // takes the rotation.
  return {world(r.x, r.y), world(r.x, r.y + r.height), world(r.x + r.width, r.y + r.height), world(r.x + r.width, r.y)};
}

Rect RectTransform::GetWorldRect() const { return BoundsOf(GetWorldCorners()); }

RectTransform* RectTransform::parentRect() const {
  if (foundAt_ != Object::StructureChanges()) Refind();
  return parentRect_;
}

// Only the immediate parent counts: a plain object in between leaves parentRect_ null. rootCanvas_
// stays null for a nested canvas, which is then laid out like an ordinary rectangle.
void RectTransform::Refind() const {
  Object* p = gameObject().parent();
  parentRect_ = p ? p->GetComponent<RectTransform>() : nullptr;
  Canvas* canvas = GetComponent<Canvas>();
  rootCanvas_ = canvas && canvas->isRootCanvas() ? canvas : nullptr;
  foundAt_ = Object::StructureChanges();
}

void RectTransform::ForceUpdate(bool withChildren) {
  Commit();
  if (withChildren) CommitDescendants();
}

// The point, in the parent's local space, from which the anchored position is measured: the
// pivot's fraction of the way between the anchors. With a parent 200 wide and centred (x -100),
// anchors 0 to 0.5 and pivot 0.5, the fraction is 0.25 and the reference x is -50. Without a
// parent rectangle it is the origin.
Vec2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {};
  Rect pr = p->rect();
  float ax = mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x);
  float ay = mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y);
  return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

// Takes in a move made directly on the Transform; otherwise the next Write() would undo it.
void RectTransform::Absorb() { anchoredPosition_ = anchoredPosition(); }

void RectTransform::Write() {
  Transform& t = transform();
  Object* parent = gameObject().parent();
  // rootCanvas_ is read directly below, so it has to be brought up to date first.
  if (foundAt_ != Object::StructureChanges()) Refind();
  if (Canvas* canvas = rootCanvas_) {
    // A root canvas covers the screen: centred, unrotated, s pixels per canvas unit.
    Vec2 screen = engine().Service<UiSystem>().screenSize();
    float s = canvas->ScaleFactor();
    const Vec2 centre{0.5f, 0.5f};
    const Vec2 size = screen / s;
    // Compared first so that repeated layouts at an unchanged screen size do not count as shape
    // changes and discard cached rectangles. A 1080 x 1920 screen at s = 2 gives a size of 540 x
    // 960.
    if (anchorMin_ != centre || anchorMax_ != centre || pivot_ != centre || sizeDelta_ != size) {
      anchorMin_ = anchorMax_ = pivot_ = centre;
      sizeDelta_ = size;
      NoteShapeChange();
    }
    anchoredPosition_ = {};
    t.SetRotation(Quat::Identity());
    t.SetPosition({screen.x / 2, screen.y / 2, 0});
    Vec3 ps = parent ? parent->transform().lossyScale() : Vec3::One();
    // Divides out the parent's scale so that the world scale comes to s: under a parent scaled by
    // 2, s = 3 is written as 1.5.
    t.SetLocalScale({s / NonZero(ps.x), s / NonZero(ps.y), 1 / NonZero(ps.z)});
    // The position was set in world space, so the local one is read back for later comparison.
    // Using it as the reference too makes the anchored position zero.
    Vec3 lp = t.localPosition();
    writtenLocal_ = writtenReference_ = {lp.x, lp.y};
  } else {
    writtenReference_ = AnchorReference();
    writtenLocal_ = writtenReference_ + anchoredPosition_;
    // Layout owns x and y only; the depth set by others is kept.
    t.SetLocalPosition({writtenLocal_.x, writtenLocal_.y, t.localPosition().z});
  }
  writtenParent_ = parent;
  written_ = true;
}

void RectTransform::CommitDescendants() {
  for (Object* ch : gameObject().children()) CommitTree(*ch, [](RectTransform& rt) { rt.Commit(); });
}

// ---------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------

void Canvas::SetScaleMode(CanvasScaleMode m) {
  scaleMode_ = m;
  Refresh();
}
void Canvas::SetReferenceResolution(Vec2 r) {
  referenceResolution_ = r;
  Refresh();
}
void Canvas::SetMatchWidthOrHeight(float m) {
  match_ = mathf::Clamp01(m);
  Refresh();
}
void Canvas::SetScaleFactor(float s) {
  constantScale_ = s;
  Refresh();
}

float Canvas::ScaleFactor() const {
  // A zero or negative constant would break the divisions by the scale, so it counts as 1.
  if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScale_ > 0 ? constantScale_ : 1;
  Vec2 screen = engine().Service<UiSystem>().screenSize();
  // A missing reference axis takes the screen's own length, which makes its ratio 1.
  float rw = referenceResolution_.x > 0 ? referenceResolution_.x : screen.x;
  float rh = referenceResolution_.y > 0 ? referenceResolution_.y : screen.y;
  // The smaller ratio lets the whole reference area fit: ratios 2 and 1.6 give 1.6.
  if (scaleMode_ == CanvasScaleMode::Expand) return std::min(screen.x / rw, screen.y / rh);
  float lw = std::log2(screen.x / rw), lh = std::log2(screen.y / rh);
  // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
  // match 0.5 give 1, where a linear blend gives 1.25. Match 0 follows the width, 1 the height.
  return std::exp2(lw + (lh - lw) * match_);
}

Vec2 Canvas::CanvasSize() const { return engine().Service<UiSystem>().screenSize() / ScaleFactor(); }

// An ancestor canvas counts even when disabled, since only its presence is tested.
bool Canvas::isRootCanvas() const {
  for (Object* o = gameObject().parent(); o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::Refresh() {
  // ForceUpdate(true) over the list kept of the tree.
  RectTransform* rt = rectTransform();
  if (!rt) return;
  rt->ForceUpdate(false);
  for (RectTransform* d : Descendants()) d->ForceUpdate(false);
}

// The list is rebuilt only after the object structure changes, and runs parents first, the order
// Refresh() needs. The returned reference shows the new contents after a rebuild, so don't change
// the structure while iterating over it.
const std::vector<RectTransform*>& Canvas::Descendants() const {
  if (descendantsAt_ == Object::StructureChanges()) return descendants_;
  descendants_.clear();
  auto collect = [this](auto& self, const Object& o) -> void {
    if (!o.IsAlive()) return;
    if (auto* rt = o.GetComponent<RectTransform>()) descendants_.push_back(rt);
    for (const Object* ch : o.children()) self(self, *ch);
  };
  for (const Object* ch : gameObject().children()) collect(collect, *ch);
  descendantsAt_ = Object::StructureChanges();
  return descendants_;
}

void Canvas::Awake() {
  // Comes first because Refresh() does nothing without a RectTransform.
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  engine().Service<UiSystem>().Register(this);
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// Graphics, buttons, masks
// ---------------------------------------------------------------------------------------------

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

// Any enabled CanvasGroup from the button's own object up to the root can veto; a disabled group
// has no say.
bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (const Object* o = &gameObject(); o; o = o->parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->isActiveAndEnabled() && !g->interactable) return false;
  return true;
}

bool Button::Click() {
  // A paused application takes no clicks, from the pointer or from a driver.
  if (!IsInteractable() || engine().applicationPaused()) return false;
  // Recorded before the events are raised, so the click precedes whatever its handlers do.
  TapInput({InputRecord::Kind::Click, {}, KeyCode::A, false, &gameObject()});
  onClickBegin.Raise();
  onClick.Raise();
  onClickEnd.Raise();
  return true;
}

RectTransform* SoftMask::SourceRect() const {
  if (RectTransform* s = source.get()) return s;
  return GetComponent<RectTransform>();
}

bool UiClip::Passes(Vec2 p) const {
  bool inside;
  if (shape == MaskShape::Rectangle) {
    inside = bounds.Contains(p);
  } else {
    Vec2 c = bounds.center();
    float rx = bounds.width / 2, ry = bounds.height / 2;
    // An empty ellipse contains nothing and would divide by zero below; inverted, it lets every
    // point pass.
    if (rx <= 0 || ry <= 0) {
      inside = false;
    } else {
      float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
      // For bounds 100 x 50 at the origin, (90, 25) gives 0.64 and is inside, while (90, 45) gives
      // 0.64 + 0.64 = 1.28 and is outside.
      inside = dx * dx + dy * dy <= 1;
    }
  }
  return inside != invert;
}

// ---------------------------------------------------------------------------------------------
// UiSystem
// ---------------------------------------------------------------------------------------------

void UiSystem::SetScreenSize(int width, int height) {
  // At least one pixel per axis, because ScaleFactor() divides by these values and takes
  // logarithms of them.
  screen_ = {static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))};
  Layout();
}

void UiSystem::Register(Canvas* canvas) {
  if (!canvas) return;
  // A canvas registered twice would be walked, and so drawn, twice.
  for (auto& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

std::vector<Canvas*> UiSystem::RootCanvases() {
  // Drops references to canvases that are gone before the loops below dereference them.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> roots;
  for (auto& c : canvases_)
    if (c->isRootCanvas()) roots.push_back(c.get());
  // Stable, so canvases of equal sortingOrder keep their registration order, which decides which
  // is drawn on top.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

void UiSystem::Layout() {
  for (Canvas* c : RootCanvases()) c->Refresh();
}

// Lists enabled graphics back to front: parents before children, earlier siblings before later
// ones. RaycastAll reads it backwards to get the topmost first.
std::vector<UiSystem::Entry> UiSystem::Walk() {
  std::vector<Entry> out;
  struct State {
    float alpha;
    bool blocks;
    std::vector<UiClip> clips;
  };
  // The state is passed by value, so groups and masks reach an object's own graphics and its
  // descendants but never its siblings.
  auto visit = [&out](auto& self, Object& o, State st, int order) -> void {
    if (!o.IsAlive() || !o.activeInHierarchy()) return;
    // Groups and masks count for every graphic of the object, whatever the component order.
    o.ForEachComponent<CanvasGroup>([&st](CanvasGroup* g) {
      if (g->enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. Blocking, once switched off,
        // cannot be switched on again further down.
        st.alpha *= g->alpha;
        st.blocks = st.blocks && g->blocksRaycasts;
      }
      return false;
    });
    // The clip takes the world bounding box of the source, so a rotated mask clips to the upright
    // box around it.
    o.ForEachComponent<SoftMask>([&st](SoftMask* m) {
      if (m->enabled())
        if (RectTransform* src = m->SourceRect()) st.clips.push_back({m->shape, src->GetWorldRect(), m->invert});
      return false;
    });
    o.ForEachComponent<Graphic>([&](Graphic* g) {
      if (g->enabled())
        if (RectTransform* rt = g->rectTransform()) out.push_back({g, rt, order, st.alpha, st.blocks, st.clips});
      return false;
    });
    for (Object* ch : o.children()) self(self, *ch, st, order);
  };
  // Nested canvases are reached through their root and their graphics carry the root's
  // sortingOrder; their own is not consulted.
  for (Canvas* c : RootCanvases())
    if (c->isActiveAndEnabled()) visit(visit, c->gameObject(), State{1, true, {}}, c->sortingOrder);
  return out;
}

std::vector<Graphic*> UiSystem::RaycastAll(Vec2 p) {
  // Walk() and the corner tests read world positions, so layout has to be current first.
  Layout();
  auto entries = Walk();
  std::vector<Graphic*> hits;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // Alpha is not tested: a fully transparent graphic still takes hits.
    if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
    if (!InsideQuad(it->rect->GetWorldCorners(), p)) continue;
    if (!std::all_of(it->clips.begin(), it->clips.end(), [p](const UiClip& c) { return c.Passes(p); })) continue;
    hits.push_back(it->graphic);
  }
  return hits;
}

Button* UiSystem::FindButtonAt(Vec2 p) {
  auto hits = RaycastAll(p);
  if (hits.empty()) return nullptr;
  // Only the topmost hit is followed, so a graphic without a button above it hides the buttons
  // beneath. The nearest enabled button wins even if it is not interactable; Click() then refuses,
  // and no button further up is tried.
  for (Object* o = &hits.front()->gameObject(); o; o = o->parent())
    for (Button* b : o->GetComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

bool UiSystem::Press(Vec2 p) {
  Button* b = FindButtonAt(p);
  return b && b->Click();
}

const SpriteArt* UiSystem::FindSprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<UiDrawItem> UiSystem::CollectDrawList() {
  Layout();
  std::vector<UiDrawItem> items;
  for (Entry& e : Walk()) {
    UiDrawItem item;
    item.color = e.graphic->color;
    // Group alpha is applied to the item's copy, leaving the graphic's own color untouched.
    item.color.a *= e.alpha;
    if (item.color.a <= 0) continue;
    item.corners = e.rect->GetWorldCorners();
    if (std::fabs(QuadArea2(item.corners)) < kMinArea) continue;
    item.kind = e.graphic->kind();
    // kind() alone decides the cast, and everything other than Text is treated as an Image. A
    // further kind needs its own branch here.
    if (item.kind == GraphicKind::Text) {
      auto* t = static_cast<const Text*>(e.graphic);
      if (t->text.empty()) continue;
      item.text = t->text;
      item.font = t->font;
      item.alignment = t->alignment;
      // Size in screen pixels: 24 at a world scale of 2 gives 48. The absolute value keeps
      // mirrored text positive.
      item.fontPixels = static_cast<float>(t->fontSize) * std::fabs(e.rect->transform().lossyScale().y);
    } else {
      auto* img = static_cast<const Image*>(e.graphic);
      item.sprite = img->sprite;
      // Null for a name that is not registered; the item is still emitted.
      item.art = FindSprite(img->sprite);
      item.imageType = img->type;
    }
    item.graphic = e.graphic;
    item.sortingOrder = e.sortingOrder;
    item.bounds = BoundsOf(item.corners);
    // The bottom edge from left to right; an edge pointing straight up, (0, 10), gives 90 degrees.
    Vec2 bottom = item.corners[3] - item.corners[0];
    item.rotation = std::atan2(bottom.y, bottom.x) * kRad2Deg;
    item.clips = std::move(e.clips);
    items.push_back(std::move(item));
  }
  return items;
}

RectTransform* NewUiObject(Engine& engine, std::string name, Object* parent) {
  Object* o = engine.CreateObject(std::move(name), parent);
  return o->AddComponent<RectTransform>();
}

// ---------------------------------------------------------------------------------------------
// Tweens
// ---------------------------------------------------------------------------------------------

namespace tweens {

Tween DoAnchorPos(RectTransform& rt, Vec2 end, float d) {
  // The closures hold a plain pointer, which does not keep the transform alive.
  RectTransform* p = &rt;
  return ToVec2(
      *p, [p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, end, d);
}

Tween DoAnchorPosX(RectTransform& rt, float endX, float d) {
  RectTransform* p = &rt;
  return ToFloat(
      *p, [p] { return p->anchoredPosition().x; },
      [p](float x) {
        // Reads y afresh at each step, so an X tween and a Y tween can run on the same transform
        // together.
        p->SetAnchoredPosition({x, p->anchoredPosition().y});
      },
      endX, d);
}

Tween DoAnchorPosY(RectTransform& rt, float endY, float d) {
  RectTransform* p = &rt;
  return ToFloat(
      *p, [p] { return p->anchoredPosition().y; },
      [p](float y) {
        p->SetAnchoredPosition({p->anchoredPosition().x, y});
      },
      endY, d);
}

Tween DoSizeDelta(RectTransform& rt, Vec2 end, float d) {
  RectTransform* p = &rt;
  // Each step goes through SetSizeDelta, which also repositions all descendants.
  return ToVec2(
      *p, [p] { return p->sizeDelta(); }, [p](Vec2 v) { p->SetSizeDelta(v); }, end, d);
}

Tween DoFade(Graphic& g, float endAlpha, float d) {
  Graphic* p = &g;
  return ToFloat(
      *p, [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, endAlpha, d);
}

Tween DoColor(Graphic& g, Color end, float d) {
  Graphic* p = &g;
  // Writes alpha as well, so it competes with a DoFade running on the same graphic.
  return ToColor(
      *p, [p] { return p->color; }, [p](Color c) { p->color = c; }, end, d);
}

Tween DoFade(CanvasGroup& g, float endAlpha, float d) {
  CanvasGroup* p = &g;
  // Changes only the group; Walk() multiplies the alpha into the graphics below when the next draw
  // list is collected.
  return ToFloat(
      *p, [p] { return p->alpha; }, [p](float a) { p->alpha = a; }, endAlpha, d);
}

}  // namespace tweens
}  // namespace eng
