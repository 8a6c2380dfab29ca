// Screenshots are written as every output is: a PNG that reads back, and no write through a
// symbolic link or into a FIFO (each left as it was).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "desktop/png_writer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(PngWriterTest, AScreenshotReadsBackAndGoesOnlyOverARegularFileOrANewName) {
  testing_support::TempDir dir("png");
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128};
  std::string error;
  ASSERT_TRUE(ringmerge::desktop::WritePng((dir / "shot.png").string(), 2, 1, rgba, error)) << error;
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(ringmerge::desktop::ReadPng((dir / "shot.png").string(), w, h, back, error)) << error;
  EXPECT_EQ(w, 2);
  EXPECT_EQ(back, rgba);

  std::ofstream(dir / "target") << "untouched";
  fs::create_symlink(dir / "target", dir / "link.png");
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  for (const char* name : {"link.png", "pipe.png"}) {
    const fs::path path = dir / name;
    const auto type = fs::symlink_status(path).type();
    EXPECT_FALSE(ringmerge::desktop::WritePng(path.string(), 2, 1, rgba, error)) << name;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(fs::symlink_status(path).type(), type) << name;
  }
  std::ifstream in(dir / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
}

}  // namespace
