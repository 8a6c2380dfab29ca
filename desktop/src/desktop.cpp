// The desktop window: one session (SDL's video, the window and its renderer, the frame renderer,
// the sound device, the game's session) and its loops.
//
// Sections: keys and the display check / the session (its start: video, window, frame renderer;
// the screen size and the pointer; keys and events; drawing; the play, script, bench and replay
// loops; sound; the game's start and Run) / the state folder and the log / RunDesktop.
#include "desktop/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "desktop/audio_mixer.h"
#include "desktop/frame_pacer.h"
#include "desktop/frame_renderer.h"
#include "desktop/png_writer.h"
#include "desktop/sdl_owned.h"
#include "engine/audio.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "gl_driver.h"

namespace ringmerge::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using eng::Vec2;

constexpr int kWindowWidth = 540, kWindowHeight = 960;  // points; a phone's portrait shape
constexpr float kLongestFrame = 0.1f;                   // seconds fed to the game at most
constexpr int kUnpacedFrameRate = 240;                  // frames a second when the device names no target

// Work handed to another thread while this one goes on. The page has no threads (a browser gives
// them only to a cross-origin isolated page): there the work runs when it is waited for.
#ifdef __EMSCRIPTEN__
constexpr std::launch kAhead = std::launch::deferred;
#else
constexpr std::launch kAhead = std::launch::async;
#endif

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The engine's key for an SDL key, when it has one.
std::optional<eng::KeyCode> EngineKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_a: return eng::KeyCode::A;
    case SDLK_d: return eng::KeyCode::D;
    case SDLK_m: return eng::KeyCode::M;
    case SDLK_SPACE: return eng::KeyCode::Space;
    case SDLK_ESCAPE: return eng::KeyCode::Escape;
    case SDLK_RETURN: return eng::KeyCode::Return;
    case SDLK_F1: return eng::KeyCode::F1;
    case SDLK_F11: return eng::KeyCode::F11;
    case SDLK_F12: return eng::KeyCode::F12;
    case SDLK_BACKQUOTE: return eng::KeyCode::BackQuote;
    case SDLK_LEFT: return eng::KeyCode::Left;
    case SDLK_RIGHT: return eng::KeyCode::Right;
    case SDLK_UP: return eng::KeyCode::Up;
    case SDLK_DOWN: return eng::KeyCode::Down;
    default: return std::nullopt;
  }
}

bool NoDisplay(const std::string& why) {
  std::cerr << "ringmerge: no display available (" << why << "); run it with --headless for a window-less game\n";
  return false;
}

// The window, its renderer and the running game.
class Session {
 public:
  explicit Session(const DesktopOptions& options) : options_(options) {}
  ~Session();

  int Run();

 private:
  using Mode = app::Session::Kind;

  bool StartVideo(std::string& why);  // SDL's video; false with the reason when there is no display
  // Boots the game on a width x height canvas, applies the console commands and steps the first
  // frame (a replay: boots only). Touches no SDL: it runs while the window opens.
  enum class Start { kBootFailed, kCommandFailed, kQuit, kStepped };
  Start StartGame(int width, int height);
  bool OpenWindow();  // the window and its renderer
  // The frame renderer made ahead (or a new one when null), on the window's renderer.
  void TakeFrameRenderer(std::unique_ptr<FrameRenderer> prepared);
  int WindowWidth() const;  // the window asked for, in points
  int WindowHeight() const;
  void OpenSound();  // the sound device, for this game and every engine made later
  void UpdateScreenSize();
  void HandleEvents();
  void HandleKey(const SDL_KeyboardEvent& e, bool down);
  void PointerPressed(Vec2 p);
  Vec2 WindowToScreen(float x, float y) const;               // window points to screen pixels (y up)
  Vec2 FingerToScreen(const SDL_TouchFingerEvent& f) const;  // a finger's normalised place, likewise
  void StepAndDraw(float dt);
  void ShowRefusal(const std::string& title, const std::string& detail);  // the game cannot start
  void DrawOnly();
  float Fps();
  int PlayLoop();
  float NextDt(Clock::time_point& last) const;  // the time since last (then now), as fed to a frame
  void SetMinimized(bool minimized);            // the application's pause: minimised or shown again
  void SetFocused(bool focused);
#ifdef __EMSCRIPTEN__
 public:
  // The page: its frames come from the browser once Run has returned (browserLoop_), one for each
  // of its animation frames; the page's life reaches the game at once, inside the page's handler.
  bool browserLoop() const { return browserLoop_; }
  void BrowserFrame();
  void PagePaused(bool paused) { SetMinimized(paused); }
  void PageFocused(bool focused) { SetFocused(focused); }
  eng::Engine* engine() { return game_ && booted_ ? &game_->engine() : nullptr; }
  void DrawSize(int& w, int& h) const { w = drawW_, h = drawH_; }

