// One graphics tier (an asset with kTypeName "GraphicsQualitySettings" in "Graphics System";
// the tiers are taken in file-name order, expected ascending by memoryTreshold).
#pragma once
#include <cstdint>

#include "engine/resources.h"

namespace Orvane {

struct GraphicsQualitySettings {
  static constexpr const char* kTypeName = "GraphicsQualitySettings";

  int memoryTreshold = 0;     // megabytes: the tier applies to devices with more memory than this
  int targetFrameRate = 60;   // frames per second requested from the engine
  int resolutionScale = 100;  // percent of the screen's current size, 0 to 100
  int qualityLevel = 0;       // index of the engine's quality level

  int MemoryTreshold() const { return memoryTreshold; }
  int TargetFrameRate() const { return targetFrameRate; }
  int ResolutionScale() const { return resolutionScale; }
  int QualityLevel() const { return qualityLevel; }

  static bool Read(eng::AssetReader& r, GraphicsQualitySettings& s) {
    // targetFrameRate -1: the platform's default rate.
    return r.Field("memoryTreshold", s.memoryTreshold, 0, INT32_MAX) &&
           r.Field("targetFrameRate", s.targetFrameRate, -1, 1000) &&
           r.Field("resolutionScale", s.resolutionScale, 0, 100) && r.Field("qualityLevel", s.qualityLevel, 0, 100);
  }
};

}  // namespace Orvane
