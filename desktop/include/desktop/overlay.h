// What the window draws over the game: the simulated interstitial (a full-screen card with a
// countdown and a close button), the debug console (its actions and integer variables) and the
// frame-rate counter, which shows only with the console or while the console variable
// kFrameRateVariable is not 0. Drawn with the painter and the interface sprites; hit areas are rebuilt
// every frame and nothing of the engine is kept between frames.
#pragma once
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "desktop/painter.h"
#include "desktop/text_cache.h"
#include "engine/engine.h"

namespace ringmerge::desktop {

class Overlay {
 public:
  static constexpr const char* kFrameRateVariable = "Frame Rate Counter";  // 1 keeps it on screen

  // Draws every overlay that is up; fps < 0 hides the frame-rate counter. While the save store
  // cannot keep progress (KvStore::problem()) a notice at the top says so and why.
  void Draw(eng::Engine& engine, app::Overlays& overlays, Painter& painter, TextCache* text, float fps);
  // A whole-window message when the game cannot start: a title and, below it, the detail.
  static void DrawMessage(Painter& painter, TextCache* text, const std::string& title, const std::string& detail);
  // A click (screen space) in the areas drawn last: true when an overlay took it. While an ad
  // is on screen every click is taken, and for kCloseGuard seconds after a click closed it, so
  // does a click where its close button was.
  bool Click(eng::Vec2 p, app::Overlays& overlays);
  // A key while the console edits a variable (digits, minus, backspace, enter, escape): true
  // when taken. Escape also closes an ad whose countdown is over.
  bool Key(SDL_Keycode key, app::Overlays& overlays);
  void ToggleConsole(app::Overlays& overlays);  // F1: opens or closes the console

 private:
  struct Hit {
    eng::Rect area;
    std::function<void(app::Overlays&)> action;  // may be empty: the area only swallows the click
  };
  void DrawAd(eng::Engine& engine, app::Overlays& overlays, Painter& painter, TextCache* text);
  void DrawConsole(app::Overlays& overlays, Painter& painter, TextCache* text);
  static void DrawSaveNotice(Painter& painter, TextCache* text);
  void CommitEdit(app::Overlays& overlays);

  std::vector<Hit> hits_;
  bool adShown_ = false;
  double adSince_ = 0;  // unscaled engine time when the ad came up
  bool adClosable_ = false;
  static constexpr double kCloseGuard = 0.5;  // a double click's second press comes within this
  double now_ = 0;                            // unscaled engine time of the last Draw
  eng::Rect closedArea_{};                    // the close button that closed the last ad
  double closedAt_ = -1;                      // when (unscaled time of the frame), -1 never
  std::string editing_;                       // the variable being typed into, "" when none
  std::string typed_;                         // its digits so far
};

}  // namespace ringmerge::desktop
