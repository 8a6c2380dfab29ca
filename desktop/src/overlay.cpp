/*
 * Paints the debug console, the frame counter, the save warning and the simulated ad over the
 * game, and takes the clicks and keys meant for them. Each Draw rebuilds hits_, a front-to-back
 * list of areas with their actions, and Click runs the first one that contains the point. Click
 * and Key therefore act on what the last Draw showed, including its time in now_ and the ad's
 * state. A console edit lives in editing_ (the variable's name) and typed_ (the text so far) until
 * it is committed or dropped. Rectangles have y running up from the bottom of the frame.
 */
#include "desktop/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/desktop.h"
#include "desktop/ui_renderer.h"
#include "engine/kvstore.h"

namespace ringmerge::desktop {

using eng::Color;
using eng::Rect;
using eng::Vec2;

namespace {

const Color kInk{1, 1, 1, 1};
const Color kDim{1, 1, 1, 0.6f};
const Color kPanel{0.07f, 0.08f, 0.12f, 0.93f};
const Color kRow{1, 1, 1, 0.07f};
const Color kAccent{1.f, 0.78f, 0.25f, 1};
const Color kBlue{0.33f, 0.62f, 0.98f, 1};
const Color kRed{0.98f, 0.45f, 0.36f, 1};

// With no text cache the label is left out and the shapes around it are still painted.
void Label(TextCache* text, Painter& p, const std::string& s, float px, const Rect& r, eng::TextAnchor a, Color c) {
  if (text) UiRenderer::DrawText(s, px, a, Frame::FromRect(r), c, 1, p, *text);
}

}  // namespace

void Overlay::ToggleConsole(app::Overlays& overlays) { overlays.SetConsoleOpen(!overlays.ConsoleOpen()); }

void Overlay::Draw(eng::Engine& engine, app::Overlays& overlays, Painter& painter, TextCache* text, float fps) {
  hits_.clear();
  now_ = engine.time().unscaledTime;
  // Sizes are given for a shorter side of 540 and scaled by u: at 1080 x 1920 u is 2, so a 15 * u
  // label is 30 pixels high.
  const float u = static_cast<float>(std::min(painter.width(), painter.height())) / 540.f;
  const bool console = overlays.ConsoleOpen();
  if (console) {
    DrawConsole(overlays, painter, text);
  } else {
    // Closing the console drops an unfinished edit, so that Key stops taking digits.
    editing_.clear();
  }
  // The counter is a developer's tool: shown with the console, or when its variable asks for it.
  if (fps >= 0 && (console || overlays.ConsoleVariable(kFrameRateVariable) != 0)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f fps", static_cast<double>(fps));
    const Rect r{6 * u, 4 * u, 120 * u, 22 * u};
    painter.RoundedRect(Frame::FromRect(r), 6 * u, {0, 0, 0, 0.35f});
    Label(text, painter, buf, 15 * u, r, eng::TextAnchor::MiddleCenter, kDim);
  }
  // The band adds no entry to hits_, so a click on it reaches whatever lies below.
  DrawSaveNotice(painter, text);
  DrawAd(engine, overlays, painter, text);  // last: over everything, and its hits come first
}

void Overlay::DrawSaveNotice(Painter& painter, TextCache* text) {
  const auto& store = eng::KvStore::Default();
  std::string problem = store.problem();
#ifdef __EMSCRIPTEN__
  if (problem.empty()) problem = PageStorageProblem();  // the page's copy in IndexedDB failed
#endif
  if (problem.empty()) return;
  const float w = static_cast<float>(painter.width()), h = static_cast<float>(painter.height());
  const float u = std::min(w, h) / 540.f;
  // With y running up, h - 84 * u puts the band at the top edge. Its three lines sit 52, 28 and 6
  // units above the band's own bottom.
  const Rect band{0, h - 84 * u, w, 84 * u};
  painter.Rect(band, {0.55f, 0.08f, 0.1f, 0.95f});
  Label(text, painter, "Progress cannot be saved", 19 * u, {0, band.y + 52 * u, w, 28 * u},
        eng::TextAnchor::MiddleCenter, kInk);
  Label(text, painter, problem, 12 * u, {6 * u, band.y + 28 * u, w - 12 * u, 22 * u}, eng::TextAnchor::MiddleCenter,
        kInk);
  Label(text, painter, store.path(), 10 * u, {6 * u, band.y + 6 * u, w - 12 * u, 20 * u}, eng::TextAnchor::MiddleCenter,
        kDim);
}

// Uses no overlay state, so it can run without an engine. The opaque first rectangle covers
// whatever the frame held before.
void Overlay::DrawMessage(Painter& painter, TextCache* text, const std::string& title, const std::string& detail) {
  const float w = static_cast<float>(painter.width()), h = static_cast<float>(painter.height());
  const float u = std::min(w, h) / 540.f;
  painter.Rect({0, 0, w, h}, {0.07f, 0.08f, 0.12f, 1});
  const Rect card{20 * u, h / 2 - 90 * u, w - 40 * u, 180 * u};
  painter.RoundedRect(Frame::FromRect(card), 18 * u, {0.55f, 0.08f, 0.1f, 1});
  Label(text, painter, title, 15 * u, {card.x, card.y + 100 * u, card.width, 50 * u}, eng::TextAnchor::MiddleCenter,
        kInk);
  Label(text, painter, detail, 13 * u, {card.x + 10 * u, card.y + 30 * u, card.width - 20 * u, 50 * u},
        eng::TextAnchor::MiddleCenter, kDim);
}

void Overlay::DrawAd(eng::Engine& engine, app::Overlays& overlays, Painter& painter, TextCache* text) {
  const app::AdCard ad = overlays.Ad();
  const bool shown = ad.shown;
  const double now = engine.time().unscaledTime;
  // The countdown starts on the first frame that shows the ad, not when the ad was requested.
  if (shown && !adShown_) adSince_ = now;
  adShown_ = shown;
  // Cleared before the early return, so that no stale value lets Escape close a later ad.
  adClosable_ = false;
  if (!shown) return;
  const float w = static_cast<float>(painter.width()), h = static_cast<float>(painter.height());
  const float u = std::min(w, h) / 540.f;
  // With a duration of 5, a frame 3.2 seconds in leaves 1.8, which the rounding up below shows as
  // 2. At 0 the close button replaces the number, so 0 is not shown.
  const float remaining = std::max(0.f, ad.duration - static_cast<float>(now - adSince_));
  adClosable_ = remaining <= 0;

  painter.VerticalGradient({0, 0, w, h}, {0.16f, 0.1f, 0.3f, 1}, {0.04f, 0.03f, 0.08f, 1});
  Label(text, painter, ad.rewarded ? "REWARDED AD" : "ADVERTISEMENT", 16 * u, {0, h - 60 * u, w, 40 * u},
        eng::TextAnchor::MiddleCenter, kDim);
  // The creative: a card with a made-up product.
  const Rect card{w / 2 - 200 * u, h / 2 - 170 * u, 400 * u, 340 * u};
  painter.RoundedRect(Frame::FromRect(card), 28 * u, {0.98f, 0.45f, 0.36f, 1});
  painter.RoundedRect(Frame::FromRect({card.x + 12 * u, card.y + 12 * u, card.width - 24 * u, card.height - 24 * u}),
                      20 * u, {0.33f, 0.62f, 0.98f, 1});
  const float t = static_cast<float>(now - adSince_);
  for (int i = 0; i < 5; ++i) {
    // 1.2566 is a fifth of a full turn in radians, which spaces the five circles evenly. At 1.5
    // radians a second they go round in about 4.2 seconds.
    const float a = t * 1.5f + static_cast<float>(i) * 1.2566f;
    const Vec2 c{card.x + card.width / 2 + std::cos(a) * 110 * u, card.y + card.height * 0.62f + std::sin(a) * 40 * u};
    painter.Circle(c, 22 * u, {1, 0.78f, 0.25f, 1});
  }
  Label(text, painter, "MERGE MANIA", 40 * u, {card.x, card.y + 70 * u, card.width, 60 * u},
        eng::TextAnchor::MiddleCenter, kInk);
  Label(text, painter, "a simulated ad", 18 * u, {card.x, card.y + 30 * u, card.width, 40 * u},
        eng::TextAnchor::MiddleCenter, kDim);
  // The countdown, then the close button, at the top right.
  const Vec2 corner{w - 48 * u, h - 48 * u};
  // The clickable square is 60 units wide, larger than the 48 unit disc drawn in it.
  const Rect closeArea{corner.x - 30 * u, corner.y - 30 * u, 60 * u, 60 * u};
  if (adClosable_) {
    painter.Circle(corner, 24 * u, {0, 0, 0, 0.6f});
    UiRenderer::DrawSprite("icon-cross", Frame::FromRect({corner.x - 20 * u, corner.y - 20 * u, 40 * u, 40 * u}), kInk,
                           painter);
    // Put in front, since Click takes the first match. The action also notes where and when the ad
    // was closed, which Click uses to swallow the rest of a double click. closeArea is copied
    // because the action runs after this call has ended.
    hits_.insert(hits_.begin(), Hit{closeArea, [this, closeArea](app::Overlays& o) {
                                      o.CloseAd();
                                      closedArea_ = closeArea;
                                      closedAt_ = now_;
                                    }});
  } else {
    painter.CircleOutline(corner, 22 * u, 3 * u, kDim);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::ceil(remaining)));
    Label(text, painter, buf, 22 * u, {corner.x - 30 * u, corner.y - 30 * u, 60 * u, 60 * u},
          eng::TextAnchor::MiddleCenter, kInk);
    Label(text, painter, "The ad can be closed in a moment", 15 * u, {0, 40 * u, w, 30 * u},
          eng::TextAnchor::MiddleCenter, kDim);
  }
  // Goes right behind the close button if there is one, else to the very front. The order is then
  // close button, whole screen, console entries, so nothing under the ad can be clicked.
  hits_.insert(hits_.begin() + (adClosable_ ? 1 : 0), Hit{{0, 0, w, h}, {}});  // the card swallows every other click
}

