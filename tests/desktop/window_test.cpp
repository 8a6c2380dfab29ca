// The real binary in a real window on a virtual X display: scripted sessions whose last frames
// are saved as PNG and read back. Each check looks where the thing must be on a 540 x 960
// window: the board's pack colours around the board's centre, white labels on it, the button
// colour and its white text where the button is.
//
// The display is an Xvfb server this process starts; without Xvfb the cases are skipped, except
// under CI, where they must run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/png_writer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

Rgb Hex(const char* hex) {
  const unsigned v = static_cast<unsigned>(std::strtoul(hex + 1, nullptr, 16));
  return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
}

// A screenshot and counts over parts of it. Regions are fractions of the width and height,
// measured from the top-left corner.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  int Count(float x0, float y0, float x1, float y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(h)); y < static_cast<int>(y1 * static_cast<float>(h)); ++y)
      for (int x = static_cast<int>(x0 * static_cast<float>(w)); x < static_cast<int>(x1 * static_cast<float>(w)); ++x)
        if (pred(At(x, y))) ++n;
    return n;
  }
  int Near(float x0, float y0, float x1, float y1, Rgb c, int tolerance = 14) const {
    return Count(x0, y0, x1, y1, [&](Rgb p) {
      return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    });
  }
  int White(float x0, float y0, float x1, float y1) const {
    return Count(x0, y0, x1, y1, [](Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; });
  }
  // The same counts over the portrait column the interface is laid out in (9:16, as tall as the
  // window in a wider one, centred), as fractions of the area looked at.
  struct Area {
    int x0, y0, x1, y1;
    int pixels() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
  };
  float columnWidth() const { return std::min(static_cast<float>(w), static_cast<float>(h) * 9.f / 16.f); }
  Area InColumn(float x0, float y0, float x1, float y1) const {
    const float cw = columnWidth(), left = (static_cast<float>(w) - cw) / 2;
    return {static_cast<int>(left + x0 * cw), static_cast<int>(y0 * static_cast<float>(h)),
            static_cast<int>(left + x1 * cw), static_cast<int>(y1 * static_cast<float>(h))};
  }
  float Share(const Area& a, const std::function<bool(Rgb)>& pred) const {
    if (a.pixels() == 0) return 0;
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
      for (int x = a.x0; x < a.x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return static_cast<float>(n) / static_cast<float>(a.pixels());
  }
  float NearShare(const Area& a, Rgb c, int tolerance = 14) const {
    return Share(a, [&](Rgb p) {
      return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    });
  }
  float WhiteShare(const Area& a) const {
    return Share(a, [](Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; });
  }
  // The strips left and right of the column (empty in a portrait window).
  std::vector<Area> Sides() const {
    const int left = static_cast<int>((static_cast<float>(w) - columnWidth()) / 2);
    if (left < 2) return {};
    return {{0, 0, left - 1, h}, {w - left + 1, 0, w, h}};
  }
  int DistinctColours() const {
    std::vector<bool> seen(1 << 15);
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const size_t key = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
      if (!seen[key]) seen[key] = true, ++n;
    }
    return n;
  }
};

// The Xvfb server of this test process.
class VirtualDisplay {
 public:
  static VirtualDisplay& Get() {
    static VirtualDisplay display;
    return display;
  }
  const std::string& name() const { return name_; }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      std::freopen("/dev/null", "w", stderr);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2048x2048x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number once it accepts clients; an early end of the pipe means it
    // did not start.
    std::string number;
    char c;
    while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  pid_t pid_ = -1;
  std::string name_;
};

// g++ tells of AddressSanitizer by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define WINDOW_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINDOW_TEST_ASAN 1
#endif
#endif
#ifdef WINDOW_TEST_ASAN
// SDL 2.26's video start leaves allocations inside libdbus and the X libraries it loads and
// unloads itself (SDL's own issue 8272), which LeakSanitizer reports at exit. The window's runs
// keep every other check; the game code they share with the headless runs is leak-checked there.
const std::string kLeaks = " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";
#else
const std::string kLeaks;
#endif

struct Outcome {
  int code = -1;
  std::string err;
};

class WindowTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"window"};

  void SetUp() override {
    if (VirtualDisplay::Get().name().empty()) {
      if (std::getenv("CI")) FAIL() << "Xvfb did not start (scripts/deps.sh installs it)";
      GTEST_SKIP() << "no Xvfb: the window cannot be shown here";
    }
  }

  void Set(const std::string& key, const std::string& type, const std::string& value) {
    const std::string cmd = std::string(RINGMERGE_BINARY) + " --data-dir '" + dir.string() + "' --store-set " + key +
                            " '" + type + "' '" + value + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // A run saved in progress, with a score and a level such a board takes to reach.
  void Board(const std::string& slots, int cylinder) {
    Set("Slice", "int[]", slots);
    Set("CylinderValue", "int", std::to_string(cylinder));
    Set("NewGame", "bool", "false");
    Set("Score", "int", "1264");
    Set("Level", "int", "7");
    Set("StatsRunsStarted", "int", "7");
  }

  // Plays the script in the window; env is put before the command (display settings).
  Outcome Play(const std::string& script, const std::string& extra, const std::string& env) {
    std::ofstream(dir / "session.txt") << script;
    const std::string cmd = env + " XDG_STATE_HOME='" + (dir / "state").string() + "' " + RINGMERGE_BINARY +
                            " --data-dir '" + dir.string() + "' --script '" + (dir / "session.txt").string() + "' " +
                            extra + " >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
    Outcome r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "stderr.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
  }
  Outcome InWindow(const std::string& script, const std::string& extra = "") {
    return Play(script, extra,
                "DISPLAY=" + VirtualDisplay::Get().name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11" + kLeaks);
  }

  // Plays the script and reads the last frame; with keep, the picture is also kept in
  // $RINGMERGE_SCREENSHOTS/NAME.png when that is set (the README's pictures).
  Shot Screenshot(const std::string& script, const std::string& name, bool keep = true, const std::string& extra = "") {
    const fs::path out = dir / (name + ".png");
    Outcome r = InWindow(script, "--screenshot '" + out.string() + "' " + extra);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot s;
    std::string error;
    EXPECT_TRUE(ringmerge::desktop::ReadPng(out.string(), s.w, s.h, s.px, error)) << error << "\n" << r.err;
    if (const char* folder = std::getenv("RINGMERGE_SCREENSHOTS"); keep && folder && *folder && fs::exists(out)) {
      fs::create_directories(folder);
      fs::copy_file(out, fs::path(folder) / (name + ".png"), fs::copy_options::overwrite_existing);
    }
    return s;
  }
};

// Every slot filled, nothing can merge: neighbours along a ring and across rings differ. Values
// 1 to 5 show as 2 to 32.
std::string FullBoard() {
  std::string slots;
  for (int ring = 0; ring < 4; ++ring)
    for (int slot = 0; slot < 11; ++slot)
      slots += (slots.empty() ? "" : ",") + std::to_string(1 + slot % 3 + 2 * (ring % 2));
  return slots;
}

// The outer ring full of 2s over inner rings that never merge: the next launch (a 2 over a cylinder
// of 4) cannot land and loses the run.
std::string FullOuterRing() {
  std::string slots;
  for (int ring = 0; ring < 4; ++ring)
    for (int slot = 0; slot < 11; ++slot)
      slots += (slots.empty() ? "" : ",") + std::to_string(ring == 3 ? 2 : 3 + (ring + slot) % 3);
  return slots;
}

// The first pack's colours of the values on the full board.
const char* const kBoardColours[] = {"#D45214", "#FFB95A", "#877E01", "#9BD847", "#038F43"};

TEST_F(WindowTest, TheMenuShowsTheTitleAndAPlayButtonWithItsLabel) {
  Shot s = Screenshot("frames 30\n", "menu");
  ASSERT_EQ(s.w, 540);
  ASSERT_EQ(s.h, 960);
  EXPECT_GT(s.DistinctColours(), 50) << "not a blank frame";
  const Rgb button{250, 115, 92};  // the play button's face
  EXPECT_GT(s.Near(0.25f, 0.70f, 0.75f, 0.80f, button, 30), 5000) << "the play button";
  EXPECT_GT(s.White(0.3f, 0.71f, 0.7f, 0.79f), 300) << "its label";
  EXPECT_GT(s.Count(0.1f, 0.1f, 0.9f, 0.2f, [](Rgb p) { return p.r > 200 && p.g > 150 && p.b < 100; }), 1000)
      << "the gold title";
  EXPECT_EQ(s.White(0.3f, 0.9f, 0.7f, 1.f), 0) << "nothing white below the buttons";
}

TEST_F(WindowTest, TheBoardDrawsEverySliceInItsPackColourWithItsLabel) {
  Board(FullBoard(), 7);
  Shot s = Screenshot("press Play\nframes 40\ntap\nframes 4\n", "play");
  EXPECT_GT(s.DistinctColours(), 50);
  // The board fills the middle of the window.
  for (const char* c : kBoardColours) EXPECT_GT(s.Near(0.1f, 0.22f, 0.9f, 0.68f, Hex(c)), 1500) << c;
  EXPECT_GT(s.White(0.1f, 0.22f, 0.9f, 0.68f), 1000) << "the slices' labels";
  EXPECT_GT(s.Near(0.42f, 0.39f, 0.58f, 0.47f, Hex("#038A8B")), 1500) << "the cylinder's 128, centred";
  for (const char* c : kBoardColours) EXPECT_LT(s.Near(0, 0.8f, 1, 1, Hex(c)), 50) << c << " below the board";
  EXPECT_GT(s.White(0.3f, 0.04f, 0.7f, 0.14f), 300) << "the score";
}

TEST_F(WindowTest, ThePopupOfANewMergeShowsTheNewValue) {
  std::string slots = "8,8";
  for (int i = 2; i < 44; ++i) slots += ",-1";
  Board(slots, 12);
  Shot s = Screenshot("press Play\nframes 20\ntap\nframes 150\n", "new-merge");
  EXPECT_GT(s.DistinctColours(), 30);
  EXPECT_GT(s.White(0.25f, 0.3f, 0.75f, 0.45f), 3000) << "the big 512";
  EXPECT_GT(s.Count(0.1f, 0.13f, 0.9f, 0.22f, [](Rgb p) { return p.r > 200 && p.g > 150 && p.b < 100; }), 1000)
      << "the gold heading";
  EXPECT_GT(s.Near(0.25f, 0.59f, 0.75f, 0.68f, Rgb{250, 115, 92}, 30), 3000) << "the continue button";
}

TEST_F(WindowTest, TheShopShowsThePacksAndABoughtPackColoursTheGame) {
  Set("OV_CA", "float", "500");
  Shot shop = Screenshot("press Colors\nframes 40\npress Pack 1\nframes 40\n", "shop");
  EXPECT_GT(shop.DistinctColours(), 50);
  for (const char* c : {"#D45214", "#058771", "#FEC2CE"})
    EXPECT_GT(shop.Near(0.05f, 0.12f, 0.95f, 0.29f, Hex(c)), 300) << c;
  EXPECT_GT(shop.White(0.05f, 0.12f, 0.95f, 0.29f), 300) << "the pack names";
  EXPECT_GT(shop.White(0.53f, 0.34f, 0.69f, 0.365f), 30) << "the name of a pack out of reach, over its cover";
  Board(FullBoard(), 7);
  Shot play = Screenshot("press Play\nframes 40\n", "play-ocean", false);
  EXPECT_GT(play.Near(0, 0, 0.1f, 0.05f, Hex("#0E3B5C"), 20), 500) << "the pack's background at the top";
  EXPECT_GT(play.Near(0.1f, 0.22f, 0.9f, 0.68f, Hex("#058771")), 1000) << "a 2 in the pack's colours";
  EXPECT_LT(play.Near(0.1f, 0.22f, 0.9f, 0.68f, Hex("#D45214")), 50) << "no 2 in the first pack's";
}

// Anything the interface draws (not the background's dark gradient): a lit or saturated pixel.
bool Drawn(Rgb p) {
  return std::max({p.r, p.g, p.b}) > 120 || std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
}
bool Gold(Rgb p) { return p.r > 200 && p.g > 150 && p.b < 100; }

TEST_F(WindowTest, EveryScreenHoldsInLandscapeBigAndSmallWindows) {
  const char* sizes[] = {"1280x720", "1920x1080", "360x640", "1080x1920", "540x960"};
  const Rgb play{250, 115, 92}, blue{84, 158, 250};
  for (const char* size : sizes) {
    const std::string window = std::string("--window ") + size, tag = std::string(" at ") + size;
    std::error_code ec;
    fs::remove(dir / "save.db", ec);

    Shot menu = Screenshot("frames 30\n", std::string("menu-") + size, true, window);
    ASSERT_EQ(std::to_string(menu.w) + "x" + std::to_string(menu.h), size) << "the window has the size asked for";
    EXPECT_GT(menu.NearShare(menu.InColumn(0.25f, 0.70f, 0.75f, 0.80f), play, 30), 0.3f) << "the play button" << tag;
    EXPECT_GT(menu.WhiteShare(menu.InColumn(0.3f, 0.71f, 0.7f, 0.79f)), 0.02f) << "its label" << tag;
    EXPECT_GT(menu.Share(menu.InColumn(0.1f, 0.1f, 0.9f, 0.2f), Gold), 0.03f) << "the gold title" << tag;
    EXPECT_GT(menu.Share(menu.InColumn(0.81f, 0.02f, 0.97f, 0.1f),
                         [&](Rgb p) { return std::abs(p.b - blue.b) < 40 && p.r < 150; }),
              0.2f)
        << "the statistics button in the corner" << tag;
    EXPECT_EQ(menu.Share(menu.InColumn(0.05f, 0.3f, 0.95f, 0.55f), Gold), 0.f) << "nothing gold over the board" << tag;
    for (const auto& side : menu.Sides()) EXPECT_EQ(menu.Share(side, Drawn), 0.f) << "nothing beside the column" << tag;

    Set("OV_CA", "float", "500");  // the first packs affordable: shown without their cover
    Shot shop = Screenshot("press Colors\nframes 40\n", std::string("shop-") + size, true, window);
    for (const char* c : {"#D45214", "#058771", "#FEC2CE"})
      EXPECT_GT(shop.NearShare(shop.InColumn(0.05f, 0.12f, 0.95f, 0.3f), Hex(c)), 0.002f) << c << tag;
    EXPECT_GT(shop.NearShare(shop.InColumn(0.25f, 0.88f, 0.75f, 0.95f), blue, 30), 0.3f)
        << "Back, below every card" << tag;
    for (const auto& side : shop.Sides())
      EXPECT_EQ(shop.Share(side, Drawn), 0.f) << "the panel stays in the column" << tag;
    EXPECT_LT(shop.Share(shop.InColumn(0.81f, 0.02f, 0.97f, 0.1f), [](Rgb p) { return p.b > 200 && p.r < 150; }), 0.01f)
        << "the menu's statistics button stays under the panel" << tag;

    Board(FullBoard(), 7);
    Set("BestScore", "int", "4960");
    // The menu over the saved run: its texts above the board, none on it.
    Shot saved = Screenshot("frames 40\n", std::string("menu-saved-") + size, true, window);
    for (const char* c : kBoardColours) {
      EXPECT_GT(saved.NearShare(saved.InColumn(0.1f, 0.25f, 0.9f, 0.64f), Hex(c)), 0.004f) << c << tag;
      EXPECT_EQ(saved.NearShare(saved.InColumn(0, 0, 1, 0.225f), Hex(c), 8), 0.f) << c << " among the texts" << tag;
    }
    EXPECT_GT(saved.WhiteShare(saved.InColumn(0.1f, 0.18f, 0.5f, 0.22f)), 0.03f) << "the best score" << tag;
    EXPECT_GT(saved.Share(saved.InColumn(0.55f, 0.17f, 0.95f, 0.21f), [](Rgb p) { return p.r > 170 && p.g > 170; }),
              0.02f)
        << "the level" << tag;

    Shot board = Screenshot("press Play\nframes 40\n", std::string("play-") + size, true, window);
    for (const char* c : kBoardColours)
      EXPECT_GT(board.NearShare(board.InColumn(0.1f, 0.22f, 0.9f, 0.68f), Hex(c)), 0.004f) << c << tag;
    EXPECT_GT(board.NearShare(board.InColumn(0.42f, 0.39f, 0.58f, 0.47f), Hex("#038A8B")), 0.3f)
        << "the cylinder, centred" << tag;
    for (const char* c : kBoardColours) {
      EXPECT_EQ(board.NearShare(board.InColumn(0, 0, 1, 0.2f), Hex(c), 8), 0.f) << c << " above the board" << tag;
      for (const auto& side : board.Sides())
        EXPECT_EQ(board.NearShare(side, Hex(c), 8), 0.f) << c << " beside the board" << tag;
    }

    // The settings drawer of a muted game: the sound switch shows its cross; no vibration switch
    // on a desktop; every icon whole inside the column, with its caption beside it.
    fs::remove(dir / "save.db", ec);
    Set("OV_M", "bool", "true");
    Shot drawer =
        Screenshot("press Play\nframes 30\npress Settings\nframes 40\n", std::string("drawer-") + size, true, window);
    auto icon = [&](Rgb p) { return std::abs(p.b - blue.b) < 40 && p.r < 150; };
    const auto soundIcon = drawer.InColumn(0.84f, 0.115f, 0.95f, 0.165f),
               homeIcon = drawer.InColumn(0.84f, 0.2f, 0.95f, 0.25f);
    EXPECT_GT(drawer.Share(soundIcon, icon), 0.3f) << "the sound switch" << tag;
    EXPECT_GT(drawer.NearShare(soundIcon, play, 40), 0.02f) << "its cross: muted" << tag;
    EXPECT_GT(drawer.Share(homeIcon, icon), 0.3f) << "home" << tag;
    EXPECT_GT(drawer.WhiteShare(drawer.InColumn(0.55f, 0.125f, 0.8f, 0.155f)), 0.02f) << "SOUND" << tag;
    EXPECT_GT(drawer.WhiteShare(drawer.InColumn(0.55f, 0.21f, 0.8f, 0.24f)), 0.02f) << "HOME" << tag;
    EXPECT_EQ(drawer.Share(drawer.InColumn(0.975f, 0.05f, 1, 0.3f), icon), 0.f) << "nothing at the right edge" << tag;
    EXPECT_EQ(drawer.Share(drawer.InColumn(0.84f, 0.28f, 0.95f, 0.33f), icon), 0.f) << "no third row" << tag;
    if (std::string(size) == "360x640") {  // a finger's 44 px and 14 px text at the smallest size
      int rows = 0;
      for (int y = 0; y < drawer.h / 5; ++y)
        rows += drawer.Share({soundIcon.x0, y, soundIcon.x1, y + 1}, icon) > 0 ? 1 : 0;
      EXPECT_GE(rows, 44) << "the sound switch's height in pixels";
    }

    // A run lost at a new best: its figures on their card over the dimmed board, Retry and Home.
    Board(FullOuterRing(), 2);
    Set("WaitingSlice", "int", "1");  // not the one the play above kept: a 2 would merge into the outer ring
    Set("BestScore", "int", "200");
    Set("RunCoins", "float", "37");
    Shot failed = Screenshot("press Play\nframes 30\ntap\nframes 100\n", std::string("failed-") + size, true, window);
    EXPECT_GT(failed.WhiteShare(failed.InColumn(0.3f, 0.32f, 0.7f, 0.39f)), 0.05f) << "the run's score" << tag;
    EXPECT_GT(failed.Share(failed.InColumn(0.2f, 0.4f, 0.8f, 0.435f), Gold), 0.05f) << "new best" << tag;
    EXPECT_GT(failed.Share(failed.InColumn(0.25f, 0.5f, 0.75f, 0.55f), Gold), 0.03f) << "the run's coins" << tag;
    EXPECT_GT(failed.NearShare(failed.InColumn(0.3f, 0.69f, 0.7f, 0.75f), play, 30), 0.3f) << "Retry" << tag;
    EXPECT_GT(failed.NearShare(failed.InColumn(0.36f, 0.81f, 0.64f, 0.85f), blue, 30), 0.3f) << "Home" << tag;
    for (const auto& side : failed.Sides())
      EXPECT_EQ(failed.Share(side, Gold), 0.f) << "the screen stays in the column" << tag;

    // Retry's interstitial (not the first launch: ads are eligible; one loads about 11 s in).
    fs::remove(dir / "save.db", ec);
    Set("OV_IFL", "bool", "true");
    Board(FullBoard(), 7);
    Shot ad = Screenshot("frames 720\npress Play\nframes 20\ntap\nframes 200\npress Retry\nframes 30\n",
                         std::string("interstitial-") + size, true, window);
    EXPECT_GT(ad.NearShare(ad.InColumn(0.2f, 0.4f, 0.8f, 0.6f), blue, 12), 0.5f) << "the ad's card" << tag;
    for (const char* c : kBoardColours)
      EXPECT_LT(ad.NearShare(ad.InColumn(0, 0, 1, 1), Hex(c)), 0.001f) << c << ": the board hidden" << tag;
  }
}

TEST_F(WindowTest, TheStatisticsPanelShowsEveryFigure) {
  for (const auto& [key, type, value] : std::vector<std::array<const char*, 3>>{{"StatsRunsStarted", "int", "27"},
                                                                                {"StatsRunsLost", "int", "25"},
                                                                                {"BestScore", "int", "7336"},
                                                                                {"StatsHighestValue", "int", "9"},
                                                                                {"StatsMerges", "int", "1874"},
                                                                                {"StatsTimePlayed", "double", "3725"},
                                                                                {"Ocean", "bool", "true"}})
    Set(key, type, value);
  Shot s = Screenshot("press Stats\nframes 40\n", "stats");
  // Seven rows, each with a white caption on the left and a gold figure on the right.
  for (int row = 0; row < 7; ++row) {
    const float y = (330.f + 165.f * static_cast<float>(row) - 40) / 1920.f, y1 = y + 80 / 1920.f;
    EXPECT_GT(s.Count(0.1f, y, 0.5f, y1, [](Rgb p) { return p.r > 180 && p.g > 180 && p.b > 180; }), 150)
        << "caption " << row;
    EXPECT_GT(s.Count(0.6f, y, 0.92f, y1, Gold), 100) << "figure " << row;
  }
  EXPECT_GT(s.Near(0.25f, 0.88f, 0.75f, 0.95f, {84, 158, 250}, 30), 3000) << "the back button";
}

TEST_F(WindowTest, TheInterstitialIsAFullScreenCardHidingTheGame) {
  // Not the first launch: interstitials are eligible at once. With seed 1 the first load finds no
  // fill; the retry loads one about 11 s in.
  const std::string first =
      std::string(RINGMERGE_BINARY) + " --headless --frames 2 --data-dir '" + dir.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(first.c_str()), 0);
  Board(FullBoard(), 7);  // nothing can merge: the first launch loses the run
  Shot s = Screenshot("frames 720\npress Play\nframes 20\ntap\nframes 200\npress Retry\nframes 30\n", "interstitial");
  const Rgb card{84, 158, 250};
  EXPECT_GT(s.Near(0.2f, 0.36f, 0.8f, 0.63f, card, 12), 40000) << "the ad's card fills the middle";
  EXPECT_GT(s.White(0.2f, 0.53f, 0.8f, 0.6f), 300) << "its title";
  EXPECT_GT(s.White(0.85f, 0.02f, 0.97f, 0.08f), 30) << "the countdown in the corner";
  for (const char* c : kBoardColours)
    EXPECT_LT(s.Near(0, 0, 1, 1, Hex(c)), 200) << c << ": the board stays hidden behind it";
}

