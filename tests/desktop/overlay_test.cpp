// The window's own drawing on a software renderer, without a display: what the overlays put on
// the player's screen, where the painter's clip rectangle ends, the colours of its fills, and
// texts and fills drawn from the text atlas while it fills up and grows, and texts rendered
// before there is a renderer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/overlay.h"
#include "desktop/painter.h"
#include "desktop/text_cache.h"
#include "engine/kvstore.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"
#include "support/test_support.h"

namespace {

using ringmerge::desktop::Overlay;
using ringmerge::desktop::Painter;

// A software-rendered RGBA surface, cleared to grey (the counter's backing darkens it).
class Canvas {
 public:
  Canvas(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    Clear();
  }
  void Clear() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, kGrey, kGrey, kGrey, 255);
    SDL_RenderClear(renderer_);
  }
  // The pixels of a rectangle (SDL's rows, top first), RGBA.
  std::vector<Uint8> Pixels(int x0, int y0, int x1, int y1) const {
    std::vector<Uint8> out;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<Uint8>(Channel(x, y, k)));
    return out;
  }
  ~Canvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  static constexpr Uint8 kGrey = 128;
  // Pixels drawn over (not grey) in a rectangle of the surface (SDL's rows, top first).
  int Lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        n += p[0] != kGrey || p[1] != kGrey || p[2] != kGrey;
      }
    return n;
  }
  bool LitAt(int x, int y) const { return Lit(x, y, x + 1, y + 1) == 1; }
  int Channel(int x, int y, int k) const {
    return static_cast<const Uint8*>(surface_->pixels)[y * surface_->pitch + x * 4 + k];
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// The overlay reads the save store (for the notice that progress cannot be saved): the fixture's
// own folder is its data folder.
class OverlayTest : public ::testing::Test, protected testing_support::EngineFixture {
 protected:
  void SetUp() override { eng::KvStore::SetDataDir(dir().string()); }
  void TearDown() override {
    Orvane::DebugConsole::Reset();
    eng::KvStore::SetDataDir("");
  }
};

TEST_F(OverlayTest, TheFrameRateCounterShowsOnlyWithTheConsoleOrItsVariable) {
  struct Case {
    const char* what;
    bool console;
    int variable;
    float fps;
    bool shown;
  } cases[] = {
      {"a player's session", false, 0, 60, false},
      {"the console open", true, 0, 60, true},
      {"the variable set", false, 1, 60, true},
      {"no counter to read", true, 1, -1, false},
  };
  auto* console = engine().CreateObject("Debug Console")->AddComponent<Orvane::DebugConsoleOverlay>();
  Orvane::DebugConsole::AddVariable(Overlay::kFrameRateVariable, 0);
  const auto overlays = ringmerge::app::GameOverlays(engine());
  for (const Case& c : cases) {
    Canvas canvas(540, 960);
    ASSERT_NE(canvas.renderer(), nullptr) << SDL_GetError();
    Painter painter(canvas.renderer());
    painter.Begin(540, 960);
    console->SetOpen(c.console);
    Orvane::DebugConsole::SetVariable(Overlay::kFrameRateVariable, c.variable);
    Overlay overlay;
    overlay.Draw(engine(), *overlays, painter, nullptr, c.fps);
    painter.Flush();
    // The counter's corner: the bottom-left of the window, where the console never reaches.
    EXPECT_EQ(canvas.Lit(0, 920, 140, 960) > 0, c.shown) << c.what;
  }
}

// An ad on screen until the player closes it; no console.
struct AdOnly : ringmerge::app::Overlays {
  bool shown = true;
  int closes = 0;
  ringmerge::app::AdCard Ad() override { return {shown, false, 0}; }  // closable at once
  void CloseAd() override {
    shown = false;
    ++closes;
  }
  bool ConsoleOpen() override { return false; }
  void SetConsoleOpen(bool) override {}
  std::vector<std::string> ConsoleActions() override { return {}; }
  std::vector<std::string> ConsoleVariables() override { return {}; }
  int ConsoleVariable(const std::string&) override { return 0; }
  void SetConsoleVariable(const std::string&, int) override {}
  void AddConsoleVariable(const std::string&, int) override {}
  void RunConsoleAction(const std::string&) override {}
};

TEST_F(OverlayTest, TheSecondPressOfADoubleClickOnTheCloseButtonStaysWithTheCard) {
  Canvas canvas(540, 960);
  ASSERT_NE(canvas.renderer(), nullptr) << SDL_GetError();
  Painter painter(canvas.renderer());
  AdOnly ads;
  Overlay overlay;
  auto frame = [&] {
    painter.Begin(540, 960);
    overlay.Draw(engine(), ads, painter, nullptr, -1);
    painter.Flush();
    Frames(1);
  };
  const eng::Vec2 close{492, 912}, elsewhere{270, 480};  // the close button at the top right
  frame();
  EXPECT_TRUE(overlay.Click(close, ads));
  EXPECT_EQ(ads.closes, 1);
  frame();  // the card is gone
  EXPECT_TRUE(overlay.Click(close, ads)) << "the double click's second press";
  EXPECT_EQ(ads.closes, 1);
  EXPECT_FALSE(overlay.Click(elsewhere, ads)) << "a press elsewhere reaches the game";
  Seconds(0.6f);
  frame();
  EXPECT_FALSE(overlay.Click(close, ads)) << "a later press in that corner reaches the game";
}

TEST(Painter, AClipEdgeKeepsOnlyPixelsWhoseCentreIsInside) {
  struct Case {
    float x, width;
    int first, last;  // the columns drawn
  } cases[] = {
      {2.5f, 5, 3, 6},     // edges on pixel centres: those pixels stay out
      {2.4f, 5.2f, 2, 7},  // edges just outside them: they are in
      {3, 4, 3, 6},        // edges on pixel boundaries
  };
  for (const Case& c : cases) {
    Canvas canvas(12, 4);
    Painter painter(canvas.renderer());
    painter.Begin(12, 4);
    painter.SetClipRect(eng::Rect{c.x, 0, c.width, 4});
    painter.Rect({0, 0, 12, 4}, {1, 1, 1, 1});
    painter.Flush();
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(canvas.LitAt(x, 1), x >= c.first && x <= c.last) << "clip from " << c.x << ", column " << x;
  }
}

TEST(Painter, FillsKeepTheirColourOpaqueOrSeeThrough) {
  // Fills go through a white texture: the pixels must be those of a plain fill of that colour.
  const eng::Color cases[] = {{1, 1, 1, 1},
                              {0.98f, 0.45f, 0.36f, 1},
                              {0.07f, 0.08f, 0.12f, 0.93f},
                              {0.33f, 0.62f, 0.98f, 0.35f},
                              {0, 0, 0, 0.6f}};
  for (const eng::Color& c : cases) {
    Canvas painted(8, 8), plain(8, 8);
    Painter painter(painted.renderer());
    painter.Begin(8, 8);
    painter.Rect({0, 0, 8, 8}, c);
    painter.Flush();
    auto channel = [](float v) { return static_cast<Uint8>(std::lround(v * 255.f)); };
    SDL_SetRenderDrawBlendMode(plain.renderer(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(plain.renderer(), channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_RenderFillRect(plain.renderer(), nullptr);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(painted.Channel(4, 4, k), plain.Channel(4, 4, k), 1)
          << "colour " << c.r << " " << c.g << " " << c.b << " " << c.a << ", channel " << k;
  }
}

TEST(TextAtlas, TextsAndFillsStayTrueWhileTheAtlasFillsUpAndGrows) {
  using ringmerge::desktop::Frame;
  using ringmerge::desktop::TextCache;
  const std::string font = TextCache::FindFont();
  if (font.empty()) GTEST_SKIP() << "no DejaVu font here (fonts-dejavu-core)";
  Canvas canvas(256, 64);
  ASSERT_NE(canvas.renderer(), nullptr) << SDL_GetError();
  TextCache cache(canvas.renderer(), font);
  ASSERT_TRUE(cache.ok());
  ASSERT_NE(cache.atlas(), nullptr);
  // A frame as the window paints one: a white fill and a text from the atlas of the frame, and
  // `others` texts more asked for (not drawn), which fill the atlas up.
  auto paint = [&](int others) {
    canvas.Clear();
    Painter painter(canvas.renderer());
    painter.Begin(256, 64);
    painter.UseWhite(cache.atlas(), cache.whiteTexel());
    painter.Rect({0, 0, 16, 16}, {1, 1, 1, 1});
    const auto* text = cache.Get("Score 1234", 32);
    ASSERT_NE(text, nullptr);
    const float w = static_cast<float>(text->width), h = static_cast<float>(text->height);
    painter.Texture(text->texture, text->uv, Frame::FromRect({32, 16, w, h}), {1, 1, 1, 1});
    for (int i = 0; i < others; ++i) cache.Get("label " + std::to_string(i), 60);
    if (others > 0) {
      EXPECT_LT(cache.inAtlas(), cache.size()) << "a full atlas: the rest get textures of their own";
    }
    painter.Flush();
    cache.EndFrame();
  };
  paint(0);
  const std::vector<Uint8> text = canvas.Pixels(32, 0, 256, 48);
  ASSERT_GT(canvas.Lit(32, 0, 256, 48), 100) << "the text is drawn";
  int area = cache.atlasWidth() * cache.atlasHeight();
  for (int frame = 0; frame < 4; ++frame) {
    paint(300);
    EXPECT_EQ(canvas.Pixels(32, 0, 256, 48), text) << "frame " << frame << ": the text as it was";
    EXPECT_EQ(canvas.Pixels(4, 52, 12, 60), std::vector<Uint8>(8 * 8 * 4, 255))
        << "frame " << frame << ": the fill is white";
    const int grown = cache.atlasWidth() * cache.atlasHeight();
    EXPECT_TRUE(grown > area || grown == TextCache::kAtlasMaxSide * TextCache::kAtlasMaxSide) << "frame " << frame;
    area = grown;
  }
  EXPECT_EQ(area, TextCache::kAtlasMaxSide * TextCache::kAtlasMaxSide) << "grown no further than the largest";
}

TEST(TextAtlas, ATextRenderedBeforeThereIsARendererIsDrawnAsOneRenderedWithIt) {
  using ringmerge::desktop::Frame;
  using ringmerge::desktop::TextCache;
  const std::string font = TextCache::FindFont();
  if (font.empty()) GTEST_SKIP() << "no DejaVu font here (fonts-dejavu-core)";
  // The text drawn through a cache, at the bottom-left of a fresh canvas.
  auto draw = [](Canvas& canvas, TextCache& cache) {
    Painter painter(canvas.renderer());
    painter.Begin(256, 64);
    painter.UseWhite(cache.atlas(), cache.whiteTexel());
    const auto* text = cache.Get("Best 2748", 32);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->texture, nullptr);
    painter.Texture(text->texture, text->uv,
                    Frame::FromRect({8, 8, static_cast<float>(text->width), static_cast<float>(text->height)}),
                    {1, 1, 1, 1});
    painter.Flush();
  };
  Canvas now(256, 64), ahead(256, 64);
  TextCache withRenderer(now.renderer(), font);
  draw(now, withRenderer);

  TextCache early(nullptr, font);
  ASSERT_TRUE(early.ok());
  const auto* before = early.Get("Best 2748", 32);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->texture, nullptr) << "no texture without a renderer";
  EXPECT_GT(before->width, 0) << "but its size is known";
  early.Attach(ahead.renderer());
  draw(ahead, early);
  EXPECT_EQ(ahead.Pixels(0, 0, 256, 64), now.Pixels(0, 0, 256, 64));
  EXPECT_GT(ahead.Lit(0, 0, 256, 64), 100);
}

}  // namespace
