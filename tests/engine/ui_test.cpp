/*
 * Checks how the UI lays out rectangles, casts rays, routes clicks, animates anchors and builds
 * its draw list, using real canvases in an engine supplied by the fixture. Helpers build a canvas,
 * then rectangles and images below it. The tests change that scene and compare pixel rectangles,
 * object names or click counts with values worked out by hand for a 1080 x 1920 screen, y growing
 * upward from the bottom-left corner. Many queries come straight after a change with no frame run
 * in between, so a result that lags behind the scene fails here.
 */
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using eng::Button;
using eng::Canvas;
using eng::Graphic;
using eng::Image;
using eng::Object;
using eng::Rect;
using eng::RectTransform;
using eng::Text;
using eng::UiSystem;
using eng::Vec2;
using eng::Vec3;

// Layout values of one rectangle, in the order a builder would write them.
struct RectLayout {
  // Anchors are fractions of the parent rectangle: (0, 0) is its bottom-left and (1, 1) its
  // top-right. Designated initializers must follow the declaration order, so moving a field breaks
  // the calls that name several.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  // A fraction of the rectangle's own size. This is the point that pos places relative to the
  // anchors.
  Vec2 pivot{0.5f, 0.5f};
  Vec2 pos{};
  // Added to the span between the anchors. With equal anchors the span is zero and this is the
  // size itself; with anchors 0 to 1 in a 1080 wide parent, -100 gives a width of 980.
  Vec2 size{100, 100};
  float scale = 1;
};

// The size must be zeroed here, because the default of 100 would make the rectangle 100 units
// larger than its parent on both axes.
const RectLayout kFull{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}};

// Scene builders shared by the tests. The raw pointers they return belong to objects in the
// fixture's engine, and nothing here deletes them.
class UiTest : public ::testing::Test, protected testing_support::EngineFixture {
 protected:
  UiSystem& ui() { return engine().Service<UiSystem>(); }

  // Creates the object without a parent, so the canvas starts as a root. Siblings and canvases are
  // told apart later by name, and stacking between canvases by sortingOrder.
  Canvas* NewCanvas(const std::string& name, int sortingOrder = 0) {
    auto* c = engine().CreateObject(name)->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }
  // Applies the layout through the setters, so a test exercises the same path as code that changes
  // a rectangle later. The parent must already exist; the scale goes on x and y while z stays 1.
  RectTransform* NewRect(Object& parent, const RectLayout& s, const std::string& name = "rect") {
    auto* rt = eng::NewUiObject(engine(), name, &parent);
    rt->SetAnchors(s.anchorMin, s.anchorMax);
    rt->SetPivot(s.pivot);
    rt->SetSizeDelta(s.size);
    rt->SetAnchoredPosition(s.pos);
    rt->transform().SetLocalScale({s.scale, s.scale, 1});
    return rt;
  }
  // Uses one string as both object name and sprite, so hit tests can look for the name and draw
  // list checks for the sprite.
  Image* NewImage(Object& parent, const RectLayout& s, const std::string& name) {
    auto* img = NewRect(parent, s, name)->gameObject().AddComponent<Image>();
    img->sprite = name;
    return img;
  }
  // A 100 x 100 image centred on a screen point of a full-screen canvas at scale 1.
  Image* ImageAt(Object& parent, Vec2 centre, const std::string& name) {
    // With both anchors at the bottom-left and the pivot in the middle, the anchored position is
    // the centre in screen pixels. Centre (540, 480) covers x 490 to 590 and y 430 to 530. A
    // parent that does not fill the screen, or a canvas scale other than 1, would break this.
    return NewImage(parent, {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pos = centre}, name);
  }
  // Keeps the order of the ray cast, topmost first, so a comparison checks the stacking as well as
  // the set of hits.
  std::vector<std::string> HitNames(Vec2 p) {
    std::vector<std::string> names;
    for (Graphic* g : ui().RaycastAll(p)) names.push_back(g->name());
    return names;
  }
};

// The tolerance of a thousandth of a pixel leaves room for float rounding: near 1920 neighbouring
// floats are about 0.00012 apart. The trace puts the case name into a failure of whichever side is
// wrong.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// --- layout ---------------------------------------------------------------------------------

struct LayoutCase {
  // Goes into the failure message, since the cases share one test body.
  const char* name;
  RectLayout parent;
  RectLayout child;
  Rect expected;  // the child's screen rectangle on a 1080 x 1920 screen
};

