// User interface: canvases, rectangle layout, graphics, buttons, masks and the pointer ray cast.
//
// Coordinates
//   - Screen space: pixels, origin at the bottom-left corner of the window, y up (the same space
//     as InputState::mousePosition and Touch::position). The screen size lives in the per-engine
//     UiSystem service (default 1080 x 1920, portrait).
//   - The world space of every object under a root Canvas IS screen space. A root canvas places
//     its own object at the centre of the screen with world scale (s, s, 1), s being its scale
//     factor, so Transform::position() of any interface object is its pivot in screen pixels, and
//     Transform::SetPosition() moves it there (its anchoredPosition follows).
//   - Canvas units: the local units of the canvas, in which layouts are authored. A canvas with
//     ScaleWithScreenSize and reference resolution 1080 x 1920 is 1080 x 1920 canvas units on a
//     1080 x 1920 screen; on other screens it grows or shrinks by 1 / s.
//
// Layout
//   A RectTransform's rectangle is placed inside its parent's rectangle (the parent object's
//   RectTransform; a parent without one counts as an empty rectangle at the parent's origin).
//   anchorMin/anchorMax are fractions of the parent rectangle; the rectangle's size is
//   (anchorMax - anchorMin) * parentSize + sizeDelta; its pivot (a fraction of its own size) sits
//   at the anchor reference point (the anchors interpolated by the pivot) plus anchoredPosition.
//   The object's Transform local position is kept equal to that pivot point relative to the
//   parent's pivot; the local scale and the rotation about z apply on top, around the pivot.
//   Changing a rectangle's size, anchors or pivot re-lays its descendants at once; writing the
//   Transform's position directly is picked up as a new anchoredPosition.
//
// Drawing and ray casts walk root canvases by sortingOrder (ties: the order in which they were
// created), and inside a canvas depth first: parents before children, siblings in order. Later
// means on top. Only active objects with enabled components take part.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/event.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/tween.h"

namespace eng {

class Canvas;
class Graphic;
class Button;

// An axis-aligned rectangle: its minimum corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vec2 min() const { return {x, y}; }                   // bottom-left corner
  Vec2 max() const { return {x + width, y + height}; }  // top-right corner
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// One axis of a rectangle.
enum class RectAxis { Horizontal, Vertical };

// A rectangle in its parent's rectangle; the layout part of every interface object. New ones are
// 100 x 100, centred, and lay themselves out at creation (a Transform position written before
// that is not kept). A root canvas drives its own RectTransform: it always fills the screen.
class RectTransform : public Component {
 public:
  // Anchors: fractions of the parent rectangle, (0, 0) its bottom-left, (1, 1) its top-right.
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchors(Vec2 min, Vec2 max);
  // The point the rectangle is placed and scaled by, as a fraction of its own size.
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 p);
  // The pivot's offset from the anchor reference point, in canvas units.
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Size beyond the anchors' span: the full size for equal anchors, an inset for stretched ones.
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s);
  // Sets the size along one axis as it results, keeping anchors and pivot.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);

  // The rectangle in its own local units, relative to its pivot (x, y = -pivot * size).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }  // rect().size()
  // The corners in screen pixels: bottom-left, top-left, top-right, bottom-right (scale and
  // rotation of the object and its ancestors included).
  std::array<Vec2, 4> GetWorldCorners() const;
  // The axis-aligned bounds of the world corners, in screen pixels.
  Rect GetWorldRect() const;

  // The RectTransform of the parent object, if it has one.
  RectTransform* parentRect() const;

  // Re-lays this rectangle (and, with children, its descendants) from its layout values now.
  // The setters and the UiSystem do this themselves; it is needed only after changes the layout
  // cannot see, such as adding a RectTransform to a parent after its children were laid out.
  void ForceUpdate(bool withChildren = true);

  void Awake() override { Commit(); }  // lays itself out in its parent

 private:
  void Absorb();  // takes a direct write of the Transform's position into the layout
  void Write();   // writes the layout into the Transform
  void Commit() {
    Absorb();
    Write();
  }
  void CommitDescendants();
  Vec2 AnchorReference() const;  // anchor reference point in the parent's local units
  void Refind() const;           // fills the lookups below from the scene as it is now
  static void NoteShapeChange() { ++shapeChanges_; }

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  // What the last Write produced, to tell our own writes from someone else's.
  bool written_ = false;
  Vec2 writtenLocal_{};
  Vec2 writtenReference_{};
  const Object* writtenParent_ = nullptr;  // identity only, never dereferenced
  // Looked up once per value of Object::StructureChanges() (a parent changed, a component was
  // added or destroyed): the parent object's RectTransform, and this object's Canvas when it
  // is a root canvas. Both are alive while the value reads the same.
  mutable std::uint64_t foundAt_ = 0;
  mutable RectTransform* parentRect_ = nullptr;
  mutable Canvas* rootCanvas_ = nullptr;
  // rect() as last computed, good while no rectangle's anchors, pivot or size changed
  // (shapeChanges_) and the structure stands.
  static inline std::uint64_t shapeChanges_ = 1;
  mutable std::uint64_t rectShapeAt_ = 0, rectFoundAt_ = 0;
  mutable Rect rect_;
};