void Overlay::DrawConsole(app::Overlays& overlays, Painter& painter, TextCache* text) {
  const float w = static_cast<float>(painter.width()), h = static_cast<float>(painter.height());
  const float u = std::min(w, h) / 540.f;
  const float row = 40 * u, pad = 10 * u, font = 17 * u;
  const auto actions = overlays.ConsoleActions();
  const auto variables = overlays.ConsoleVariables();
  const float panelW = std::min(w - 20 * u, 500 * u);
  // The 3 counts the title and the two headings. At u = 1, two actions and three variables make 8
  // rows: 2 * 10 + 8 * 40 = 340.
  const float panelH = 2 * pad + row * static_cast<float>(3 + actions.size() + variables.size());
  const Rect panel{(w - panelW) / 2, h - 20 * u - panelH, panelW, panelH};
  std::vector<Hit> hits;
  painter.RoundedRect(Frame::FromRect(panel), 14 * u, kPanel);
  // The panel has no action: it only stops clicks between the buttons from reaching the game.
  // Being first here, it is last after the reversal below.
  hits.push_back({panel, {}});
  // y is the bottom of the current row and goes down one row at a time. Drawing a row without
  // counting it in panelH would push the last one out of the panel.
  float y = panel.y + panel.height - pad - row;
  Label(text, painter, "DEBUG CONSOLE", font * 1.1f, {panel.x + pad, y, panelW - 2 * pad, row},
        eng::TextAnchor::MiddleLeft, kAccent);
  Label(text, painter, "F1 / ` closes", font * 0.8f, {panel.x + pad, y, panelW - 2 * pad, row},
        eng::TextAnchor::MiddleRight, kDim);
  y -= row;
  Label(text, painter, "Actions", font * 0.85f, {panel.x + pad, y, panelW, row}, eng::TextAnchor::MiddleLeft, kDim);
  for (const std::string& label : actions) {
    y -= row;
    const Rect r{panel.x + pad, y + 3 * u, panelW - 2 * pad, row - 6 * u};
    painter.RoundedRect(Frame::FromRect(r), 8 * u, {kRed.r, kRed.g, kRed.b, 0.85f});
    Label(text, painter, label, font, r, eng::TextAnchor::MiddleCenter, kInk);
    // The label is captured by copy, since the list it comes from is gone when the click arrives.
    hits.push_back({r, [label](app::Overlays& o) { o.RunConsoleAction(label); }});
  }
  y -= row;
  Label(text, painter, "Variables (click the value to type one)", font * 0.85f, {panel.x + pad, y, panelW, row},
        eng::TextAnchor::MiddleLeft, kDim);
  for (const std::string& name : variables) {
    y -= row;
    const int value = overlays.ConsoleVariable(name);
    const Rect line{panel.x + pad, y + 3 * u, panelW - 2 * pad, row - 6 * u};
    painter.RoundedRect(Frame::FromRect(line), 8 * u, kRow);
    Label(text, painter, name, font, {line.x + pad, line.y, line.width * 0.5f, line.height},
          eng::TextAnchor::MiddleLeft, kInk);
    const float bw = line.height;
    // The controls are placed from the right edge. At u = 1 and a 480 wide line, plus starts at
    // 446, the field covers 336 to 440 and minus covers 296 to 330, with gaps of 6.
    const Rect plus{line.x + line.width - bw, line.y, bw, line.height};
    const Rect field{plus.x - 110 * u, line.y, 104 * u, line.height};
    const Rect minus{field.x - bw - 6 * u, line.y, bw, line.height};
    for (const auto& [r, sign] : {std::pair{minus, -1}, std::pair{plus, 1}}) {
      painter.RoundedRect(Frame::FromRect(r), 8 * u, kBlue);
      Label(text, painter, sign < 0 ? "-" : "+", font * 1.2f, r, eng::TextAnchor::MiddleCenter, kInk);
      // Steps from the value this frame showed: at 5, minus sets 4 and plus sets 6. A half-typed
      // number is dropped. sign = sign is needed because C++17 does not let a lambda capture a
      // structured binding by its plain name.
      hits.push_back({r, [name, value, sign = sign, this](app::Overlays& o) {
                        editing_.clear();
                        o.SetConsoleVariable(name, value + sign);
                      }});
    }
    const bool editing = editing_ == name;
    painter.RoundedRect(Frame::FromRect(field), 6 * u, editing ? Color{1, 1, 1, 0.25f} : Color{0, 0, 0, 0.35f});
    Label(text, painter, editing ? typed_ + "_" : std::to_string(value), font, field, eng::TextAnchor::MiddleCenter,
          editing ? kAccent : kInk);
    // The edit starts empty, so the field shows just the cursor. Committing it that way leaves the
    // variable unchanged.
    hits.push_back({field, [name, this](app::Overlays&) {
                      editing_ = name;
                      typed_.clear();
                    }});
  }
  // Later rows sit on top of the panel: test them first.
  std::reverse(hits.begin(), hits.end());
  // hits_ is still empty here, as Draw paints the console first. The ad then puts its entries in
  // front of these.
  hits_.insert(hits_.end(), hits.begin(), hits.end());
}

