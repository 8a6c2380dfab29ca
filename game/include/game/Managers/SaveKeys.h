// Keys of every value the game persists.
#pragma once

namespace ringmerge::SaveKeys {
inline constexpr const char* Level = "Level";                  // int, default 0
inline constexpr const char* ColorPack = "ColorPack";          // int, selected pack index, default 0
inline constexpr const char* BestScore = "BestScore";          // int, default 0
inline constexpr const char* NewGame = "NewGame";              // bool, no run in progress saved, default true
inline constexpr const char* CylinderValue = "CylinderValue";  // int, default 1
inline constexpr const char* Score = "Score";                  // int, default 0
inline constexpr const char* Slice = "Slice";                  // int array, one entry per slot (-1 empty)
inline constexpr const char* LastMergeTime = "LastMergeTime";  // float seconds, default 0
inline constexpr const char* GamePlayTime = "GamePlayTime";    // float seconds, default 0
inline constexpr const char* RunCoins = "RunCoins";            // float, paid out by the popups of the run in progress
inline constexpr const char* WaitingSlice = "WaitingSlice";    // int 1..6, the run's waiting slice; 0 none
inline constexpr const char* HintShown = "HintShown";          // bool, the first-run hint has been shown
}  // namespace ringmerge::SaveKeys