 private:
  bool browserLoop_ = false, booted_ = false;
  Clock::time_point browserLast_;
#endif
  // Plays the lines; with leave, ends as a quit does (the application paused first).
  int ScriptLoop(bool leave);  // the session's script, stepped by the window
  int BenchLoop();
  int ReplayLoop();
  void SaveReplay(const std::string& prefix, bool prune);  // into the state folder's replays/
  void TakeScreenshot(const std::string& path);

  const DesktopOptions options_;  // a copy: on the page the session outlives the request
  Mode mode_ = Mode::Play;
  Clock::time_point start_ = Clock::now();
  SdlOwned<SDL_Window> window_;
  SdlOwned<SDL_Renderer> renderer_;  // made for the window, freed before it
  std::unique_ptr<FrameRenderer> frame_;
  std::shared_ptr<AudioDevice> audio_;
  std::unique_ptr<app::Session> game_;
  std::future<void> glDriver_;  // the GL driver loading ahead (gl_driver.h)
  int drawW_ = kWindowWidth, drawH_ = kWindowHeight;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  bool pointerHeld_ = false;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  bool screenshotAsked_ = false;
  bool drawn_ = false;
  Clock::time_point firstFrame_;  // when the first frame was shown
  bool menuVisible_ = false;
  Clock::time_point menuVisibleAt_;  // when the first frame after the start-up fade was shown
  double firstFrameMs_ = -1;
  // The start's steps, each with its end in ms since the session began: the bench line shows
  // where the time to the first frame goes.
  std::vector<std::pair<const char*, double>> startSteps_;
  void StartStep(const char* name) {
    if (!drawn_) startSteps_.emplace_back(name, Millis(Clock::now() - start_));
  }
  bool replayPaused_ = false, replayStep_ = false;
};

Session::~Session() {
  // However the session ended, a session played by hand keeps its replay.
  if (game_ && mode_ == Mode::Play && game_->Recording()) SaveReplay("session", true);
  game_.reset();  // the engine (and its audio backend) before the device and the window
  if (glDriver_.valid()) glDriver_.wait();
  eng::AudioSystem::SetDefaultBackendFactory({});
  audio_.reset();
  frame_.reset();
  renderer_.reset();
  window_.reset();
  SDL_Quit();
}

bool Session::StartVideo(std::string& why) {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers are handled as fingers
  // The events first: they load SDL's D-Bus functions, and the GL driver's load (which holds the
  // loader's lock) would hold them up. The video then waits on the display server while the
  // driver loads.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (gl_driver::Wanted()) glDriver_ = std::async(kAhead, gl_driver::Preload);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  StartStep("video");
  // Without a display SDL falls back to drawing off screen: a window nobody sees. That is kept
  // only when asked for by name (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY leads to a screen";
    return false;
  }
  return true;
}

int Session::WindowWidth() const { return options_.windowWidth > 0 ? options_.windowWidth : kWindowWidth; }
int Session::WindowHeight() const { return options_.windowHeight > 0 ? options_.windowHeight : kWindowHeight; }

bool Session::OpenWindow() {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_.reset(SDL_CreateWindow("ringmerge", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WindowWidth(),
                                 WindowHeight(), flags));
  if (!window_) {
    return NoDisplay(SDL_GetError());
  }
  SDL_SetWindowMinimumSize(window_.get(), 180, 320);
  StartStep("window");
  // Play sets vertical sync from the launch's graphics choices once the game has booted (PlayLoop);
  // scripted sessions and the benchmark run as fast as they can.
  const Uint32 vsync = mode_ == Mode::Play ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync));
  if (!renderer_)
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) {
    return NoDisplay(SDL_GetError());
  }
  StartStep("renderer");
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0)
    eng::Log::Info(std::string("Drawing with the ") + info.name + " renderer");
  SDL_GetRendererOutputSize(renderer_.get(), &drawW_, &drawH_);
  return true;
}