// Each row isolates one rule. For the panel scaled twice, 200 x 100 at scale 2 covers (340, 860)
// to (740, 1060). Its 20 x 20 child, pinned by its top-right corner, becomes 40 x 40 and starts at
// (700, 1020).
TEST_F(UiTest, AnchorsPivotAndSizeDeltaGiveTheScreenRectThroughNestedRects) {
  // For the partly stretched panel, anchors 0.25 to 0.75 give x 270 to 810 and y 480 to 1440. The
  // left middle is (270, 960); moving 20 right and centring a height of 40 gives (290, 940).
  const LayoutCase cases[] = {
      {"centred fixed size", kFull, {.size = {200, 100}}, {440, 910, 200, 100}},
      {"bottom-left corner",
       kFull,
       {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {10, 20}, .size = {100, 50}},
       {10, 20, 100, 50}},
      {"top-right corner, offset inward",
       kFull,
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .pos = {-10, -20}, .size = {100, 50}},
       {970, 1850, 100, 50}},
      {"stretched with an inset",
       kFull,
       {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-100, -200}},
       {50, 100, 980, 1720}},
      {"bar stretched along the top",
       kFull,
       {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .size = {0, 150}},
       {0, 1770, 1080, 150}},
      {"pivot moves the rect around the anchor", kFull, {.pivot = {0, 0}, .size = {200, 100}}, {540, 960, 200, 100}},
      {"corner of a centred panel",
       {.size = {600, 400}},
       {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {10, 10}, .size = {50, 50}},
       {250, 770, 50, 50}},
      {"corner of a panel with an off-centre pivot",
       {.pivot = {0, 0}, .size = {600, 400}},
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {100, 100}},
       {1040, 1260, 100, 100}},
      {"stretched over a panel with an off-centre pivot",
       {.pivot = {1, 0}, .size = {600, 400}},
       kFull,
       {-60, 960, 600, 400}},
      {"left middle of a partly stretched panel",
       {.anchorMin = {0.25f, 0.25f}, .anchorMax = {0.75f, 0.75f}, .size = {0, 0}},
       {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}, .pos = {20, 0}, .size = {100, 40}},
       {290, 940, 100, 40}},
      {"corner of a panel scaled twice",
       {.size = {200, 100}, .scale = 2},
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {20, 20}},
       {700, 1020, 40, 40}},
  };
  Canvas* canvas = NewCanvas("Canvas");
  // Earlier rectangles stay on the canvas. That does no harm, because a rectangle is placed from
  // its parent and not from its siblings.
  for (const auto& c : cases) {
    RectTransform* parent = NewRect(canvas->gameObject(), c.parent, "parent");
    RectTransform* child = NewRect(parent->gameObject(), c.child, "child");
    // Read without a call to Layout first: asking for the rectangle has to be enough to bring it
    // up to date.
    Rect r = child->GetWorldRect();
    ExpectRect(r, c.expected, c.name);
    // The Transform's world position is the pivot in screen pixels.
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, r.x + c.child.pivot.x * r.width, 1e-3f) << c.name;
    EXPECT_NEAR(p.y, r.y + c.child.pivot.y * r.height, 1e-3f) << c.name;
  }
}

// The rectangles are read once before the panel changes, so values remembered from the first read
// would show up as stale after the resize. The grandchild checks that the change travels further
// than one level.
TEST_F(UiTest, DescendantsFollowWhenAParentIsResizedOrRepivoted) {
  Canvas* canvas = NewCanvas("Canvas");
  RectTransform* panel = NewRect(canvas->gameObject(), {.size = {600, 400}});
  RectTransform* corner =
      NewRect(panel->gameObject(), {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {100, 100}});
  RectTransform* bar = NewRect(panel->gameObject(), {.anchorMin = {0, 0.5f}, .anchorMax = {1, 0.5f}, .size = {0, 20}});
  // The anchors already span the panel's 600, so a width of 500 has to be stored as a size delta
  // of -100. That is why the same bar is 700 wide once the panel is 800.
  bar->SetSizeWithCurrentAnchors(eng::RectAxis::Horizontal, 500);
  RectTransform* barEnd =
      NewRect(bar->gameObject(), {.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}, .size = {10, 10}});
  ExpectRect(bar->GetWorldRect(), {290, 950, 500, 20}, "bar sized with its anchors");

  // The panel now runs from (140, 660) to (940, 1260), and its pinned corner child ends at that
  // top-right point.
  panel->SetSizeDelta({800, 600});
  ExpectRect(corner->GetWorldRect(), {840, 1160, 100, 100}, "corner after the resize");
  ExpectRect(bar->GetWorldRect(), {190, 950, 700, 20}, "stretched bar after the resize");
  ExpectRect(barEnd->GetWorldRect(), {885, 955, 10, 10}, "grandchild after the resize");
  EXPECT_NEAR(corner->transform().position().x, 940, 1e-3f);
  EXPECT_NEAR(corner->transform().position().y, 1260, 1e-3f);

  // The panel's anchored position stays at zero, so its new bottom-left pivot lands on the screen
  // centre and the panel extends to (1340, 1560). The corner child moves with it, while its own
  // anchored position must not change.
  panel->SetPivot({0, 0});
  ExpectRect(corner->GetWorldRect(), {1240, 1460, 100, 100}, "corner after the pivot change");
  EXPECT_EQ(corner->anchoredPosition(), Vec2(0, 0));
}

