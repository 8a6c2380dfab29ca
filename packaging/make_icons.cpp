// Draws the application icon at the sizes a desktop asks for, with the game's own painter on a
// software renderer: the board's motif (slices on rings around the cylinder) in the colours of
// the first pack of the colour list.
//
//   ringmerge_icons RESOURCES_DIR OUT_DIR NAME SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each size.

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/painter.h"
#include "desktop/png_writer.h"
#include "engine/resources.h"

namespace {

using eng::Color;
using eng::Vec2;
using ringmerge::desktop::Painter;

constexpr float kPi = 3.14159265f;
constexpr int kOversample = 4;  // drawn this much larger, then averaged down: smooth edges

struct Palette {
  Color backTop{0.17f, 0.18f, 0.29f}, backBottom{0.07f, 0.07f, 0.12f};
  std::vector<Color> slices;
};

bool LoadPalette(const std::string& resources, Palette& out, std::string& error) {
  eng::Resources::SetRoot(resources);
  const auto list = eng::Resources::LoadJson("ColorList");
  if (!list || !list->contains("colorArray") || !(*list)["colorArray"].is_array() || (*list)["colorArray"].empty()) {
    error = "no colour pack in " + resources + "/ColorList.json";
    return false;
  }
  const auto& pack = (*list)["colorArray"][0];
  if (pack.contains("backTop")) eng::ReadValue(pack["backTop"], out.backTop);
  if (pack.contains("backBottom")) eng::ReadValue(pack["backBottom"], out.backBottom);
  if (pack.contains("colors") && pack["colors"].is_array()) {
    for (const auto& c : pack["colors"]) {
      Color color;
      if (eng::ReadValue(c, color)) out.slices.push_back(color);
    }
  }
  if (out.slices.size() < 2) {
    error = "the first colour pack has fewer than two slice colours";
    return false;
  }
  return true;
}

// One slice: the part of a ring between two angles, as convex quads along the arc.
void Slice(Painter& p, Vec2 c, float inner, float outer, float from, float to, Color color) {
  const int steps = std::max(2, static_cast<int>((to - from) * outer / 6.f));
  for (int i = 0; i < steps; ++i) {
    const float a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    p.Quad(c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner, color);
  }
}

void DrawIcon(Painter& p, float s, const Palette& palette, bool small) {
  const Vec2 c{s / 2, s / 2};
  const ringmerge::desktop::Frame square =
      ringmerge::desktop::Frame::FromRect({s * 0.02f, s * 0.02f, s * 0.96f, s * 0.96f});
  p.SetClipPolygon(Painter::RoundedRectPoints(square, s * 0.2f));
  p.VerticalGradient({0, 0, s, s}, palette.backTop, palette.backBottom);
  p.SetClipPolygon({});

  // Small icons keep two rings of four slices so each piece stays a few pixels wide.
  const int rings = small ? 2 : 3, perRing = small ? 4 : 6;
  const float cylinder = s * (small ? 0.17f : 0.13f), outerEdge = s * 0.44f;
  const float width = (outerEdge - cylinder) / rings, gapR = width * 0.14f, gapA = small ? 0.22f : 0.12f;
  const size_t n = palette.slices.size();
  for (int r = 0; r < rings; ++r) {
    const float inner = cylinder + gapR + r * width, outer = cylinder + (r + 1) * width;
    const float turn = 2 * kPi / perRing, offset = kPi / 2 + r * turn / 2;
    for (int k = 0; k < perRing; ++k) {
      if (!small && (r * perRing + k) % 7 == 5) continue;  // an empty slot or two, as on a live board
      const Color color = palette.slices[(static_cast<size_t>(r) * 3 + static_cast<size_t>(k) * 2) % n];
      Slice(p, c, inner, outer, offset + k * turn + gapA / 2, offset + (k + 1) * turn - gapA / 2, color);
    }
  }
  p.Circle(c, cylinder, palette.slices[7 % n]);
  p.Circle(c + Vec2{-cylinder * 0.3f, cylinder * 0.3f}, cylinder * 0.35f, Color{1, 1, 1, 0.18f});
  p.Flush();
}

// The icon at size pixels: drawn oversampled on a software renderer, averaged down with the
// colours weighted by their coverage so the transparent corners leave no dark fringe.
bool RenderIcon(int size, const Palette& palette, std::vector<uint8_t>& rgba, std::string& error) {
  const int big = size * kOversample;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, big, big, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    error = std::string("no software renderer: ") + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  Painter painter(renderer);
  painter.Begin(big, big);
  DrawIcon(painter, static_cast<float>(big), palette, size <= 32);
  SDL_RenderPresent(renderer);
  SDL_LockSurface(surface);
  rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < kOversample; ++j) {
        const uint8_t* row = pixels + static_cast<size_t>(y * kOversample + j) * surface->pitch;
        for (int i = 0; i < kOversample; ++i) {
          const uint8_t* px = row + static_cast<size_t>(x * kOversample + i) * 4;
          const double a = px[3] / 255.0;
          for (int k = 0; k < 3; ++k) sum[k] += px[k] * a;
          sum[3] += a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(sum[3] > 0 ? std::lround(sum[k] / sum[3]) : 0);
      out[3] = static_cast<uint8_t>(std::lround(sum[3] * 255.0 / (kOversample * kOversample)));
    }
  }
  SDL_UnlockSurface(surface);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR OUT_DIR NAME SIZE...\n", argv[0]);
    return 2;
  }
  Palette palette;
  std::string error;
  if (!LoadPalette(argv[1], palette, error)) {
    std::fprintf(stderr, "ringmerge_icons: %s\n", error.c_str());
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "ringmerge_icons: size %s is not between 8 and 1024\n", argv[i]);
      return 2;
    }
    const std::string px = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / (px + "x" + px) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<uint8_t> rgba;
    if (!RenderIcon(size, palette, rgba, error) ||
        !ringmerge::desktop::WritePng((dir / (std::string(argv[3]) + ".png")).string(), size, size, rgba, error)) {
      std::fprintf(stderr, "ringmerge_icons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