TEST_F(WindowTest, ATerminatedWindowSavesAsAPausedPhoneWould) {
  // The player's session: no script; the window is told to stop from outside once it draws.
  const fs::path state = dir / "state";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("DISPLAY", VirtualDisplay::Get().name().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
#ifdef WINDOW_TEST_ASAN
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
#endif
    const std::string data = dir.string();
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execl(RINGMERGE_BINARY, RINGMERGE_BINARY, "--data-dir", data.c_str(), "--console-set", "Money Amount=42",
            nullptr);
    ::_exit(127);
  }
  auto logText = [&] {
    std::ifstream in(state / "ringmerge" / "ringmerge.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (int i = 0; i < 500 && logText().find("Drawing with") == std::string::npos; ++i) ::usleep(20000);
  ::usleep(500000);  // some frames of play
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 0) << logText();
  const std::string dump = std::string(RINGMERGE_BINARY) + " --dump-store --data-dir '" + dir.string() + "' > '" +
                           (dir / "store.json").string() + "'";
  ASSERT_EQ(std::system(dump.c_str()), 0);
  std::ifstream in(dir / "store.json");
  std::stringstream store;
  store << in.rdbuf();
  EXPECT_NE(store.str().find("\"OV_LTO\""), std::string::npos) << "the go-offline notice ran: " << store.str();
  EXPECT_NE(logText().find("save 42"), std::string::npos) << "the balance set from the console, saved on leaving";
}

// What SDL's disk audio driver wrote: the mixer's output as it asks for it, 48 kHz stereo float.
struct Recording {
  static constexpr int kRate = 48000;
  static constexpr size_t kWindow = kRate / 100;  // 10 ms
  std::vector<float> left;

  // A stretch of sound well above the music: 10 ms windows peaking beyond kLoud, gaps under
  // 40 ms joined. Times in seconds from the start.
  struct Burst {
    double start, end;
    double length() const { return end - start; }
  };
  static constexpr float kLoud = 0.15f;  // the music's peaks stay near 0.05; every effect's pass 0.25

  static Recording Read(const fs::path& file) {
    Recording r;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / (2 * sizeof(float));
    r.left.resize(frames);
    for (size_t i = 0; i < frames; ++i) std::memcpy(&r.left[i], bytes.data() + i * 2 * sizeof(float), sizeof(float));
    return r;
  }
  double seconds() const { return static_cast<double>(left.size()) / kRate; }
  float Peak(size_t from = 0, size_t to = SIZE_MAX) const {
    float p = 0;
    for (size_t i = from; i < std::min(to, left.size()); ++i) p = std::max(p, std::fabs(left[i]));
    return p;
  }
  std::vector<Burst> Bursts() const {
    std::vector<Burst> out;
    for (size_t i = 0; i + kWindow <= left.size(); i += kWindow) {
      if (Peak(i, i + kWindow) <= kLoud) continue;
      const double t = static_cast<double>(i) / kRate, e = t + 0.01;
      if (!out.empty() && t - out.back().end < 0.04) out.back().end = e;
      else out.push_back({t, e});
    }
    return out;
  }
  // The pitch between two times from the zero crossings (two a period): a low knock reads a
  // few hundred Hz, a click's noise thousands.
  double Pitch(double from, double to) const {
    const auto a = static_cast<size_t>(std::max(0.0, from) * kRate),
               b = std::min(left.size(), static_cast<size_t>(to * kRate));
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i) crossings += (left[i] >= 0) != (left[i - 1] >= 0);
    return b > a ? crossings / 2.0 / (static_cast<double>(b - a) / kRate) : 0;
  }
  // The stretch that closes a session: a last note dies away through kLoud with the music's
  // peaks on it, so its tail may cross it again a window or two later; stretches under 0.1 s
  // apart at the end are one there (never joined into the first, the click).
  static Burst Closing(const std::vector<Burst>& b) {
    Burst last = b.back();
    for (size_t i = b.size() - 1; i > 1 && last.start - b[i - 1].end < 0.1; --i) last.start = b[i - 1].start;
    return last;
  }
  // Root mean square between two times.
  float Level(double from, double to) const {
    const auto a = static_cast<size_t>(std::max(0.0, from) * kRate),
               b = std::min(left.size(), static_cast<size_t>(to * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(left[i]) * left[i];
    return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.f;
  }
};

// Each moment is told apart by the order of the loud stretches, not by their times, so a slow
// machine (whose frames fall behind the wall clock) hears the same session. One session a case,
// heard and then muted, so that the cases (a few seconds of wall clock each) run side by side.
class WindowSoundTest : public WindowTest, public ::testing::WithParamInterface<std::tuple<size_t, bool>> {};

TEST_P(WindowSoundTest, EveryMomentOfARunIsHeardAndMuteSilencesThem) {
  struct Session {
    const char* what;
    std::function<void()> preset;
    const char* script;
    size_t bursts;  // loud stretches in order
    std::function<void(const Recording&, const std::vector<Recording::Burst>&)> check;
  };
  std::string empty = "-1";
  for (int i = 1; i < 44; ++i) empty += ",-1";
  std::string pair = "8,8";
  for (int i = 2; i < 44; ++i) pair += ",-1";
  std::string fullOuter;
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 11; ++c)
      fullOuter += (fullOuter.empty() ? "" : ",") + std::to_string(k == 3 ? 2 : 3 + (k + c) % 3);
  const Session sessions[] = {
      {"a purchase, then a launch onto an empty board",
       [&] {
         Set("OV_CA", "float", "500");
         Board(empty, 3);
       },
       "frames 60\npress Colors\nframes 60\npress Pack 1\nframes 60\npress Back\nframes 60\npress Play\nframes "
       "60\ntap\nframes 60\n",
       0,  // clicks: Colors, Pack 1 (with the chime), Back, Play; the launch; the landing
       [](const Recording& rec, const std::vector<Recording::Burst>& heard) {
         // The chime sounds as the purchase is stored, right after its click: when the store's
         // sync holds the frame up (a loaded disk), the two are heard apart.
         std::vector<Recording::Burst> b = heard;
         if (b.size() == 7 && b[1].length() < 0.05 && b[2].length() > 0.1 && b[2].start - b[1].end < 1.0) {
           b[1].end = b[2].end;
           b.erase(b.begin() + 2);
         }
         ASSERT_EQ(b.size(), 6u);
         EXPECT_GT(b[1].length(), 0.1) << "the purchase's chime after its click";
         for (size_t i : {0, 2, 3}) EXPECT_LT(b[i].length(), 0.05) << "a click alone, burst " << i;
         EXPECT_GT(b[4].length(), 0.025) << "the launch";
         // The flight takes 0.46 s of game time. A loaded machine's frames fall behind the audio
         // clock, which only draws the moments apart (the window never runs late frames back to
         // back to catch up), so most of the flight lies between the two onsets whatever the load.
         EXPECT_GT(b[5].start - b[4].start, 0.35) << "the landing comes after the flight to the inner ring";
         // The landing is told by its sound, not by how long it stays over kLoud (a knock of
         // 0.15 s decaying under it within a few windows): a low pitch, its energy within the
         // knock's 0.15 s and then the music alone again (no merge, no popup after it).
         const Recording::Burst& land = b[5];
         const double pitch = rec.Pitch(land.start, land.start + 0.03);
         EXPECT_GT(pitch, 200) << "the landing's knock";
         EXPECT_LT(pitch, 600) << "the landing's knock";
         EXPECT_GT(rec.Level(land.start, land.start + 0.15), 0.05f) << "the landing's knock";
         EXPECT_LT(rec.Level(land.start + 0.2, land.start + 0.4), 0.05f) << "the landing, no merge after it";
       }},
      {"a merge that opens the popup", [&] { Board(pair, 12); }, "frames 90\npress Play\nframes 60\ntap\nframes 120\n",
       0,  // the click, the launch, then the landing's merge and the popup, which may run together
       [](const Recording&, const std::vector<Recording::Burst>& b) {
         ASSERT_GE(b.size(), 3u);
         EXPECT_LT(b[0].length(), 0.05) << "the click";
         EXPECT_GT(Recording::Closing(b).length(), 0.25) << "the popup's arpeggio closes the session";
       }},
      {"a lost run", [&] { Board(fullOuter, 2); }, "frames 90\npress Play\nframes 60\ntap\nframes 100\n",
       0,  // the click, the launch, the landing into the full ring and the loss, close together
       [](const Recording&, const std::vector<Recording::Burst>& b) {
         ASSERT_GE(b.size(), 2u);
         EXPECT_LT(b[0].length(), 0.05) << "the click";
         EXPECT_GT(Recording::Closing(b).length(), 0.3) << "the falling notes of the loss close the session";
       }},
  };
  const auto [index, muted] = GetParam();
  ASSERT_LT(index, std::size(sessions));
  const Session& session = sessions[index];
  std::error_code ec;
  for (const char* f : {"save.db", "save.db-wal", "save.db-shm"}) fs::remove(dir / f, ec);
  session.preset();
  Set("OV_M", "bool", muted ? "true" : "false");
  const fs::path out = dir / "sound.raw";
  fs::remove(out, ec);
  Outcome r =
      Play(session.script, "--sound",
           "DISPLAY=" + VirtualDisplay::Get().name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk " +
               "SDL_DISKAUDIOFILE='" + out.string() + "'" + kLeaks);
  ASSERT_EQ(r.code, 0) << session.what << "\n" << r.err;
  const Recording rec = Recording::Read(out);
  ASSERT_GT(rec.seconds(), 2) << session.what << ": the session was recorded";
  if (muted) {
    EXPECT_LT(rec.Peak(), 1e-4f) << session.what << ": muted, nothing sounds, the music neither";
    return;
  }
  const auto bursts = rec.Bursts();
  std::string seen;
  for (const auto& b : bursts) seen += " [" + std::to_string(b.start) + ", " + std::to_string(b.end) + "]";
  SCOPED_TRACE(std::string(session.what) + ", loud stretches:" + seen);
  if (session.bursts) {
    ASSERT_EQ(bursts.size(), session.bursts);
  }
  session.check(rec, bursts);
  // Before the first click only the music plays (faded in over its first second), quietly.
  ASSERT_FALSE(bursts.empty()) << session.what;
  const float music = rec.Level(bursts[0].start - 0.4, bursts[0].start - 0.05);
  EXPECT_GT(music, 0.003f) << session.what << ": the music";
  EXPECT_LT(music, 0.05f) << session.what << ": the music is quiet";
}

std::string SoundCaseName(const ::testing::TestParamInfo<std::tuple<size_t, bool>>& info) {
  static const char* const kSessions[] = {"APurchaseThenALaunch", "AMergeThatOpensThePopup", "ALostRun"};
  return std::string(kSessions[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "Muted" : "Heard");
}
INSTANTIATE_TEST_SUITE_P(Sessions, WindowSoundTest,
                         ::testing::Combine(::testing::Range<size_t>(0, 3), ::testing::Bool()), SoundCaseName);

TEST_F(WindowTest, TheLogGoesToTheStateFolder) {
  ASSERT_EQ(InWindow("frames 2\n", "--screenshot '" + (dir / "x.png").string() + "'").code, 0);
  std::ifstream log(dir / "state" / "ringmerge" / "ringmerge.log");
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_NE(ss.str().find("Screenshot written"), std::string::npos) << ss.str();
}

TEST_F(WindowTest, FailuresGiveTheirReasonAndCode) {
  struct Case {
    const char* what;
    const char* script;
    bool display;
    int code;
    const char* message;
  } cases[] = {
      {"a button that is not there", "frames 2\npress Nothing\n", true, 2, "session.txt:2: no button named 'Nothing'"},
      {"a bad line", "frames 2\nfly\n", true, 2, "session.txt:2: unknown command 'fly'"},
      {"no display", "frames 2\n", false, 1, "--headless"},
  };
  for (const Case& c : cases) {
    Outcome r =
        c.display ? InWindow(c.script) : Play(c.script, "", "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=" + kLeaks);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
  }
}

// The benchmark's line tells when the menu was fully visible: at the first frame shown after the
// start-up fade was done, never at the first present (the fade's cover).
TEST_F(WindowTest, TheBenchmarkLineTellsWhenTheStartUpFadeHadUncoveredTheMenu) {
  struct Case {
    const char* what;
    const char* script;
    bool visible;
  } cases[] = {
      {"the first frame only", "", false},
      {"past the fade", "frames 90\n", true},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "bench.txt") << c.script;
    const std::string cmd = "DISPLAY=" + VirtualDisplay::Get().name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11" +
                            kLeaks + " XDG_STATE_HOME='" + (dir / "state").string() + "' " + RINGMERGE_BINARY +
                            " --data-dir '" + dir.string() + "' --script '" + (dir / "bench.txt").string() +
                            "' --bench-frames 1 2>/dev/null";
    int code = -1;
    const std::string out = testing_support::Shell(cmd, &code);
    ASSERT_EQ(code, 0) << c.what << ": " << out;
    const auto line = nlohmann::json::parse(out.substr(0, out.find('\n')), nullptr, false);
    ASSERT_TRUE(line.is_object()) << c.what << ": " << out;
    const double first = line.value("first_frame_ms", -1.0), menu = line.value("menu_visible_ms", -1.0);
    EXPECT_GT(first, 0) << c.what;
    if (c.visible) {
      EXPECT_GT(menu, first) << c.what << ": the menu is fully visible only after the fade";
      EXPECT_GE(line.value("since_menu_visible_ms", -1.0), 0) << c.what;
    } else {
      EXPECT_EQ(menu, -1) << c.what << ": the fade still covers the menu";
    }
  }
}

// The notice colour of the save store's troubles.
bool Alarm(Rgb p) { return p.r > 110 && p.g < 60 && p.b < 60; }

TEST_F(WindowTest, AFolderThatCannotKeepProgressIsToldAtTheTopOfTheWindow) {
  Shot fine = Screenshot("frames 30\n", "menu-saving", false);
  EXPECT_LT(fine.Count(0, 0, 1, 0.07f, Alarm), 100) << "no notice while saving works";

  std::ofstream(dir / "plain-file") << "x";  // a folder below a regular file: not even root can make it
  const fs::path out = dir / "unsaved.png";
  Outcome r = InWindow(
      "frames 30\n", "--data-dir '" + (dir / "plain-file" / "data").string() + "' --screenshot '" + out.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("cannot open store file"), std::string::npos) << r.err;
  Shot s;
  std::string error;
  ASSERT_TRUE(ringmerge::desktop::ReadPng(out.string(), s.w, s.h, s.px, error)) << error;
  EXPECT_GT(s.Count(0, 0, 1, 0.08f, Alarm), s.w * s.h / 40) << "the notice's band";
  EXPECT_GT(s.White(0, 0, 1, 0.08f), 200) << "its text";
}

TEST_F(WindowTest, ASecondGameOnTheFolderShowsWhyItDoesNotStartAndLeavesWithCodeThree) {
  const int fd = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running game holds it
  const fs::path out = dir / "refused.png";
  Outcome r = InWindow("frames 30\n", "--screenshot '" + out.string() + "'");
  ::close(fd);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("ringmerge is already running with this data folder"), std::string::npos) << r.err;
  Shot s;
  std::string error;
  ASSERT_TRUE(ringmerge::desktop::ReadPng(out.string(), s.w, s.h, s.px, error)) << error;
  EXPECT_GT(s.Count(0, 0.4f, 1, 0.6f, Alarm), s.w * s.h / 20) << "the message's card";
  EXPECT_GT(s.White(0, 0.4f, 1, 0.6f), 300) << "its text";
}

