// Keys of every value the framework persists, and the engine's built-in tag and layer names.
#pragma once

namespace Orvane {

namespace OrvaneSaveKeys {
inline constexpr const char* Score = "OV_S";                           // int, framework score
inline constexpr const char* Highscore = "OV_H";                       // int
inline constexpr const char* IsMuted = "OV_M";                         // bool, default false
inline constexpr const char* IsVibrationOn = "OV_V";                   // bool, default true
inline constexpr const char* CurrencyAmount = "OV_CA";                 // float
inline constexpr const char* CurrentRankIndex = "OV_CRI";              // int
inline constexpr const char* CurrentRankPoints = "OV_CRP";             // int
inline constexpr const char* UpgradePrefix = "OV_UP_";                 // + upgrade key: int level
inline constexpr const char* UpgradeLockedStatePrefix = "OV_UPLS_";    // + upgrade key: bool locked
inline constexpr const char* LastTimeOnline = "OV_LTO";                // double, seconds since 0001-01-01 local
inline constexpr const char* LastStoreReviewDisplayTime = "OV_LSRDT";  // unused
}  // namespace OrvaneSaveKeys

namespace Tags {
inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* Respawn = "Respawn";
inline constexpr const char* Finish = "Finish";
inline constexpr const char* EditorOnly = "EditorOnly";
inline constexpr const char* MainCamera = "MainCamera";
inline constexpr const char* Player = "Player";
}  // namespace Tags

namespace Layers {
inline constexpr const char* Default = "Default";
inline constexpr const char* TransparentFX = "TransparentFX";
inline constexpr const char* IgnoreRaycast = "Ignore Raycast";
inline constexpr const char* Water = "Water";
inline constexpr const char* UI = "UI";
}  // namespace Layers

}  // namespace Orvane
