// What a player hears in the window, recorded as the sound test records it: the real binary on
// a virtual display (xvfb-run), SDL's disk audio driver writing the mixer's output (48 kHz
// stereo float) while a scripted session plays with --sound. Without xvfb-run the cases are
// skipped, except under CI.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/measures.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr int kRate = 48000;
const double kMinusOneDb = std::pow(10.0, -1.0 / 20);

class HeardTest : public ::testing::Test {
 protected:
  TempDir dir{"heard"};

  void SetUp() override {
    if (Shell("command -v xvfb-run >/dev/null && echo yes") != "yes\n") {
      if (std::getenv("CI")) FAIL() << "xvfb-run is missing (scripts/deps.sh installs xvfb)";
      GTEST_SKIP() << "no xvfb-run: the window cannot be shown here";
    }
  }
  // The ringmerge command with the test's own folders.
  std::string Game(const std::string& args) const {
    const std::string d = dir.string();
    return "HOME='" + d + "' XDG_DATA_HOME='" + d + "' XDG_STATE_HOME='" + d + "' TMPDIR='" + d + "' " +
           RINGMERGE_BINARY + " --data-dir '" + (dir / "data").string() + "' " + args;
  }
  void Set(const std::string& key, const std::string& type, const std::string& value) {
    ASSERT_EQ(
        std::system((Game("--store-set " + key + " '" + type + "' '" + value + "'") + " >/dev/null 2>&1").c_str()), 0);
  }
  void Board(const std::string& slots, int cylinder) {
    Set("Slice", "int[]", slots);
    Set("CylinderValue", "int", std::to_string(cylinder));
    Set("NewGame", "bool", "false");
  }
  // Plays the script in a window with sound and returns the left channel of what was heard.
  std::vector<float> Record(const std::string& script) {
    const fs::path file = dir / "session.txt", out = dir / "sound.raw";
    std::ofstream(file) << script;
    std::error_code ec;
    fs::remove(out, ec);
    int code = -1;
    const std::string err = Shell(
        "xvfb-run -a -s '-screen 0 1024x1024x24' env WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 "
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
            out.string() + "' ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
            Game("--script '" + file.string() + "' --sound 2>&1"),
        &code);
    EXPECT_EQ(code, 0) << err;
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> left(bytes.size() / (2 * sizeof(float)));
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + i * 2 * sizeof(float), sizeof(float));
    return left;
  }
};

// Where something louder than the music starts (10 ms windows peaking over `loud`), in samples.
std::vector<size_t> Onsets(const std::vector<float>& s, double loud = 0.15) {
  std::vector<size_t> out;
  const size_t win = kRate / 100;
  size_t last = 0;
  bool inside = false;
  for (size_t i = 0; i + win <= s.size(); i += win) {
    const bool now = Peak(s, i, i + win) > loud;
    if (now && !inside && (out.empty() || i - last > kRate / 25)) out.push_back(i);
    if (now) last = i;
    inside = now;
  }
  return out;
}

std::string Slots(const std::function<int(int ring, int column)>& value) {
  std::string out;
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 11; ++c) out += (out.empty() ? "" : ",") + std::to_string(value(k, c));
  return out;
}

TEST_F(HeardTest, NoMomentReachesMinusOneDecibelAndTheLossStandsOut) {
  struct Session {
    const char* what;
    std::string slots;
    int cylinder;
    const char* script;
  } sessions[] = {
      // Launch, landing into the full outer ring and the loss coincide.
      {"a lost run", Slots([](int k, int c) { return k == 3 ? 2 : 3 + (k + c) % 3; }), 2,
       "frames 90\npress Play\nframes 60\ntap\nframes 100\n"},
      // The launch, the landing's merge and the popup's arpeggio.
      {"a merge and the popup", Slots([](int k, int c) { return k == 0 && c < 2 ? 8 : -1; }), 12,
       "frames 90\npress Play\nframes 60\ntap\nframes 150\n"},
  };
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.what);
    Board(s.slots, s.cylinder);
    const std::vector<float> heard = Record(s.script);
    ASSERT_GT(heard.size(), static_cast<size_t>(2 * kRate)) << "the session was recorded";
    EXPECT_LT(Peak(heard), kMinusOneDb) << "peak " << Decibels(Peak(heard)) << " dBFS";
    if (std::string(s.what) != "a lost run") continue;
    // The click of Play, then the launch and the loss. The launch is cut where the loss begins, so
    // the two may be one stretch of sound: the loss is told by its level, the first 10 ms after the
    // launch's onset that peak over what a launch reaches (0.2; a launch peaks near 0.15). Its first
    // 0.3 s are measured against the music before the press.
    const auto onsets = Onsets(heard);
    std::string at;
    for (size_t o : onsets) at += " " + std::to_string(static_cast<double>(o) / kRate);
    ASSERT_GE(onsets.size(), 2u) << "onsets at" << at << " s";
    const size_t press = onsets.front(), launch = onsets[1];
    ASSERT_GT(press, static_cast<size_t>(kRate / 2));
    const size_t win = kRate / 100;
    size_t loss = launch;
    while (loss + win <= heard.size() && Peak(heard, loss, loss + win) < 0.2) loss += win;
    ASSERT_LT(loss + win, heard.size()) << "the loss is heard in full, not masked (onsets at" << at << " s)";
    ASSERT_LT(loss - launch, static_cast<size_t>(kRate)) << "the loss follows the launch";
    const double music = Rms(heard, press - kRate / 2, press - kRate / 20);
    const double lost = Rms(heard, loss, loss + static_cast<size_t>(0.3 * kRate));
    EXPECT_GE(Decibels(lost / music), 6) << "the loss over the music";
  }
}

TEST_F(HeardTest, ADoubleClickOnPlayIsOneClick) {
  // The second press comes 0.1 s after the first, while the run is starting.
  const std::vector<float> heard = Record("frames 90\npress Play\nframes 6\npress Play\nframes 60\n");
  EXPECT_EQ(Onsets(heard).size(), 1u);
}

}  // namespace
