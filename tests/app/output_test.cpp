// The files the binary writes (a replay, a report, the replays of --replay-dir) over what may
// already be at their names: only a regular file or a new name is replaced. A FIFO, a symbolic
// link, a folder or a device node there is refused with the reason and left as it was; nothing
// half written or temporary is left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/replay_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using replay_support::Outcome;

struct OutputTest : ::testing::Test {
  testing_support::TempDir dir{"output"};
  Outcome Binary(const std::string& args) {
    return replay_support::RunBinary(args + " --data-dir '" + (dir / "data").string() + "'", dir / "stderr.txt");
  }
  // Names in the folder of path that a writer left behind (its temporary files).
  int Leftovers(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(OutputTest, OnlyARegularFileOrANewNameIsReplaced) {
  const fs::path target = dir / "elsewhere.txt";
  struct Destination {
    const char* name;
    std::function<std::string(const fs::path&)> make;  // "" when made, else why it is skipped
    fs::file_type type;                                // what must still be there afterwards
    const char* message;                               // "" : written
  };
  const Destination destinations[] = {
      {"a new name", [](const fs::path&) { return ""; }, fs::file_type::regular, ""},
      {"a regular file",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         return "";
       },
       fs::file_type::regular, ""},
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0 ? "" : "mkfifo failed"; },
       fs::file_type::fifo, "is a FIFO, not a regular file"},
      {"a symbolic link",
       [&](const fs::path& p) {
         fs::create_symlink(target, p);
         return "";
       },
       fs::file_type::symlink, "is a symbolic link, not a regular file"},
      {"a folder", [](const fs::path& p) { return fs::create_directory(p) ? "" : "mkdir failed"; },
       fs::file_type::directory, "is a folder, not a regular file"},
      {"a device node",
       [](const fs::path& p) {
         if (::geteuid() != 0) return "only root makes a device node";
         return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? "" : "mknod failed";
       },
       fs::file_type::character, "is a device, not a regular file"},
  };
  struct Output {
    const char* name;
    std::function<std::string(const fs::path&)> args;  // the command line writing to the path
    const char* file;                                  // the path's name in a folder of its own
  };
  const Output outputs[] = {
      {"--record", [](const fs::path& p) { return "--headless --frames 3 --record '" + p.string() + "'"; },
       "session.replay"},
      {"--report", [](const fs::path& p) { return "--headless --autoplay --report '" + p.string() + "'"; },
       "report.json"},
      {"--replay-dir",
       [](const fs::path& p) { return "--headless --autoplay --replay-dir '" + p.parent_path().string() + "'"; },
       "best-run.replay"},
  };
  int n = 0;
  for (const Output& o : outputs)
    for (const Destination& d : destinations) {
      SCOPED_TRACE(std::string(o.name) + " to " + d.name);
      std::ofstream(target) << "untouched";
      const fs::path folder = dir / ("out" + std::to_string(n++));
      fs::create_directory(folder);
      const fs::path path = folder / o.file;
      if (const std::string skip = d.make(path); !skip.empty()) {
        std::cout << "note: case not run here: " << o.name << " to " << d.name << ": " << skip << "\n";
        continue;
      }
      // The old writer's temporary name: a folder there was deleted.
      fs::create_directory(path.string() + ".part");
      Outcome r = Binary(o.args(path));
      EXPECT_EQ(fs::symlink_status(path).type(), d.type);
      EXPECT_TRUE(fs::is_directory(path.string() + ".part"));
      EXPECT_EQ(replay_support::ReadFile(target), "untouched");
      EXPECT_EQ(Leftovers(folder), 0);
      if (*d.message) {
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(path.string() + " " + d.message), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(replay_support::ReadFile(path), "old");
        EXPECT_GT(fs::file_size(path), 10u);
      }
    }
}

}  // namespace