// A lock file that cannot be used (here a folder in its place) while the store could be written:
// the window says so on its card and leaves with code 3 (it once played as if the folder were free).
TEST_F(WindowTest, AFolderWhoseLockCannotBeTakenShowsWhyAndLeavesWithCodeThree) {
  fs::create_directories(dir / "instance.lock");
  const fs::path out = dir / "unlocked.png";
  Outcome r = InWindow("frames 30\n", "--screenshot '" + out.string() + "'");
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("cannot take the instance lock"), std::string::npos) << r.err;
  Shot s;
  std::string error;
  ASSERT_TRUE(ringmerge::desktop::ReadPng(out.string(), s.w, s.h, s.px, error)) << error;
  EXPECT_GT(s.Count(0, 0.4f, 1, 0.6f, Alarm), s.w * s.h / 20) << "the message's card";
}

// A command in the virtual display, with the test's state folder (env, put after it, may change
// it); its exit code, stdout in out.
int InDisplay(const fs::path& dir, const std::string& args, std::string* out = nullptr, const std::string& env = "") {
  const std::string cmd = "DISPLAY=" + VirtualDisplay::Get().name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11" + kLeaks +
                          " XDG_STATE_HOME='" + (dir / "state").string() + "' " + env + " " + RINGMERGE_BINARY + " " +
                          args + " 2>>'" + (dir / "stderr.txt").string() + "'";
  int code = -1;
  std::string text = testing_support::Shell(cmd, &code);
  if (out) *out = std::move(text);
  return code;
}