void Session::TakeFrameRenderer(std::unique_ptr<FrameRenderer> prepared) {
  frame_ = prepared ? std::move(prepared) : std::make_unique<FrameRenderer>(nullptr);
  frame_->Attach(renderer_.get());
  StartStep("font");
  frame_->KeepFrames(!options_.screenshot.empty());  // the last frame is read once the session is over
  if (!frame_->hasText()) eng::Log::Warning("No font: the window draws no text (install fonts-dejavu-core)");
}

void Session::UpdateScreenSize() {
  if (mode_ == Mode::Replay) {  // the recorded canvas, scaled into the window
    const Vec2 size = game_->engine().Service<eng::UiSystem>().screenSize();
    drawW_ = static_cast<int>(size.x);
    drawH_ = static_cast<int>(size.y);
    return;
  }
  int w = drawW_, h = drawH_;
  if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w < 1 || h < 1) return;
  auto& ui = game_->engine().Service<eng::UiSystem>();
  if (w == drawW_ && h == drawH_ && ui.screenSize() == Vec2{static_cast<float>(w), static_cast<float>(h)}) return;
  drawW_ = w;
  drawH_ = h;
  game_->SetScreenSize(w, h);
}

Vec2 Session::WindowToScreen(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  const float sx = static_cast<float>(drawW_) / static_cast<float>(std::max(ww, 1));
  const float sy = static_cast<float>(drawH_) / static_cast<float>(std::max(wh, 1));
  return {x * sx, static_cast<float>(drawH_) - y * sy};
}

Vec2 Session::FingerToScreen(const SDL_TouchFingerEvent& f) const {
  return {f.x * static_cast<float>(drawW_), (1 - f.y) * static_cast<float>(drawH_)};
}

void Session::PointerPressed(Vec2 p) {
  auto& e = game_->engine();
  if (frame_->overlay().Click(p, game_->overlays())) return;
  if (e.Service<eng::UiSystem>().Press(p)) return;  // a button took the tap
  e.input().PointerDown(p);
  pointerHeld_ = true;
}

void Session::TakeScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  if (!frame_->ReadPixels(rgba, w, h) || !WritePng(path, w, h, rgba, error)) {
    eng::Log::Error("The screenshot was not written: " +
                    (error.empty() ? std::string("the frame cannot be read") : error));
    return;
  }
  eng::Log::Info("Screenshot written to " + path);
}

