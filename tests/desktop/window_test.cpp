// The real binary in a real window on a virtual X display: scripted sessions whose last frames
// are saved as PNG and read back. Each check looks where the thing must be on a 540 x 960
// window: the board's pack colours around the board's centre, white labels on it, the button
// colour and its white text where the button is.
//
// The display is an Xvfb server this process starts; without Xvfb the cases are skipped, except
// under CI, where they must run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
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
  fs::path dir = testing_support::MakeTempDir("window");

  void SetUp() override {
    if (VirtualDisplay::Get().name().empty()) {
      if (std::getenv("CI")) FAIL() << "Xvfb did not start (scripts/deps.sh installs it)";
      GTEST_SKIP() << "no Xvfb: the window cannot be shown here";
    }
  }
  ~WindowTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Set(const std::string& key, const std::string& type, const std::string& value) {
    const std::string cmd = std::string(RINGMERGE_BINARY) + " --data-dir '" + dir.string() + "' --store-set " + key +
                            " '" + type + "' '" + value + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  void Board(const std::string& slots, int cylinder) {
    Set("Slice", "int[]", slots);
    Set("CylinderValue", "int", std::to_string(cylinder));
    Set("NewGame", "bool", "false");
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
    return Play(script, extra, "DISPLAY=" + VirtualDisplay::Get().name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11" + kLeaks);
  }

  // Plays the script and reads the last frame; with keep, the picture is also kept in
  // $RINGMERGE_SCREENSHOTS/NAME.png when that is set (the README's pictures).
  Shot Screenshot(const std::string& script, const std::string& name, bool keep = true) {
    const fs::path out = dir / (name + ".png");
    Outcome r = InWindow(script, "--screenshot '" + out.string() + "'");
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

// The first pack's colours of the values on the full board.
const char* const kBoardColours[] = {"#D58951", "#F2DB5C", "#B0D551", "#89F25C", "#51D561"};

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
  EXPECT_GT(s.Near(0.42f, 0.39f, 0.58f, 0.47f, Hex("#51D5D1")), 1500) << "the cylinder's 128, centred";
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
  for (const char* c : {"#F25C5C", "#52EABC", "#F74A69"}) EXPECT_GT(shop.Near(0.05f, 0.12f, 0.95f, 0.29f, Hex(c)), 300) << c;
  EXPECT_GT(shop.White(0.05f, 0.12f, 0.95f, 0.29f), 300) << "the pack names";
  Board(FullBoard(), 7);
  Shot play = Screenshot("press Play\nframes 40\n", "play-ocean", false);
  EXPECT_GT(play.Near(0, 0, 0.1f, 0.05f, Hex("#0E3B5C"), 20), 500) << "the pack's background at the top";
  EXPECT_GT(play.Near(0.1f, 0.22f, 0.9f, 0.68f, Hex("#48CEB6")), 1000) << "a 2 in the pack's colours";
  EXPECT_LT(play.Near(0.1f, 0.22f, 0.9f, 0.68f, Hex("#D58951")), 50) << "no 2 in the first pack's";
}

TEST_F(WindowTest, TheInterstitialIsAFullScreenCardHidingTheGame) {
  // Not the first launch: interstitials are eligible at once. With seed 1 the first load finds no
  // fill; the retry loads one about 11 s in.
  const std::string first = std::string(RINGMERGE_BINARY) + " --headless --frames 2 --data-dir '" + dir.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(first.c_str()), 0);
  Board(FullBoard(), 7);  // nothing can merge: the first launch loses the run
  Shot s = Screenshot("frames 720\npress Play\nframes 20\ntap\nframes 200\npress Retry\nframes 30\n", "interstitial", false);
  const Rgb card{84, 158, 250};
  EXPECT_GT(s.Near(0.2f, 0.36f, 0.8f, 0.63f, card, 12), 40000) << "the ad's card fills the middle";
  EXPECT_GT(s.White(0.2f, 0.53f, 0.8f, 0.6f), 300) << "its title";
  EXPECT_GT(s.White(0.85f, 0.02f, 0.97f, 0.08f), 30) << "the countdown in the corner";
  for (const char* c : kBoardColours) EXPECT_LT(s.Near(0, 0, 1, 1, Hex(c)), 200) << c << ": the board stays hidden behind it";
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
    ::execl(RINGMERGE_BINARY, RINGMERGE_BINARY, "--data-dir", data.c_str(), "--console-set", "Money Amount=42", nullptr);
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
  const std::string dump = std::string(RINGMERGE_BINARY) + " --dump-store --data-dir '" + dir.string() + "' > '" + (dir / "store.json").string() + "'";
  ASSERT_EQ(std::system(dump.c_str()), 0);
  std::ifstream in(dir / "store.json");
  std::stringstream store;
  store << in.rdbuf();
  EXPECT_NE(store.str().find("\"OV_LTO\""), std::string::npos) << "the go-offline notice ran: " << store.str();
  EXPECT_NE(logText().find("save 42"), std::string::npos) << "the balance set from the console, saved on leaving";
}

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
    Outcome r = c.display ? InWindow(c.script) : Play(c.script, "", "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=" + kLeaks);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
  }
}

}  // namespace
