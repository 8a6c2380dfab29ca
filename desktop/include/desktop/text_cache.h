// Text rendered with SDL_ttf into textures, kept while they are in use.
//
// Text is rendered white and tinted when drawn, so one texture serves every colour and every
// fade of a label. Sizes are rounded to a ladder of steps about 6 % apart (a label whose scale
// animates reuses a few textures, stretched to the exact size when drawn).
//
// Texts are packed into one atlas texture (rows of texts, each with a transparent border), which
// also holds a block of white texels for the painter's fills: a frame of shapes and texts is
// drawn from one texture. A text too big for the atlas, or met once it is full, gets a texture of
// its own; at the end of the frame a full atlas grows (or, at its largest, is emptied) and what
// the next frames show is packed again.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/sdl_owned.h"

namespace ringmerge::desktop {

// One rendered text: where its white texels are, and its size in pixels at the rendered font size.
struct TextTexture {
  SDL_Texture* texture = nullptr;  // the atlas, or a texture of the text's own
  SDL_FRect uv{0, 0, 1, 1};        // the text's part of it, in texture coordinates (y down)
  int width = 0, height = 0;       // pixels
  int pixelSize = 0;               // the font size it was rendered at
};

class TextCache {
 public:
  static constexpr size_t kCapacity = 384;  // texts kept at most
  static constexpr int kIdleFrames = 240;   // frames unused after which a text may go
  // The atlas, in pixels (powers of two, as drivers like): the first is room for a screen full
  // of texts; a full one grows up to the largest.
  static constexpr int kAtlasWidth = 1024, kAtlasFirstHeight = 512, kAtlasMaxSide = 2048;

  // Opens the font file (a TrueType file) for a renderer; ok() tells whether it loaded. Without
  // a renderer (null), texts are rendered ahead (Get gives them without a texture) and become
  // textures once one is attached: what the first frame shows is rendered while the window's
  // renderer is being made. It is used by one thread at a time.
  TextCache(SDL_Renderer* renderer, const std::string& fontPath);
  void Attach(SDL_Renderer* renderer);  // the renderer, when there was none (later calls: no effect)
  // Loads SDL2_ttf and what it needs, which the first text cache does otherwise: a thread may do
  // it ahead while the window starts.
  static void Preload();
  ~TextCache() = default;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool ok() const { return font_ != nullptr; }
  // The texture of text at (about) pixelSize; null for empty text, a size below 1 or no font.
  // Without a renderer yet, the text's size with no texture.
  const TextTexture* Get(const std::string& text, float pixelSize);
  // Ends a frame: texts idle for kIdleFrames go once more than half the capacity is used, and
  // the least recently used ones go whenever the capacity is exceeded; a full atlas is emptied.
  void EndFrame();
  size_t size() const { return entries_.size(); }
  size_t inAtlas() const;  // of them, how many are in the atlas
  // The atlas and the middle of its white texels (texture coordinates); null without an atlas.
  // The atlas may be another texture after EndFrame (it grows).
  SDL_Texture* atlas() const { return atlas_.get(); }
  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }
  SDL_FPoint whiteTexel() const;
  static int LadderSize(float pixelSize);  // the rendered size for a requested one

  // $RINGMERGE_FONT when it names a regular file (otherwise an error line says why not), then the
  // usual places of the game's font on Debian; "" when none is found.
  static std::string FindFont(const std::string& fileName = "DejaVuSans-Bold.ttf");

 private:
  struct Entry {
    TextTexture value;
    uint64_t lastUsed = 0;
    std::list<std::string>::iterator order;  // position in lru_ (front: most recent)
    SdlOwned<SDL_Texture> own;               // the entry's own texture, when value.texture is not the atlas
    SdlOwned<SDL_Surface> pending;           // rendered before there was a renderer; no texture yet
  };
  struct Shelf {
    int y = 0, height = 0, used = 0;  // a row of the atlas: its top, its height, its width taken
  };
  void Evict(std::unordered_map<std::string, Entry>::iterator it);
  bool Realize(Entry& e, SDL_Surface* surface);  // into the atlas, else a texture of its own
  bool MakeAtlas(int width, int height);         // an empty atlas of that size in place of the current one
  // Copies surface (with a transparent border of one pixel) into the atlas; false when it does
  // not fit (the atlas is then marked full) or cannot be copied.
  bool PlaceInAtlas(SDL_Surface* surface, SDL_FRect& uv);
  // Forgets every text, those with textures of their own too (so that what fits is packed
  // again); the atlas keeps its white texels.
  void EmptyAtlas();

  SDL_Renderer* renderer_;
  std::vector<unsigned char> fontData_;  // the font file; TTF reads from it
  struct CloseFont {
    void operator()(TTF_Font* font) const;
  };
  std::unique_ptr<TTF_Font, CloseFont> font_;  // closed before fontData_ goes
  int fontSize_ = 0;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> lru_;
  uint64_t frame_ = 0;
  SdlOwned<SDL_Texture> atlas_;
  int atlasW_ = 0, atlasH_ = 0;
  std::vector<Shelf> shelves_;
  int atlasBottom_ = 0;  // the first row below the last shelf
  bool atlasFull_ = false;
  uint64_t emptiedAt_ = 0;       // the frame the atlas was last emptied
  std::vector<Uint32> staging_;  // a text with its border, as copied into the atlas
};

}  // namespace ringmerge::desktop
