// Autoplay without --data-dir: it plays in a fresh folder of its own, never in the player's data
// folder, and removes that folder at the end unless something broke (then it names it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AutoplayFolder, WithoutADataFolderItPlaysInAFreshOneRemovedUnlessSomethingBroke) {
  struct Case {
    const char* what;
    std::string extra;  // further arguments
    int code;
    bool kept;
  } cases[] = {
      {"a finished session", "", 0, false},
      {"a report that cannot be written", " --report /nonexistent-folder/runs.json", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir base("autoplay-folder");
    const fs::path home = base / "home", data = base / "data", tmp = base / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    // The player's own save, with some money in it.
    int code = -1;
    const std::string env = "HOME='" + home.string() + "' XDG_DATA_HOME='" + data.string() + "' XDG_STATE_HOME='" +
                            (base / "state").string() + "' TMPDIR='" + tmp.string() + "' ";
    testing_support::Shell(env + RINGMERGE_BINARY + " --store-set OV_CA float 123 2>&1", &code);
    ASSERT_EQ(code, 0);
    const fs::path save = data / "ringmerge" / "save.db";
    const std::string before = Read(save);
    ASSERT_FALSE(before.empty());

    const std::string err = testing_support::Shell(
        env + RINGMERGE_BINARY + " --headless --autoplay --games 1 --seed 3" + c.extra + " 2>&1 >/dev/null", &code);
    EXPECT_EQ(code, c.code) << err;
    EXPECT_EQ(Read(save), before) << "autoplay wrote the player's save";
    EXPECT_FALSE(fs::exists(home / ".local")) << "autoplay wrote into HOME";
    int folders = 0;
    for (const auto& e : fs::directory_iterator(tmp)) {
      ++folders;
      EXPECT_NE(err.find(e.path().string()), std::string::npos) << "a kept folder is named: " << err;
      EXPECT_TRUE(fs::exists(e.path() / "save.db")) << "autoplay played in " << e.path();
    }
    EXPECT_EQ(folders, c.kept ? 1 : 0);
  }
}

}  // namespace
