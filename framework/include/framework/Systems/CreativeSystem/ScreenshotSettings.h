// Settings asset "Creative System/Screenshots Settings" (reserved: nothing reads it yet).
#pragma once
#include <string>

#include "engine/resources.h"

namespace Orvane {

// Holds a pixel size and a key name, both filled by Read, which takes the key first, so a bad size
// can leave the key already set.
struct ScreenshotSettings {
  struct Size {
    int width = 0;
    int height = 0;
  };
  Size resolution;            // pixels
  std::string screenshotKey;  // the key that takes a screenshot

  const Size& Resolution() const { return resolution; }
  const std::string& ScreenshotKey() const { return screenshotKey; }

  // {"resolution":[width,height],"screenshotKey":".."}
  static bool Read(eng::AssetReader& r, ScreenshotSettings& s) {
    if (!r.Field("screenshotKey", s.screenshotKey)) return false;
    // The order matters: at() throws on an absent key, and an object with two members would also
    // have size 2.
    if (!r.Has("resolution") || !r.json().at("resolution").is_array() || r.json().at("resolution").size() != 2)
      return r.Fail("resolution", "is missing or not [width, height]");
    // Fields are read by name, so [1080, 1920] becomes {"width": 1080, "height": 1920} first.
    const nlohmann::json wh = {{"width", r.json().at("resolution")[0]}, {"height", r.json().at("resolution")[1]}};
    auto size = r.Child(wh, "resolution");
    return size.Field("width", s.resolution.width, 1, 16384) && size.Field("height", s.resolution.height, 1, 16384);
  }
};

}  // namespace Orvane
