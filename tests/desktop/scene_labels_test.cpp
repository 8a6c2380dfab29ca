// The world's labels as the window draws them: a score popup rising over a slice's number reads
// as one number (its plate hides the number under it), drawn above every other label.
#include <gtest/gtest.h>

#include <SDL.h>

#include "desktop/painter.h"
#include "desktop/scene_renderer.h"
#include "desktop/text_cache.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "support/test_support.h"

namespace {

struct SceneLabelsTest : ::testing::Test, testing_support::EngineFixture {};

TEST_F(SceneLabelsTest, APopupOverANumberReadsAsOneNumber) {
  const std::string font = ringmerge::desktop::TextCache::FindFont();
  if (font.empty()) GTEST_SKIP() << "no DejaVu font here (fonts-dejavu-core)";
  struct Case {
    const char* what;
    bool plate;  // the popup as the board makes it: a plate, drawn on top
    bool numberShows;
  } cases[] = {{"a bare popup", false, true}, {"the board's popup", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Object* cam = engine().CreateObject("Camera");
    cam->transform().SetPosition({0, 10, -3});
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<eng::Camera>();
    // The slice's number, red, and the popup at the same place, just below it (as it sets off).
    auto label = [&](const char* name, const char* text, float y) {
      eng::Object* o = engine().CreateObject(name);
      o->transform().SetPosition({0, y, 0});
      auto* t = o->AddComponent<eng::TextMesh>();
      t->text = text;
      t->fontSize = 1.2f;
      return t;
    };
    label("Number", "88", 0.3f)->color = {1, 0, 0, 1};
    eng::TextMesh* popup = label("Count", "+ 4", 0);
    if (c.plate) {
      popup->backing = {0.05f, 0.05f, 0.08f, 0.82f};
      popup->onTop = true;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
      ringmerge::desktop::TextCache text(renderer, font);
      ASSERT_TRUE(text.ok());
      ringmerge::desktop::Painter painter(renderer);
      painter.Begin(200, 200);
      painter.UseWhite(text.atlas(), text.whiteTexel());
      ringmerge::desktop::SceneRenderer scene;
      scene.Draw(engine(), painter, &text);
      painter.Flush();
      int red = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
          red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
      EXPECT_EQ(red > 20, c.numberShows) << red << " red pixels";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    for (const char* name : {"Camera", "Number", "Count"}) eng::Destroy(engine().Find(name));
    Frames(1);
  }
}

}  // namespace