TEST_F(WindowTest, AWindowSessionReplaysIdenticallyHeadlessAndInTheWindow) {
  const std::string file = (dir / "window.replay").string();
  ASSERT_EQ(InWindow("frames 5\npress Play\nframes 60\ntap\nframes 40\npause\nresume\ntap\nframes 30\n",
                     "--record '" + file + "'")
                .code,
            0);
  int code = -1;
  std::string out =
      testing_support::Shell(std::string(RINGMERGE_BINARY) + " --headless --replay '" + file + "' 2>/dev/null", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("\"identical\""), std::string::npos) << out;
  // Watched in the window at its own pace, it stays identical to the end.
  EXPECT_EQ(InDisplay(dir, "--replay '" + file + "'", &out), 0) << out;
  EXPECT_NE(out.find("\"identical\""), std::string::npos) << out;
}

TEST_F(WindowTest, ASessionPlayedByHandKeepsItsReplayAndOnlyTheTwentyNewest) {
  const fs::path replays = dir / "state" / "ringmerge" / "replays";
  fs::create_directories(replays);
  for (int day = 1; day <= 25; ++day) {
    char name[64];
    std::snprintf(name, sizeof name, "session-200001%02d-000000.replay", day);
    std::ofstream(replays / name) << "old\n";
  }
  std::ofstream(replays / "saved-20000101-000000.replay") << "the player's\n";
  ASSERT_EQ(InDisplay(dir, "--data-dir '" + dir.string() + "' --frames 30"), 0);
  std::vector<std::string> sessions;
  for (const auto& e : fs::directory_iterator(replays))
    if (e.path().filename().string().rfind("session-", 0) == 0) sessions.push_back(e.path().filename().string());
  std::sort(sessions.begin(), sessions.end());
  ASSERT_EQ(sessions.size(), 20u);
  EXPECT_EQ(sessions.front(), "session-20000107-000000.replay");  // the six oldest went
  EXPECT_TRUE(fs::exists(replays / "saved-20000101-000000.replay"));
  const std::string newest = (replays / sessions.back()).string();
  const std::string cmd = std::string(RINGMERGE_BINARY) + " --headless --replay '" + newest + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << newest;
}