// A rectangle keeps its parent rectangle, its canvas and its size between calls: each must follow
// the scene as it is now.
TEST_F(UiTest, RectsFollowParentsThatGainLoseOrChangeRectsAndCanvasesThatStopBeingNested) {
  Canvas* canvas = NewCanvas("Canvas");
  RectTransform* panelA = NewRect(canvas->gameObject(), {.size = {600, 400}}, "A");
  RectTransform* panelB = NewRect(canvas->gameObject(), {.size = {200, 100}}, "B");
  RectTransform* stretched = NewRect(panelA->gameObject(), kFull, "stretched");
  // Reading the size here matters: it gives the rectangle a chance to remember panel A before it
  // is moved.
  EXPECT_EQ(stretched->size(), Vec2(600, 400));
  // Passing false keeps the layout values instead of the world place, so the stretched rectangle
  // takes the size of its new parent.
  stretched->gameObject().SetParent(&panelB->gameObject(), false);
  EXPECT_EQ(stretched->size(), Vec2(200, 100)) << "moved to another parent";
  EXPECT_EQ(stretched->parentRect(), panelB);

  Object* holder = engine().CreateObject("holder", &canvas->gameObject());
  RectTransform* inHolder = NewRect(*holder, kFull, "inHolder");
  // The holder is a plain object under the canvas. Its child must not reach past it to the canvas
  // rectangle and stretch over the screen.
  EXPECT_EQ(inHolder->size(), Vec2(0, 0)) << "a parent without a rectangle is an empty one";
  // The rectangle is added after its child was laid out, and brings the default size of 100 x 100.
  auto* holderRect = holder->AddComponent<RectTransform>();
  EXPECT_EQ(inHolder->size(), Vec2(100, 100)) << "the parent gained a rectangle";
  engine().Destroy(holderRect);
  EXPECT_EQ(inHolder->parentRect(), nullptr) << "a destroyed rectangle is gone at once";
  EXPECT_EQ(inHolder->size(), Vec2(0, 0));
  // Running a frame lets the destruction finish; the answer must be the same before and after it.
  Frames(1);
  EXPECT_EQ(inHolder->size(), Vec2(0, 0));

  // A canvas inside another lays out as a plain rectangle; once the outer one is gone it is a
  // root canvas and covers the screen.
  RectTransform* innerRect = NewRect(panelA->gameObject(), {.size = {300, 300}}, "inner");
  // The canvas goes onto an object that already has a rectangle below another canvas, so its 300 x
  // 300 layout must stay in force for now.
  auto* inner = innerRect->gameObject().AddComponent<Canvas>();
  RectTransform* innerFill = NewRect(innerRect->gameObject(), kFull, "innerFill");
  ui().Layout();
  ExpectRect(innerFill->GetWorldRect(), {390, 810, 300, 300}, "nested canvas");
  // Destroys the canvas component and not its object, so panel A and the inner canvas below it
  // stay alive.
  engine().Destroy(canvas);
  EXPECT_TRUE(inner->isRootCanvas());
  ui().Layout();
  ExpectRect(innerFill->GetWorldRect(), {0, 0, 1080, 1920}, "the outer canvas destroyed");
  // No Layout call follows: the next read must notice the new screen size by itself.
  ui().SetScreenSize(540, 960);
  ExpectRect(innerFill->GetWorldRect(), {0, 0, 540, 960}, "a smaller screen");
}

