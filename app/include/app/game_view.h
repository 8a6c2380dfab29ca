// Read and drive a running game the way a player sees it: its state as JSON, the buttons that
// can be pressed now, and a tap off the interface.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace eng {
class Button;
}

namespace ringmerge {
class SliceStateSaver;
}

namespace ringmerge::app {

nlohmann::json DumpGame(eng::Engine& engine);  // the one-line state of the "dump" command
std::vector<eng::Button*> PressableButtons(eng::Engine& engine);
eng::Button* FindPressable(eng::Engine& engine, const std::string& objectName);
eng::Vec2 OffInterfacePoint(eng::Engine& engine);  // a screen point over the board, not the interface
std::string ShownScreen(eng::Engine& engine);      // the active screen's object name, or ""
// Board invariants: no slot holds two slices, no slice sits in two slots. Empty when they hold.
std::string CheckBoard(eng::Engine& engine);
std::string CheckBoard(const SliceStateSaver& saver);

}  // namespace ringmerge::app