// How a canvas maps canvas units to screen pixels.
enum class CanvasScaleMode {
  ConstantPixelSize,    // s = scaleFactor
  ScaleWithScreenSize,  // s from the reference resolution, blended by matchWidthOrHeight
  Expand                // the larger s at which the whole reference resolution fits on the screen
};

// The root of an interface tree: fills the screen, scales its layout, stacks by sortingOrder.
// A Canvas under another Canvas is part of that one's tree and lays out like a plain rectangle.
class Canvas : public Component {
 public:
  int sortingOrder = 0;  // higher draws above and is hit first

  CanvasScaleMode scaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode m);
  // The screen size the layout was authored for (ScaleWithScreenSize); default 1080 x 1920.
  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r);
  // 0 scales by the width ratio, 1 by the height ratio, between them logarithmically; default 0.5.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);
  // Pixels per canvas unit in ConstantPixelSize mode; default 1.
  float scaleFactorSetting() const { return constantScale_; }
  void SetScaleFactor(float s);

  float ScaleFactor() const;                                                      // pixels per canvas unit now
  Vec2 CanvasSize() const;                                                        // the screen in canvas units
  bool isRootCanvas() const;                                                      // no Canvas on any ancestor
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }  // its own

  // Re-lays the whole tree (done on screen size changes and by the setters above).
  void Refresh();

  void Awake() override;  // adds a RectTransform when missing, registers, lays the tree out

 private:
  // Every RectTransform below this canvas's object, depth first, parents before children,
  // siblings in order, without destroyed objects and what is under them: made again once
  // Object::StructureChanges() moved, so every entry is alive while it reads the same.
  const std::vector<RectTransform*>& Descendants() const;
  mutable std::vector<RectTransform*> descendants_;
  mutable std::uint64_t descendantsAt_ = 0;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution_{1080, 1920};
  float match_ = 0.5f;
  float constantScale_ = 1;
};

// Alpha, interaction and ray cast blocking for a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;             // multiplies the alpha of every graphic in the subtree
  bool interactable = true;    // false makes every button in the subtree non-interactable
  bool blocksRaycasts = true;  // false lets the pointer through every graphic in the subtree
};

// What a graphic draws.
enum class GraphicKind { Image, Text };

// Something drawn in a rectangle: the base of images and text labels. Needs a RectTransform on
// its object (added at creation when missing); without one it is neither drawn nor hit.
class Graphic : public Component {
 public:
  Color color = Color::White();  // tint; its alpha is the opacity
  bool raycastTarget = true;     // whether the pointer ray cast can hit it

  virtual GraphicKind kind() const = 0;  // image or text
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  void Awake() override;  // adds a RectTransform when missing
};

// How an image fills its rectangle.
enum class ImageType { Simple };  // the sprite stretched over the rectangle

// A sprite (or a plain colour rectangle when sprite is empty).
class Image : public Graphic {
 public:
  std::string sprite;  // sprite name, resolved by the renderer
  ImageType type = ImageType::Simple;

  GraphicKind kind() const override { return GraphicKind::Image; }
};

// Where text sits in its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A text label.
class Text : public Graphic {
 public:
  std::string text;
  std::string font;   // font name, resolved by the renderer; empty for the default font
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;

  GraphicKind kind() const override { return GraphicKind::Text; }
};

// A clickable element. The pointer reaches it through any graphic on its object or below it.
class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;             // raised by every accepted click
  Event<> onClickBegin;        // raised just before onClick's handlers run
  Event<> onClickEnd;          // and just after they all have (a click sound decides here)
  Ref<Graphic> targetGraphic;  // the graphic that shows the button; see TargetGraphic()

  // The target graphic, or else the first graphic on the button's own object.
  Graphic* TargetGraphic() const;
  // interactable, active and enabled, and no CanvasGroup above it switches interaction off.
  bool IsInteractable() const;
  // Raises onClick when IsInteractable(); returns whether it did.
  bool Click();
};

// Shape of a mask.
enum class MaskShape { Ellipse, Rectangle };

// Clips the graphics on its object and below it to a shape: the ellipse (or rectangle) inscribed
// in the world bounds of source's rectangle (its own when source is empty), so scaling the source
// scales the shape. Inverted, it shows only what lies outside the shape. Off while disabled.
class SoftMask : public Component {
 public:
  MaskShape shape = MaskShape::Ellipse;
  bool invert = false;
  Ref<RectTransform> source;