bool Overlay::Click(Vec2 p, app::Overlays& overlays) {
  // The rest of a double click on the close button belongs to the card it closed: it does not
  // fall through to what was under the card (the statistics button, in the menu's corner).
  if (closedAt_ >= 0 && now_ - closedAt_ < kCloseGuard && closedArea_.Contains(p)) return true;
  for (const Hit& h : hits_) {
    // An area without an action still ends the search and counts as handled. A click on the bare
    // panel is thus swallowed, and the edit goes on.
    if (!h.area.Contains(p)) continue;
    if (h.action) {
      auto action = h.action;  // the action may rebuild nothing, but keep a copy anyway
      action(overlays);
    }
    return true;
  }
  if (!editing_.empty()) editing_.clear();  // a click elsewhere drops the edit
  return false;
}

// Empty text or a lone minus is no number, so it ends the edit without touching the variable.
void Overlay::CommitEdit(app::Overlays& overlays) {
  if (!editing_.empty() && !typed_.empty() && typed_ != "-") {
    long long v = std::strtoll(typed_.c_str(), nullptr, 10);
    // Ten digits can exceed an int: 9999999999 becomes 2147483647. The limit on typed_ in Key
    // keeps the text well within a long long.
    v = std::clamp<long long>(v, -2147483647LL, 2147483647LL);
    overlays.SetConsoleVariable(editing_, static_cast<int>(v));
  }
  editing_.clear();
  typed_.clear();
}