// The state folder and the font come from the environment: whatever they name, the window starts,
// plays and closes (its replay kept or the reason given), and never waits on a pipe.
TEST_F(WindowTest, TheStateFolderAndTheFontNamedFromOutsideNeverAbortOrHangTheWindow) {
  const std::string tooLong = "/" + std::string(5000, 'a');
  fs::create_directory_symlink("loop", dir / "loop");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "plain-file") << "x";
  struct Case {
    const char* what;
    std::string env;
    const char* message;  // in the error output; "" for none
    bool replayKept;      // in the state folder the environment names
  } cases[] = {
      {"a state folder that loops", "XDG_STATE_HOME='" + (dir / "loop").string() + "'",
       "Too many levels of symbolic links", false},
      {"a state folder that is a file", "XDG_STATE_HOME='" + (dir / "plain-file").string() + "'", "Not a directory",
       false},
      {"a state folder past PATH_MAX", "XDG_STATE_HOME='" + tooLong + "'", "File name too long", false},
      {"a state folder not there yet", "XDG_STATE_HOME='" + (dir / "new" / "state").string() + "'", "", true},
      {"a font that is a pipe", "RINGMERGE_FONT='" + (dir / "fifo").string() + "'", "not a regular file", true},
      {"a font that loops", "RINGMERGE_FONT='" + (dir / "loop").string() + "'", "Too many levels of symbolic links",
       true},
      {"a font that is a folder", "RINGMERGE_FONT='" + dir.string() + "'", "not a regular file", true},
      {"a font that is not there", "RINGMERGE_FONT='" + (dir / "absent.ttf").string() + "'",
       "No such file or directory", true},
      {"a font past PATH_MAX", "RINGMERGE_FONT='" + tooLong + "'", "File name too long", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "state");
    fs::remove_all(dir / "new");
    fs::remove(dir / "stderr.txt");
    const int code = InDisplay(dir, "--data-dir '" + (dir / "data").string() + "' --frames 30", nullptr,
                               c.env + " timeout -s KILL 60");
    std::ifstream in(dir / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code, 0) << err;
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(err.find("terminate called"), std::string::npos) << err;
    const fs::path replays =
        (c.env.rfind("XDG_STATE_HOME", 0) == 0 && c.replayKept ? dir / "new" / "state" : dir / "state") / "ringmerge" /
        "replays";
    std::error_code ec;
    EXPECT_EQ(fs::exists(replays, ec) && !fs::is_empty(replays, ec), c.replayKept) << replays;
  }
}

// A relative XDG_STATE_HOME is ignored, as the XDG rule says: the log and the replays go to the
// home folder's, not under the current folder.
TEST_F(WindowTest, ARelativeStateFolderIsIgnored) {
  fs::create_directories(dir / "cwd");
  const std::string env = "HOME='" + (dir / "home").string() + "' XDG_STATE_HOME=relative-state";
  ASSERT_EQ(InDisplay(dir, "--data-dir '" + (dir / "data").string() + "' --frames 30", nullptr,
                      env + " sh -c 'cd \"$0\" && exec \"$@\"' '" + (dir / "cwd").string() + "'"),
            0);
  EXPECT_FALSE(fs::exists(dir / "cwd" / "relative-state"));
  EXPECT_TRUE(fs::exists(dir / "home" / ".local" / "state" / "ringmerge" / "ringmerge.log"));
  EXPECT_FALSE(fs::is_empty(dir / "home" / ".local" / "state" / "ringmerge" / "replays"));
}

}  // namespace