// With match 0.5 the scale is the geometric mean of the two side ratios, and in Expand mode the
// smaller ratio. For 1080 x 1080 the ratios are 1 and 0.5625: the mean is sqrt(0.5625) = 0.75, and
// Expand gives 0.5625.
struct ScreenCase {
  int width, height;
  float scale;   // expected pixels per canvas unit for a 1080 x 1920 reference, match 0.5
  float expand;  // the same in Expand mode: the whole reference fits
};

// Runs the same screens through both scale modes on one canvas per mode. The size changes while
// the canvas is alive, so each step also checks that the layout of the previous screen is dropped.
TEST_F(UiTest, ScalingToAnotherScreenKeepsProportions) {
  const ScreenCase cases[] = {{1080, 1920, 1, 1},      {540, 960, 0.5f, 0.5f},      {1080, 1080, 0.75f, 0.5625f},
                              {2160, 3840, 2, 2},      {1920, 1080, 1, 0.5625f},    {1280, 720, 0.6667f, 0.375f},
                              {1080, 2400, 1.118f, 1}, {360, 640, 0.3333f, 0.3333f}};
  for (bool expand : {false, true}) {
    Canvas* canvas = NewCanvas("Canvas");
    if (expand) canvas->SetScaleMode(eng::CanvasScaleMode::Expand);
    RectTransform* full = NewRect(canvas->gameObject(), kFull);
    RectTransform* centred = NewRect(canvas->gameObject(), {.size = {200, 100}});
    RectTransform* corner =
        NewRect(canvas->gameObject(),
                {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .pos = {-20, -20}, .size = {100, 100}});
    // The one graphic in the scene. The other rectangles draw nothing, so the draw list must hold
    // exactly this label.
    Text* label = corner->gameObject().AddComponent<Text>();
    label->text = "12";
    label->fontSize = 40;
    for (const auto& c : cases) {
      const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
      ui().SetScreenSize(c.width, c.height);
      const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
      EXPECT_NEAR(canvas->ScaleFactor(), expand ? c.expand : c.scale, 1e-3f) << what;
      // The scale was just checked against the table. Using the canvas's own value below keeps the
      // table's rounding, such as 0.6667, from being multiplied by sizes in the hundreds and
      // exceeding the tolerance.
      const float s = canvas->ScaleFactor();
      if (expand) {
        // The reference rectangle is on screen whole, and fills one of the screen's sides.
        const Vec2 size = canvas->CanvasSize();
        // On 1080 x 1080 the scale of 0.5625 makes the canvas 1920 x 1920 units: the height
        // matches the reference and the width has room to spare.
        EXPECT_GE(size.x, 1080 - 0.01f) << what;
        EXPECT_GE(size.y, 1920 - 0.01f) << what;
        EXPECT_TRUE(std::fabs(size.x - 1080) < 0.01f || std::fabs(size.y - 1920) < 0.01f) << what;
      }
      ExpectRect(full->GetWorldRect(), {0, 0, w, h}, what + " full screen");
      ExpectRect(centred->GetWorldRect(), {w / 2 - 100 * s, h / 2 - 50 * s, 200 * s, 100 * s}, what + " centred");
      // The margin of 20 and the size of 100 both scale, so the left edge is 120 units in from the
      // right side of the screen. At 540 x 960 that is 540 - 60 = 480.
      ExpectRect(corner->GetWorldRect(), {w - 120 * s, h - 120 * s, 100 * s, 100 * s}, what + " corner");
      auto items = ui().CollectDrawList();
      ASSERT_EQ(items.size(), 1u) << what;
      EXPECT_NEAR(items[0].fontPixels, 40 * s, 1e-3f) << what;
    }
    // Hides this canvas before the next mode is tried. Otherwise its label would be a second item
    // in the draw list and break the count above.
    canvas->gameObject().SetActive(false);
  }
}