void Session::HandleKey(const SDL_KeyboardEvent& k, bool down) {
  auto& e = game_->engine();
  const SDL_Keycode key = k.keysym.sym;
  if (down && !k.repeat) {
    // The window's own keys work at any time, over an ad too.
    if (key == SDLK_F11) {
      const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    if (key == SDLK_F12) {
#ifndef __EMSCRIPTEN__  // on a page the browser's own screenshot serves; the file would go into the saved folder
      screenshotAsked_ = true;
#endif
      return;
    }
    if (mode_ == Mode::Replay) {
      if (key == SDLK_SPACE) replayPaused_ = !replayPaused_;
      else if (key == SDLK_RIGHT || key == SDLK_PERIOD) replayStep_ = true;
      else if (key == SDLK_ESCAPE) closeRequested_ = true;
      return;
    }
#ifdef __EMSCRIPTEN__
    if (key == SDLK_F9) return;  // a page keeps no replays: its state folder is not kept
#endif
    if (key == SDLK_F9 && game_->Recording()) {
      SaveReplay("saved", false);
      return;
    }
  }
  if (mode_ != Mode::Play) return;  // scripted sessions take no keys
  if (down && frame_->overlay().Key(key, game_->overlays())) return;
  if (auto code = EngineKey(key)) {
    if (down) e.input().KeyDown(*code);
    else e.input().KeyUp(*code);
  }
  if (!down || k.repeat) return;
  switch (key) {
    case SDLK_F1: frame_->overlay().ToggleConsole(game_->overlays()); break;
    case SDLK_ESCAPE: game_->PressBack(); break;
    case SDLK_SPACE: {
      const Vec2 p = game_->OffInterfacePoint();
      e.input().PointerDown(p);
      e.input().PointerUp(p);  // the tap lasts this frame: down was seen, nothing is held
      break;
    }
    case SDLK_m: game_->ToggleMute(); break;
    default: break;
  }
}

void Session::HandleEvents() {
  auto& e = game_->engine();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: SetFocused(false); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocused(true); break;
          case SDL_WINDOWEVENT_MINIMIZED: SetMinimized(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: SetMinimized(false); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(ev.key, ev.type == SDL_KEYDOWN); break;
      case SDL_MOUSEBUTTONDOWN:
        if (mode_ == Mode::Play && ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
          PointerPressed(WindowToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (mode_ == Mode::Play && ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID &&
            pointerHeld_) {
          e.input().PointerUp(WindowToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
          pointerHeld_ = false;
        }
        break;
      case SDL_MOUSEMOTION:
        if (mode_ == Mode::Play && pointerHeld_ && ev.motion.which != SDL_TOUCH_MOUSEID)
          e.input().PointerMove(WindowToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
        break;
      case SDL_FINGERDOWN:
        if (mode_ == Mode::Play && !fingerDown_) {
          fingerDown_ = true;
          finger_ = ev.tfinger.fingerId;
          PointerPressed(FingerToScreen(ev.tfinger));
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && ev.tfinger.fingerId == finger_ && pointerHeld_)
          e.input().PointerMove(FingerToScreen(ev.tfinger));
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && ev.tfinger.fingerId == finger_) {
          fingerDown_ = false;
          if (pointerHeld_) e.input().PointerUp(FingerToScreen(ev.tfinger));
          pointerHeld_ = false;
        }
        break;
      default: break;
    }
  }
}

void Session::SetFocused(bool focused) {
  if (focused_ != focused && mode_ == Mode::Play) game_->engine().SendApplicationFocus(focused);
  focused_ = focused;
}

void Session::SetMinimized(bool minimized) {
  if (minimized_ != minimized && mode_ == Mode::Play) game_->engine().SendApplicationPause(minimized);
  minimized_ = minimized;
}

float Session::NextDt(Clock::time_point& last) const {
  const auto now = Clock::now();
  const float dt =
      std::clamp(static_cast<float>(std::chrono::duration<double>(now - last).count()), 1e-4f, kLongestFrame);
  last = now;
  return dt;
}

float Session::Fps() { return mode_ == Mode::Play ? game_->FramesPerSecond() : -1; }

void Session::DrawOnly() {
  UpdateScreenSize();
  if (!frame_->Draw(game_->engine(), game_->overlays(), drawW_, drawH_, Fps())) return;
  StartStep("draw");
  if (screenshotAsked_) {  // read before it is shown: a frame drawn into the window goes with the swap
    screenshotAsked_ = false;
    std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&now));
    TakeScreenshot((std::filesystem::path(eng::KvStore::DataDir()) / name).string());
  }
  frame_->Present();
  StartStep("present");
  if (!drawn_) {
    drawn_ = true;
    firstFrame_ = Clock::now();
    firstFrameMs_ = Millis(firstFrame_ - start_);
  }
  if (!menuVisible_ && !game_->FadeRunning()) {
    menuVisible_ = true;
    menuVisibleAt_ = Clock::now();
  }
}

void Session::ShowRefusal(const std::string& title, const std::string& detail) {
  if (!frame_->DrawMessage(drawW_, drawH_, title, detail)) return;
  if (!options_.screenshot.empty()) TakeScreenshot(options_.screenshot);
  frame_->Present();
  if (mode_ != Mode::Play) return;
  // Up until the player closes the window or presses a key, at most a few seconds.
  const auto until = Clock::now() + std::chrono::seconds(4);
  while (Clock::now() < until) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONDOWN) return;
    SDL_Delay(20);
    frame_->Present();
  }
}

void Session::StepAndDraw(float dt) {
  UpdateScreenSize();
  game_->Frame(dt);
  if (game_->QuitRequested()) return;
  DrawOnly();
}

