// The page's hooks: what the page's script (web/shell/ringmerge.js) calls in the game. The page's
// life (hidden, shown, blur, focus) reaches the game inside the page's own event handler, so that
// what the game saves at a pause is written, and its sync to IndexedDB started, before the
// handler returns; dump() reads the game's state for tests and tools.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/game_view.h"
#include "desktop/desktop.h"
#include "engine/engine.h"
#include "engine/ui.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE void ringmerge_page_hidden(int hidden) { ringmerge::desktop::PagePaused(hidden != 0); }

EMSCRIPTEN_KEEPALIVE void ringmerge_page_focused(int focused) { ringmerge::desktop::PageFocused(focused != 0); }

// Why the page cannot keep the store in IndexedDB ("" once it can again): shown as the save notice.
EMSCRIPTEN_KEEPALIVE void ringmerge_page_storage_problem(const char* problem) {
  ringmerge::desktop::SetPageStorageProblem(problem ? problem : "");
}

// The script driver's dump, with buttonRects: each pressable button's rectangle [x, y, width,
// height] in the page's CSS pixels (origin top left), keyed as in `buttons`; a second button of a
// name already taken is keyed with a ' after the name (a third with two), in the order of
// `buttons`. cssWidth x cssHeight: the canvas's size on the page. "" before the game has booted.
EMSCRIPTEN_KEEPALIVE const char* ringmerge_page_dump(double cssWidth, double cssHeight) {
  static std::string out;
  eng::Engine* engine = ringmerge::desktop::PageEngine();
  if (!engine) return "";
  nlohmann::json j = ringmerge::app::DumpGame(*engine);
  int w = 0, h = 0;
  ringmerge::desktop::PageDrawSize(w, h);
  const double sx = w > 0 ? cssWidth / w : 0, sy = h > 0 ? cssHeight / h : 0;
  nlohmann::json rects = nlohmann::json::object();
  for (eng::Button* b : ringmerge::app::PressableButtons(*engine)) {
    auto* rt = b->GetComponent<eng::RectTransform>();  // a pressable button has one
    if (!rt) continue;
    std::string key = b->gameObject().name();
    while (rects.contains(key)) key += "'";
    const eng::Rect r = rt->GetWorldRect();  // screen pixels, y up
    rects[key] = {r.x * sx, (h - r.y - r.height) * sy, r.width * sx, r.height * sy};
  }
  j["buttonRects"] = rects;
  out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return out.c_str();
}
}