// The position can be written from two sides, the transform and the rectangle. Whichever was
// written last must hold, and the other must be worked out from it.
TEST_F(UiTest, WritingTheTransformPositionIsKeptAsTheAnchoredPosition) {
  Canvas* canvas = NewCanvas("Canvas");
  RectTransform* panel = NewRect(canvas->gameObject(), {.size = {600, 400}});
  RectTransform* item = NewRect(panel->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {0, 0}});

  item->transform().SetPosition({300, 800, 0});
  EXPECT_NEAR(item->anchoredPosition().x, 60, 1e-3f);  // from the panel's bottom-left (240, 760)
  EXPECT_NEAR(item->anchoredPosition().y, 40, 1e-3f);

  // A later resize of the parent must not undo the direct write.
  panel->SetSizeDelta({800, 600});
  // The resized panel starts at (140, 660), and the offset of (60, 40) derived from the direct
  // write still applies, which gives (200, 700).
  EXPECT_NEAR(item->transform().position().x, 200, 1e-3f);
  EXPECT_NEAR(item->transform().position().y, 700, 1e-3f);

  // Following another rectangle: its size plus padding, then its world position.
  RectTransform* source =
      NewRect(canvas->gameObject(),
              {.anchorMin = {1, 0}, .anchorMax = {1, 0}, .pivot = {1, 0}, .pos = {-30, 40}, .size = {200, 80}});
  // Size and position are set separately, because the follower keeps its own centred pivot. Its
  // centre lands on the source's bottom-right pivot, so the two rectangles do not line up.
  item->SetSizeDelta(source->size() + Vec2{20, 10});
  item->transform().SetPosition(source->transform().position());
  ExpectRect(item->GetWorldRect(), {1050 - 110, 40 - 45, 220, 90}, "follower");  // centred on (1050, 40)
  EXPECT_EQ(item->transform().position(), source->transform().position());

  // Re-parenting keeps the world place and re-expresses the anchored position.
  Rect before = item->GetWorldRect();
  // Called without the second argument, which keeps the world place, unlike the move between
  // panels in the earlier test that passes false.
  item->gameObject().SetParent(&canvas->gameObject());
  ExpectRect(item->GetWorldRect(), before, "after re-parenting");
  Vec3 p = item->transform().position();
  EXPECT_NEAR(item->anchoredPosition().x, p.x, 1e-3f);  // anchored at the canvas's bottom-left now
  EXPECT_NEAR(item->anchoredPosition().y, p.y, 1e-3f);
}

// --- ray casts ------------------------------------------------------------------------------

TEST_F(UiTest, RaycastIsTopmostFirstAndSkipsWhatCannotBeHit) {
  // Three rules decide the order: a canvas with a higher sorting order comes first, within a
  // canvas a later sibling comes before an earlier one, and whatever cannot be hit is left out.
  Canvas* overlay = NewCanvas("Overlay", 10);  // created first, stacked above by its order
  Canvas* game = NewCanvas("Game", 0);
  // Covers the lower half of the screen, y 0 to 960. It lies behind the other images, so the cases
  // below always have something left to hit.
  NewImage(game->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 0.5f}, .size = {0, 0}}, "back");
  ImageAt(game->gameObject(), {540, 480}, "front");
  ImageAt(game->gameObject(), {560, 480}, "frontLater");
  ImageAt(overlay->gameObject(), {520, 480}, "banner");

  EXPECT_EQ(HitNames({550, 480}), (std::vector<std::string>{"banner", "frontLater", "front", "back"}));
  // The banner ends at x = 570, so this point misses it but is still inside both front images,
  // which end at 590 and 610.
  EXPECT_EQ(HitNames({580, 480}), (std::vector<std::string>{"frontLater", "front", "back"}));
  EXPECT_TRUE(ui().IsPointerOverUI({50, 50}));
  EXPECT_FALSE(ui().IsPointerOverUI({540, 1500}));  // the game world above the back panel

  // One way to take an image out of ray casts. Each is applied to an image that was just hit.
  struct Unhittable {
    const char* name;
    std::function<void(Image&)> make;
  };
  const Unhittable cases[] = {
      {"inactive object", [](Image& i) { i.gameObject().SetActive(false); }},
      {"inactive parent", [](Image& i) { i.gameObject().parent()->SetActive(false); }},
      {"disabled graphic", [](Image& i) { i.SetEnabled(false); }},
      {"no ray cast target", [](Image& i) { i.raycastTarget = false; }},
      {"scaled to zero",
       [](Image& i) {
         // A zero on x alone leaves no width, and such a transform cannot be inverted to bring the
         // pointer into the image's own space.
         i.transform().SetLocalScale({0, 1, 0});
       }},
      {"group lets rays through",
       [](Image& i) { i.gameObject().parent()->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false; }},
      {"destroyed this frame", [this](Image& i) { engine().Destroy(&i.gameObject()); }},
  };
  // Steps of 130 keep the 100 wide images apart. The seventh is centred at 880 and still fits on
  // the screen, and y = 200 stays below the front images.
  float x = 100;
  for (const auto& c : cases) {
    // A fresh holder for each case, because some cases switch off or change the parent. It has no
    // graphic, so it never appears among the hits itself.
    RectTransform* holder = NewRect(game->gameObject(), kFull, "holder");
    Image* img = ImageAt(holder->gameObject(), {x, 200}, c.name);
    // Shows that the image can be hit at first, so that its absence below is due to the change and
    // not to a wrong position.
    ASSERT_EQ(HitNames({x, 200}).front(), c.name);
    c.make(*img);
    // No frame runs after the change, so an object marked for destruction must be skipped at once.
    EXPECT_EQ(HitNames({x, 200}), std::vector<std::string>{"back"}) << c.name;
    x += 130;
  }

  game->SetEnabled(false);
  EXPECT_EQ(HitNames({550, 480}), std::vector<std::string>{"banner"});
  overlay->gameObject().SetActive(false);
  EXPECT_FALSE(ui().IsPointerOverUI({550, 480}));
}