// Returns true when the key was used up here. An ad comes before the console's edit.
bool Overlay::Key(SDL_Keycode key, app::Overlays& overlays) {
  if (adShown_) {
    if (key == SDLK_ESCAPE && adClosable_) overlays.CloseAd();
    return true;  // nothing reaches the game behind an ad
  }
  if (editing_.empty()) return false;
  if (key >= SDLK_0 && key <= SDLK_9) {
    // The limit of ten characters includes a leading minus.
    if (typed_.size() < 10) typed_ += static_cast<char>('0' + (key - SDLK_0));
  } else if (key >= SDLK_KP_1 && key <= SDLK_KP_0) {
    // SDL numbers the keypad keys 1 to 9 and then 0, so 0 needs its own case. Keypad 7 gives '1' +
    // 6, which is '7'.
    if (typed_.size() < 10) typed_ += static_cast<char>(key == SDLK_KP_0 ? '0' : '1' + (key - SDLK_KP_1));
  } else if (key == SDLK_MINUS || key == SDLK_KP_MINUS) {
    // A minus counts only as the first character; later ones are swallowed without effect.
    if (typed_.empty()) typed_ = "-";
  } else if (key == SDLK_BACKSPACE) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    CommitEdit(overlays);
  } else if (key == SDLK_ESCAPE) {
    editing_.clear();
    typed_.clear();
  } else {
    // Other keys stay available to the caller while an edit is open.
    return false;
  }
  return true;
}

}  // namespace ringmerge::desktop
