// Draws the interface from UiSystem::CollectDrawList(): images as procedural sprites tinted by
// their colour, texts with the game's font, each clipped by the soft masks above it.
//
// A sprite the game defined art for (UiSystem::DefineSprite) is painted from that art; the others
// are drawn from their id, without image files:
//   ""                 a plain colour rectangle
//   "button"           a rounded button with a lighter top and a darker lip
//   "button-play"      a pill-shaped button with the same shading
//   "panel", "badge"   a rounded panel, a pill
//   "coin"             a gold coin
//   "icon-settings", "icon-home", "icon-vibration", "icon-stats"   a round button with a white glyph
//   "icon-cross"       a cross over whatever lies below
//   "selected"         a rounded outline
//   "locked"           an opaque dark cover with a padlock
//   "block"            a dark cover that fades with the colour's alpha
//   anything else      a rounded rectangle
// Mask clips: rectangles clip exactly (SDL clip rectangle), ellipses clip filled shapes exactly
// and textures to their bounds; inverted masks are not clipped.
#pragma once
#include <string>
#include <vector>

#include "desktop/painter.h"
#include "desktop/text_cache.h"
#include "engine/ui.h"

namespace ringmerge::desktop {

class UiRenderer {
 public:
  // Draws the items in order; text may be null (no labels).
  void Draw(const std::vector<eng::UiDrawItem>& items, Painter& painter, TextCache* text);
  // One image item (public for the overlays, which draw with the same sprites).
  static void DrawSprite(const std::string& sprite, const Frame& frame, eng::Color tint, Painter& painter,
                         const eng::SpriteArt* art = nullptr);
  // Text inside a frame, placed as the alignment says; the frame's x direction is the baseline.
  // widthScale squeezes the text horizontally (a label scaled unevenly).
  static void DrawText(const std::string& text, float pixels, eng::TextAnchor alignment, const Frame& frame,
                       eng::Color color, float widthScale, Painter& painter, TextCache& cache);

 private:
  void ApplyClips(const std::vector<eng::UiClip>& clips, Painter& painter);
  std::vector<eng::UiClip> current_;
  bool clipped_ = false;
};

}  // namespace ringmerge::desktop