int Session::PlayLoop() {
#ifdef __EMSCRIPTEN__
  // The browser paces the frames (its animation frames); this returns at once and the page goes on.
  browserLoop_ = true;
  browserLast_ = Clock::now();
  emscripten_set_main_loop_arg([](void* session) { static_cast<Session*>(session)->BrowserFrame(); }, this, 0, 0);
  return 0;
#endif
  // The graphics choices made at launch: vertical sync as set, frames paced to the target rate.
  SDL_RenderSetVSync(renderer_.get(), game_->VSync() ? 1 : 0);
  const int target = game_->TargetFrameRate();
  FramePacer pacer(target > 0 ? target : kUnpacedFrameRate);
  auto last = Clock::now();
  long long frames = 0;
  while (true) {
    HandleEvents();
    if (game_->QuitRequested()) return 0;  // the program's own quit leaves at once
    if (closeRequested_) break;
    if (minimized_) {
      // A minimised app gets no frames, as a phone app in the background.
      SDL_WaitEventTimeout(nullptr, 100);
      last = Clock::now();
      continue;
    }
    StepAndDraw(NextDt(last));
    if (game_->QuitRequested()) return 0;
    if (options_.app.frames >= 0 && ++frames >= options_.app.frames) break;
    pacer.Wait();
  }
  game_->LeaveFromOutside();
  return 0;
}

#ifdef __EMSCRIPTEN__
void Session::BrowserFrame() {
  HandleEvents();
  if (!game_->QuitRequested() && !minimized_) StepAndDraw(NextDt(browserLast_));
  else browserLast_ = Clock::now();  // a hidden page gets no frames, and no time passes for the game
  if (game_->QuitRequested()) emscripten_cancel_main_loop();  // the game's own quit: the page stays as it is
}
#endif

