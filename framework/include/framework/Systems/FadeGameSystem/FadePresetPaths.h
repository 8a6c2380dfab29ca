// Template paths of the framework's fade presets (registered by RegisterFadeTemplates).
#pragma once

namespace Orvane::FadePresetPaths {

inline constexpr const char* AlphaFade = "Game Fade System/Presets/Alpha Fade";
inline constexpr const char* CircleFade = "Game Fade System/Presets/Circle Fade";
inline constexpr const char* DiagonalFade = "Game Fade System/Presets/Diagonal Fade";

}  // namespace Orvane::FadePresetPaths
