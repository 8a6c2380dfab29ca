// Resource paths of the framework's settings assets and templates.
#pragma once

namespace Orvane::OrvaneResourcesPaths {

inline constexpr const char* OrvaneSettings = "Orvane Settings";  // folder of the framework's settings
inline constexpr const char* PoolingSettings = "Pooling System/Settings";
inline constexpr const char* UpgradeSystemSettings = "Upgrades System/Settings";
inline constexpr const char* StoreReviewSettings = "Store Review System/Settings";
inline constexpr const char* GameCurrencySettings = "Game Currency System/Settings";
inline constexpr const char* OfflineSettings = "Offline System/Settings";
inline constexpr const char* AdvertisingSettings = "Advertising System/Settings";
inline constexpr const char* GameFadeSettings = "Game Fade System/Settings";  // reserved
inline constexpr const char* GameFadeUI = "Game Fade System/Game Fade UI";    // template of the fade canvas
inline constexpr const char* AnalyticsSettings = "Analytics System/Settings";
inline constexpr const char* GraphicsSettings = "Graphics System";                          // folder of quality tiers
inline constexpr const char* Ranks = "Ranking System";                                      // folder of rank assets
inline constexpr const char* ScreenshotsSettings = "Creative System/Screenshots Settings";  // reserved
inline constexpr const char* UITemplate = "UI/UI Template";                                 // reserved
inline constexpr const char* UpgradeButton = "UI/Upgrade Button";                           // reserved
inline constexpr const char* RenderPipelineProfiles = "Render Pipeline";                    // reserved

// Paths used as literals by single systems.
inline constexpr const char* AndroidLiveAds = "Advertising System/Android Live Ads";
inline constexpr const char* ColorList = "ColorList";
inline constexpr const char* DebuggingSystem = "Debugging System";
inline constexpr const char* DebugConsoleTemplate = "Debugging System/Debug Console";
inline constexpr const char* FrameRateCounterTemplate = "Debugging System/Frame Rate Counter";

}  // namespace Orvane::OrvaneResourcesPaths