int Session::ScriptLoop(bool leave) {
  app::ScriptStepper stepper;
  // With sound, every frame waits for its moment on the clock of what is heard (the output's,
  // else the wall clock), so the sound keeps pace with the game's time: a busy machine that holds
  // the output back holds the frames back with it, and never hears two moments closer together
  // than they were played. A frame that comes late moves the later moments on rather than being
  // caught up: frames run back to back would squeeze the game's time into less of the sound's.
  const auto wallStart = Clock::now();
  auto heard = [this, wallStart] {
    return audio_ ? audio_->Played() : std::chrono::duration<double>(Clock::now() - wallStart).count();
  };
  double next = heard();
  stepper.frame = [this, &next, heard](float dt) {
    HandleEvents();
    StepAndDraw(dt);
    if (!options_.sound) return;
    next = std::max(next + dt, heard());
    // An output that stops asking for sound (a device gone) holds a frame up a second at most.
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (heard() < next && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  stepper.stopped = [this] { return closeRequested_; };
  stepper.leaveAtEnd = leave;
  return game_->RunScript(stepper);
}

int Session::BenchLoop() {
  const float dt = options_.app.fixedDt;
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(options_.benchFrames));
  for (long long i = 0; i < options_.benchFrames && !game_->QuitRequested() && !closeRequested_; ++i) {
    const auto t0 = Clock::now();
    HandleEvents();
    StepAndDraw(dt);
    ms.push_back(Millis(Clock::now() - t0));
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  nlohmann::json j;
  j["frames"] = ms.size();
  j["first_frame_ms"] = firstFrameMs_;
  // How long ago the first frame was shown: the start to the first frame, seen from outside, is
  // the time to this line less this.
  j["since_first_frame_ms"] = drawn_ ? Millis(Clock::now() - firstFrame_) : -1.0;
  for (const auto& [name, at] : startSteps_) j["start_steps_ms"][name] = at;
  // The first frame shown once the start-up fade was done: the menu fully visible.
  j["menu_visible_ms"] = menuVisible_ ? Millis(menuVisibleAt_ - start_) : -1.0;
  j["since_menu_visible_ms"] = menuVisible_ ? Millis(Clock::now() - menuVisibleAt_) : -1.0;
  // When the session began, on the monotonic clock (CLOCK_MONOTONIC, as a launcher's own clock
  // reads it): the time before it is the program's start, the libraries' loading included.
  j["session_began_monotonic_ms"] = Millis(start_.time_since_epoch());
  j["median_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  j["p95_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 95 / 100];
  j["worst_ms"] = sorted.empty() ? 0.0 : sorted.back();
  j["meshes"] = frame_->scene().stats().meshes;
  j["labels"] = frame_->scene().stats().labels;
  j["width"] = drawW_;
  j["height"] = drawH_;
  SDL_RendererInfo info;
  j["renderer"] = SDL_GetRendererInfo(renderer_.get(), &info) == 0 ? info.name : "";
  std::cout << j.dump() << "\n" << std::flush;
  if (!game_->QuitRequested()) game_->LeaveFromOutside();
  return 0;
}

void Session::SaveReplay(const std::string& prefix, bool prune) {
  namespace fs = std::filesystem;
  const std::string state = StateDir();
  if (state.empty() || !game_->Recording()) return;
  const fs::path dir = fs::path(state) / "replays";
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  fs::path file = dir / (prefix + "-" + stamp + ".replay");
  std::error_code ec;
  for (int k = 2; fs::exists(fs::symlink_status(file, ec)); ++k)
    file = dir / (prefix + "-" + stamp + "-" + std::to_string(k) + ".replay");
  if (ec && ec != std::errc::no_such_file_or_directory) {
    eng::Log::Error("The session's replay is not kept: " + file.string() + ": " + ec.message());
    return;
  }
  if (game_->WriteRecording(file.string(), std::cerr)) eng::Log::Info("Replay saved to " + file.string());
  if (!prune) return;
  // The 20 newest sessions stay; saved replays are the player's and are never removed.
  std::vector<fs::path> sessions;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("session-", 0) == 0 && it->path().extension() == ".replay")
      sessions.push_back(it->path());
  std::sort(sessions.begin(), sessions.end());  // the time stamp sorts them oldest first
  for (size_t i = 0; i + 20 < sessions.size(); ++i) fs::remove(sessions[i], ec);
}

int Session::ReplayLoop() {
  auto last = Clock::now();
  double owed = 0;  // real seconds not yet played
  bool over = false;
  while (!closeRequested_ && !over) {
    HandleEvents();
    if (closeRequested_) break;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    if (!replayPaused_) owed = std::min(owed + elapsed, 0.25);
    else owed = 0;
    // Frames are played at the pace they were recorded at; a step key plays one while paused.
    while (!over && (replayStep_ || (!replayPaused_ && owed >= game_->NextReplayDt()))) {
      if (!replayStep_) owed -= game_->NextReplayDt();
      replayStep_ = false;
      over = !game_->NextReplayFrame();
    }
    DrawOnly();
    SDL_Delay(2);
  }
  if (!over) {
    eng::Log::Info("Replay left at frame " + std::to_string(game_->replayFrame()));
    return 0;
  }
  return game_->FinishReplay(std::cout, std::cerr);
}

void Session::OpenSound() {
  std::string why;
  audio_ = AudioDevice::Open(&why);
  if (!audio_) {
    eng::Log::Info("No sound: " + why);
    return;
  }
  std::weak_ptr<AudioDevice> device = audio_;
  eng::AudioSystem::SetDefaultBackendFactory([device]() -> std::unique_ptr<eng::AudioBackend> {
    if (auto d = device.lock()) return d->MakeBackend();
    return nullptr;
  });
  game_->engine().Service<eng::AudioSystem>().SetBackend(audio_->MakeBackend());
}

Session::Start Session::StartGame(int width, int height) {
  if (!game_->Boot(width, height)) return Start::kBootFailed;
  if (mode_ == Mode::Replay) return Start::kStepped;  // a replay plays from its own start
  game_->SetScreenSize(width, height);
  game_->overlays().AddConsoleVariable(Overlay::kFrameRateVariable, 0);
  if (!game_->ApplyConsoleCommands()) return Start::kCommandFailed;
  if (game_->QuitRequested()) return Start::kQuit;
  game_->Frame(options_.app.fixedDt);
  return game_->QuitRequested() ? Start::kQuit : Start::kStepped;
}

int Session::Run() {
  game_ = app::OpenSession(options_);
  mode_ = game_->kind();
  // SDL starts while the session reads what the request names, and the window and its renderer
  // open while the game boots: the session touches no SDL, and this thread touches the session
  // only once the work given away is done (the futures are waited for on every way out).
  auto loaded = std::async(kAhead, [this] {
    TextCache::Preload();  // the text library, off the way to the first frame
    return game_->Load(std::cerr);
  });
  std::string noVideo;
  const bool video = StartVideo(noVideo);
  if (!loaded.get()) return 2;  // a request that cannot be read, before any window
  StartStep("load");
  if (!video) {
    NoDisplay(noVideo);
    return 1;
  }
  // The game boots and steps its first frame on the canvas the window is asked for, and the
  // frame renderer is made with that frame's texts rendered ahead (its font read, its text
  // cache filled); the window's drawable size, when it differs (a high-density screen), is laid
  // out when the frame is drawn.
  std::unique_ptr<FrameRenderer> prepared;
  auto started = std::async(kAhead, [this, &prepared] {
    const int w = WindowWidth(), h = WindowHeight();
    const Start start = StartGame(w, h);
    prepared = std::make_unique<FrameRenderer>(nullptr);
    if (start == Start::kStepped && mode_ != Mode::Replay)
      prepared->Prepare(game_->engine(), game_->overlays(), w, h, Fps());
    return start;
  });
  if (!OpenWindow()) {
    if (started.get() != Start::kBootFailed) game_->LeaveFromOutside();  // saved as a game left at once
    game_.reset();                                                       // and no replay is kept
    return 1;
  }
  const Start start = started.get();
  StartStep("boot");
  TakeFrameRenderer(std::move(prepared));
  if (mode_ == Mode::Replay) return start == Start::kBootFailed ? 1 : ReplayLoop();
  switch (start) {
    case Start::kBootFailed:
      if (const auto refusal = game_->bootRefusal(); !refusal.title.empty()) ShowRefusal(refusal.title, refusal.detail);
      return game_->bootFailure();
    case Start::kCommandFailed: return 2;
    case Start::kQuit: return 0;
    case Start::kStepped: break;
  }
#ifdef __EMSCRIPTEN__
  booted_ = true;
#endif
  // The scene's first frame, drawn: the menu as the player first sees it. A script's commands
  // come after it, as headless.
  DrawOnly();
  // The sound device opens once the first frame is on screen: the game plays silently until then.
  if (mode_ == Mode::Play || (mode_ == Mode::Script && options_.sound)) OpenSound();

  int code = 0;
  switch (mode_) {
    case Mode::Play: code = PlayLoop();
#ifdef __EMSCRIPTEN__
      if (browserLoop_) return code;  // the page plays on
#endif
      break;
    case Mode::Script: code = ScriptLoop(true); break;
    case Mode::Bench: code = ScriptLoop(false); break;
    case Mode::Replay: break;  // played above
  }
  if (mode_ == Mode::Bench && code == 0) code = BenchLoop();
  if (!options_.screenshot.empty()) TakeScreenshot(options_.screenshot);
  if (!options_.record.empty() && game_->Recording() && !game_->WriteRecording(options_.record, std::cerr) && code == 0)
    code = 1;
  return code;
}

}  // namespace