// The inverted mask cuts a hole where the circle is. The hit test and the draw list must agree on
// it, or the pointer would be stopped by something the player sees through.
TEST_F(UiTest, InvertedCircleMaskLetsThePointerThroughItsHoleAndFollowsTheCircleScale) {
  Canvas* fade = NewCanvas("Fade", 100);
  Image* cover = NewImage(fade->gameObject(), kFull, "cover");
  RectTransform* circle = NewRect(cover->gameObject(), {.size = {200, 200}}, "circle");
  auto* mask = cover->gameObject().AddComponent<eng::SoftMask>();
  mask->invert = true;
  // The circle is a child of the image it cuts. It is a bare rectangle, so it adds neither a hit
  // nor a draw item.
  mask->source = circle;

  EXPECT_TRUE(HitNames({540, 960}).empty());
  // The radius is 100, so a point 150 to the right of the centre is outside the hole and meets the
  // cover.
  EXPECT_TRUE(HitNames({540 + 150, 960}) == std::vector<std::string>{"cover"});
  auto items = ui().CollectDrawList();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].clips.size(), 1u);
  ExpectRect(items[0].clips[0].bounds, {440, 860, 200, 200}, "clip");
  EXPECT_TRUE(items[0].clips[0].invert);

  // The radius becomes 300. A point 250 to the right is now in the hole, but 250 on both axes is
  // about 354 away: inside the square bounds and outside the circle, which tells a round test from
  // a rectangular one.
  circle->transform().SetLocalScale({3, 3, 3});
  EXPECT_TRUE(HitNames({540 + 250, 960}).empty());
  EXPECT_TRUE(HitNames({540 + 250, 960 + 250}) == std::vector<std::string>{"cover"});  // outside the circle

  // A disabled mask leaves the cover whole, for the pointer and for drawing alike.
  mask->SetEnabled(false);
  EXPECT_EQ(HitNames({540, 960}), std::vector<std::string>{"cover"});
  EXPECT_TRUE(ui().CollectDrawList().at(0).clips.empty());
}

TEST_F(UiTest, AnImageCarriesTheArtDefinedForItsSpriteAndARedefinitionReplacesIt) {
  Canvas* canvas = NewCanvas("Canvas");
  ImageAt(canvas->gameObject(), {100, 100}, "swatch");
  ImageAt(canvas->gameObject(), {300, 100}, "plain");
  // The art is defined after the images exist, so it must be matched by sprite name and not fixed
  // when an image is created.
  ui().DefineSprite("swatch", {{eng::Color::White(), eng::Color::Black()}, false});
  auto items = ui().CollectDrawList();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_NE(items[0].art, nullptr);
  EXPECT_EQ(items[0].art->stripes.size(), 2u);
  EXPECT_FALSE(items[0].art->ticked);
  EXPECT_EQ(items[1].art, nullptr) << "a sprite without art is drawn from its name";
  // Differs from the first definition in both stripe count and tick, so a merge or an ignored
  // second call would show.
  ui().DefineSprite("swatch", {{eng::Color::White()}, true});
  items = ui().CollectDrawList();
  ASSERT_NE(items[0].art, nullptr);
  EXPECT_EQ(items[0].art->stripes.size(), 1u);
  EXPECT_TRUE(items[0].art->ticked);
}

// --- buttons --------------------------------------------------------------------------------