  RectTransform* SourceRect() const;  // source, or else its own rectangle
};

// A clip region handed to the renderer, in screen pixels.
struct UiClip {
  MaskShape shape = MaskShape::Ellipse;
  Rect bounds;                // the shape is inscribed in these bounds
  bool invert = false;        // keep the outside instead of the inside
  bool Passes(Vec2 p) const;  // whether a point survives this clip
};

// A sprite painted from colours instead of an image: vertical stripes spread over the colours
// (a palette's swatch; none: the tint alone), and with ticked a tick in a white disc at the top
// right corner. Defined by name on the UiSystem.
struct SpriteArt {
  std::vector<Color> stripes;
  bool ticked = false;
};

// One graphic to draw, in screen pixels.
struct UiDrawItem {
  GraphicKind kind = GraphicKind::Image;
  const Graphic* graphic = nullptr;  // valid until the end of the frame
  int sortingOrder = 0;              // of its root canvas
  std::array<Vec2, 4> corners{};     // bottom-left, top-left, top-right, bottom-right
  Rect bounds;                       // axis-aligned bounds of the corners
  float rotation = 0;                // degrees, counter-clockwise, of the bottom edge
  Color color;                       // alpha multiplied by the CanvasGroups above it
  std::string sprite;                // images
  const SpriteArt* art = nullptr;    // the art defined for the sprite, or null; valid for the frame
  ImageType imageType = ImageType::Simple;
  std::string text;  // texts
  std::string font;
  float fontPixels = 0;  // font size on screen
  TextAnchor alignment = TextAnchor::MiddleCenter;
  std::vector<UiClip> clips;  // every enabled SoftMask above it, outermost first
};

// Per-engine interface service: screen size, canvases, ray casts and the draw walk.
class UiSystem : public EngineService {
 public:
  explicit UiSystem(Engine&) {}  // created by Engine::Service

  // Window size in pixels (values below 1 count as 1); re-lays every canvas.
  void SetScreenSize(int width, int height);
  Vec2 screenSize() const { return screen_; }  // pixels

  // Every graphic under a screen point that the pointer can hit, topmost first.
  std::vector<Graphic*> RaycastAll(Vec2 screenPixels);
  // Whether the pointer at a screen point is over any element it can hit.
  bool IsPointerOverUI(Vec2 screenPixels) { return !RaycastAll(screenPixels).empty(); }
  // The first active and enabled Button on the topmost hit graphic's object or its ancestors;
  // null when nothing is hit or the topmost hit belongs to no button (it blocks the pointer).
  Button* FindButtonAt(Vec2 screenPixels);
  // A pointer click: clicks the button FindButtonAt finds if it is interactable. Returns whether
  // a button was clicked.
  bool Press(Vec2 screenPixels);

  // Every visible graphic (alpha above 0, non-empty area, and text for labels) in draw order.
  std::vector<UiDrawItem> CollectDrawList();

  // The sprite of that name is painted from art (an earlier definition is replaced).
  void DefineSprite(const std::string& name, SpriteArt art) { sprites_[name] = std::move(art); }
  const SpriteArt* FindSprite(const std::string& name) const;  // null when the name has no art

  // Re-lays every canvas tree; the queries above do it first.
  void Layout();

  // Root canvases in draw order (lowest sortingOrder first), active or not.
  std::vector<Canvas*> RootCanvases();

  void Register(Canvas* canvas);  // called by Canvas at creation

 private:
  struct Entry {
    Graphic* graphic;
    RectTransform* rect;
    int sortingOrder;
    float alpha;
    bool blocksRaycasts;
    std::vector<UiClip> clips;
  };
  std::vector<Entry> Walk();

  Vec2 screen_{1080, 1920};
  std::vector<Ref<Canvas>> canvases_;
  std::map<std::string, SpriteArt> sprites_;  // a node map: an item's art stays where it is
};

// An object with a RectTransform, for building interface trees in code.
RectTransform* NewUiObject(Engine& engine, std::string name, Object* parent = nullptr);

namespace tweens {

// Interface tweens, each owned by the component it animates.
Tween DoAnchorPos(RectTransform& rt, Vec2 end, float duration);
Tween DoAnchorPosX(RectTransform& rt, float endX, float duration);  // y stays free
Tween DoAnchorPosY(RectTransform& rt, float endY, float duration);  // x stays free
Tween DoSizeDelta(RectTransform& rt, Vec2 end, float duration);
Tween DoFade(Graphic& g, float endAlpha, float duration);
Tween DoColor(Graphic& g, Color end, float duration);
Tween DoFade(CanvasGroup& g, float endAlpha, float duration);

}  // namespace tweens
}  // namespace eng