std::string StateDir() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/') base = s;  // relative values are ignored
  else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "state";
  else return "";
  return (base / "ringmerge").string();
}

std::string LogFilePath() {
  const std::string state = StateDir();
  return state.empty() ? "" : (std::filesystem::path(state) / "ringmerge.log").string();
}

#ifdef __EMSCRIPTEN__
namespace {
Session* page = nullptr;  // the page's session, which lives as long as the page once it plays
}  // namespace

eng::Engine* PageEngine() { return page ? page->engine() : nullptr; }
void PagePaused(bool paused) {
  if (page && page->engine()) page->PagePaused(paused);
}
void PageFocused(bool focused) {
  if (page && page->engine()) page->PageFocused(focused);
}
namespace {
std::string& StorageProblem() {
  static std::string problem;
  return problem;
}
}  // namespace
void SetPageStorageProblem(const std::string& problem) { StorageProblem() = problem; }
const std::string& PageStorageProblem() { return StorageProblem(); }
void PageDrawSize(int& width, int& height) {
  width = height = 0;
  if (page) page->DrawSize(width, height);
}
#endif

int RunDesktop(const DesktopOptions& options) {
  eng::Log::SetEchoToStderr(true);
  const std::string logPath = LogFilePath();
  if (!logPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(logPath).parent_path(), ec);
    if (!ec) eng::Log::SetFile(logPath);
    else eng::Log::Warning("The log is not kept in the state folder " + StateDir() + ": " + ec.message());
  }
#ifdef __EMSCRIPTEN__
  page = new Session(options);
  const int code = page->Run();
  if (page->browserLoop()) return code;  // the page plays on, and keeps the log
  delete page;
  page = nullptr;
  eng::Log::SetFile("");
  return code;
#else
  Session session(options);
  const int code = session.Run();
  eng::Log::SetFile("");
  return code;
#endif
}

}  // namespace ringmerge::desktop