class ButtonTest : public UiTest {
 protected:
  // Builds the scene in the constructor, after the fixture bases are ready. Button and label are
  // separate objects, so a click works only if a hit on the label is passed up to the button.
  ButtonTest() {
    canvas = NewCanvas("Canvas");
    panel = NewRect(canvas->gameObject(), kFull, "panel");
    // The button's own object has no graphic: the pointer reaches it through its label.
    RectTransform* rt = NewRect(panel->gameObject(), {.size = {300, 120}}, "play");
    button = rt->gameObject().AddComponent<Button>();
    NewRect(rt->gameObject(), kFull, "label")->gameObject().AddComponent<Text>()->text = "Play";
    // The handler is registered under an owner and a tag, the pair by which it can be removed
    // later.
    button->onClick.AddTagged(button, &kCount, [this] { ++clicks; });
  }
  // Serves through its address alone; the value is not read.
  static inline const char kCount = 0;
  const Vec2 centre{540, 960};
  Canvas* canvas;
  RectTransform* panel;
  Button* button;
  int clicks = 0;
};

// Checks both ways to click, a direct call and a press at a point. A refusal must return false and
// also leave the counter alone, and lifting the cause must make the button work again without
// further setup.
TEST_F(ButtonTest, AButtonUnderAnInactiveParentOrInAPausedApplicationCannotBeClicked) {
  panel->gameObject().SetActive(false);
  EXPECT_FALSE(button->Click());
  EXPECT_FALSE(ui().Press(centre));
  EXPECT_EQ(clicks, 0);

  panel->gameObject().SetActive(true);
  EXPECT_EQ(ui().FindButtonAt(centre), button);
  EXPECT_TRUE(ui().Press(centre));
  EXPECT_EQ(clicks, 1);

  engine().SendApplicationPause(true);  // a driver's click too (a script's press, a replay's)
  EXPECT_FALSE(button->Click());
  EXPECT_FALSE(ui().Press(centre));
  EXPECT_EQ(clicks, 1);
  engine().SendApplicationPause(false);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 2);
}

// A press looks at the first hit and stops there. It does not search further down for a button, so
// an image without one swallows the press.
TEST_F(ButtonTest, OnlyTheTopmostHitDecidesWhichButtonAPressClicks) {
  Image* blocker = NewImage(panel->gameObject(), {.size = {50, 50}}, "blocker");  // a later sibling, on top
  EXPECT_EQ(ui().FindButtonAt(centre), nullptr);
  EXPECT_FALSE(ui().Press(centre));
  // The button spans x 390 to 690 and the blocker 515 to 565, so x = 640 reaches the label.
  EXPECT_TRUE(ui().Press(centre + Vec2{100, 0}));  // beside the blocker, still on the label
  EXPECT_EQ(clicks, 1);

  blocker->raycastTarget = false;
  EXPECT_TRUE(ui().Press(centre));
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  EXPECT_FALSE(ui().Press(centre));
  button->interactable = true;
  auto* group = panel->gameObject().AddComponent<eng::CanvasGroup>();
  // The group sits on the panel, above the button, so this checks that the setting is inherited
  // from an ancestor.
  group->interactable = false;
  EXPECT_FALSE(ui().Press(centre));
  // A disabled group no longer counts, although its flag is still false.
  group->SetEnabled(false);
  EXPECT_TRUE(ui().Press(centre));
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(ui().Press({10, 10}));  // the panel has no graphic: nothing is hit there
}

// The first handler changes the handler list while the click is walking through it. The handler
// after it must still run in that click, and the removed one must stay silent in the next.
TEST_F(ButtonTest, RemovingAHandlerDuringItsOwnClickStillCompletesThatClick) {
  static const char kOnce = 0;
  int once = 0;
  // Drops the fixture's handler and adds it again below, so that it comes after the one that
  // removes itself. In that order a skipped neighbour would be noticed.
  button->onClick.Clear();
  button->onClick.AddTagged(button, &kOnce, [&] {
    ++once;
    button->onClick.RemoveTagged(button, &kOnce);
  });
  button->onClick.AddTagged(button, &kCount, [this] { ++clicks; });

  EXPECT_TRUE(ui().Press(centre));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui().Press(centre));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(clicks, 2);
}

// --- tweens ---------------------------------------------------------------------------------

