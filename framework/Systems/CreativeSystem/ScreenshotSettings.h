// Settings asset "Creative System/Screenshots Settings" (reserved: nothing reads it yet).
#pragma once
#include <string>
#include <vector>

#include "engine/resources.h"

namespace Orvane {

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
    std::vector<int> wh;
    if (!r.Field("resolution", wh) || !r.Field("screenshotKey", s.screenshotKey)) return false;
    if (wh.size() != 2 || wh[0] <= 0 || wh[1] <= 0) return r.Fail("resolution", "must be two positive whole numbers");
    s.resolution = {wh[0], wh[1]};
    return true;
  }
};

}  // namespace Orvane
