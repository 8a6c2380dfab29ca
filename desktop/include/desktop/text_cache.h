// Text rendered with SDL_ttf into textures, kept while they are in use.
//
// Text is rendered white and tinted when drawn, so one texture serves every colour and every
// fade of a label. Sizes are rounded to a ladder of steps about 6 % apart (a label whose scale
// animates reuses a few textures, stretched to the exact size when drawn).
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace ringmerge::desktop {

// One rendered text: a white texture and its size in pixels at the rendered font size.
struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // pixels
  int pixelSize = 0;          // the font size it was rendered at
};

class TextCache {
 public:
  static constexpr size_t kCapacity = 384;  // textures kept at most
  static constexpr int kIdleFrames = 240;   // frames unused after which a texture may go

  // Opens the font file (a TrueType file) for a renderer; ok() tells whether it loaded.
  TextCache(SDL_Renderer* renderer, const std::string& fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool ok() const { return font_ != nullptr; }
  // The texture of text at (about) pixelSize; null for empty text, a size below 1 or no font.
  const TextTexture* Get(const std::string& text, float pixelSize);
  // Ends a frame: textures idle for kIdleFrames go once more than half the capacity is used,
  // and the least recently used ones go whenever the capacity is exceeded.
  void EndFrame();
  size_t size() const { return entries_.size(); }
  static int LadderSize(float pixelSize);  // the rendered size for a requested one

  // The usual places of the game's font on Debian, then $RINGMERGE_FONT; "" when none exists.
  static std::string FindFont(const std::string& fileName = "DejaVuSans-Bold.ttf");

 private:
  struct Entry {
    TextTexture value;
    uint64_t lastUsed = 0;
    std::list<std::string>::iterator order;  // position in lru_ (front: most recent)
  };
  void Evict(std::unordered_map<std::string, Entry>::iterator it);

  SDL_Renderer* renderer_;
  std::vector<unsigned char> fontData_;  // the font file; TTF reads from it
  TTF_Font* font_ = nullptr;
  int fontSize_ = 0;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> lru_;
  uint64_t frame_ = 0;
};

}  // namespace ringmerge::desktop