TEST_F(UiTest, AnchorTweensReachTheirValueAndDieWithWhatTheyAnimate) {
  Canvas* canvas = NewCanvas("Canvas");
  RectTransform* shop = NewRect(canvas->gameObject(), kFull, "shop");
  shop->SetAnchoredPosition({1080, 0});
  eng::Tween open = eng::tweens::DoAnchorPos(*shop, {0, 0}, 0.5f);
  Seconds(0.25f);
  // Half way through, only the open range is checked, so the test does not depend on the easing
  // curve.
  EXPECT_GT(shop->anchoredPosition().x, 0);
  EXPECT_LT(shop->anchoredPosition().x, 1080);
  // 0.55 seconds in total, past the end of the 0.5 second tween. The end value is compared
  // exactly, so the last step must write the target itself.
  Seconds(0.3f);
  EXPECT_EQ(shop->anchoredPosition(), Vec2(0, 0));
  EXPECT_FALSE(open.IsActive());
  ExpectRect(shop->GetWorldRect(), {0, 0, 1080, 1920}, "open shop");

  // Only y is animated: another writer may move x meanwhile.
  RectTransform* toggle = NewRect(canvas->gameObject(), {}, "toggle");
  eng::tweens::DoAnchorPosY(*toggle, -115, 0.25f);
  Seconds(0.1f);
  // The setter takes both axes, so the current y is passed back to leave the running tween
  // undisturbed.
  toggle->SetAnchoredPosition({77, toggle->anchoredPosition().y});
  Seconds(0.2f);
  EXPECT_EQ(toggle->anchoredPosition(), Vec2(77, -115));

  // Destroying the animated object or component mid-way stops the tween without a call into it.
  RectTransform* doomed = NewRect(canvas->gameObject(), {}, "doomed");
  eng::Tween slide = eng::tweens::DoAnchorPos(*doomed, {500, 500}, 1);
  Image* img = ImageAt(canvas->gameObject(), {100, 100}, "img");
  eng::Tween fade = eng::tweens::DoFade(*img, 0, 1);
  Seconds(0.2f);
  // Covers both ways to lose a target: here the whole object goes, and on the next line just the
  // image component while its object stays.
  engine().Destroy(&doomed->gameObject());
  engine().Destroy(img);
  Frames(3);
  EXPECT_FALSE(slide.IsActive());
  EXPECT_FALSE(fade.IsActive());
  // Counts the earlier tweens of this test as well, so finished ones must be released too.
  EXPECT_EQ(eng::tweens::ActiveCount(), 0u);
}

// --- drawing --------------------------------------------------------------------------------

TEST_F(UiTest, DrawListFollowsCanvasOrderThenHierarchyWithGroupAlpha) {
  // Created before the HUD but given a higher order, so the cover must come last in the list.
  // Drawing runs from back to front, the reverse of a ray cast.
  Canvas* fade = NewCanvas("Fade", 5);
  Canvas* hud = NewCanvas("Hud", 0);
  NewImage(fade->gameObject(), kFull, "cover")->color = {0, 0, 0, 1};
  Image* panel = NewImage(hud->gameObject(), {.size = {400, 200}}, "panel");
  panel->gameObject().AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
  Text* score = NewRect(panel->gameObject(), kFull, "score")->gameObject().AddComponent<Text>();
  score->text = "128";
  score->color.a = 0.8f;
  // Has no text, so it must not produce an item. The three images after the next lines are left
  // out for being inactive, disabled or fully transparent.
  NewRect(panel->gameObject(), kFull, "empty label")->gameObject().AddComponent<Text>();
  NewImage(hud->gameObject(), {}, "hidden")->gameObject().SetActive(false);
  NewImage(hud->gameObject(), {}, "disabled")->SetEnabled(false);
  NewImage(hud->gameObject(), {}, "clear")->color.a = 0;
  Image* icon = NewImage(hud->gameObject(), {.size = {50, 50}}, "icon");
  icon->transform().SetLocalEulerAngles({0, 0, 90});

  auto items = ui().CollectDrawList();
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(i.graphic->name());
  ASSERT_EQ(names, (std::vector<std::string>{"panel", "score", "icon", "cover"}));
  EXPECT_EQ(items[0].kind, eng::GraphicKind::Image);
  EXPECT_EQ(items[0].sprite, "panel");
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_EQ(items[1].kind, eng::GraphicKind::Text);
  EXPECT_EQ(items[1].text, "128");
  // The label's own 0.8 times the panel group's 0.5. The group applies to the object that carries
  // it and to its descendants.
  EXPECT_FLOAT_EQ(items[1].color.a, 0.4f);
  ExpectRect(items[1].bounds, {340, 860, 400, 200}, "score");
  EXPECT_NEAR(items[2].rotation, 90, 1e-3f);
  EXPECT_EQ(items[3].sortingOrder, 5);
  // The cover is outside the group, so its colour arrives unchanged.
  EXPECT_EQ(items[3].color, (eng::Color{0, 0, 0, 1}));
}

}  // namespace
