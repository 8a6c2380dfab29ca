// Where the binary looks for its settings assets, for binaries installed, in the build tree and
// elsewhere.
#include <gtest/gtest.h>

#include <fstream>

#include "app/paths.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds small folder trees in a temporary directory and asks ResolveResourceDir and ResolveModule
// what they find there. The fixture's helpers create the marker file and an installed layout, and
// tables then pair a binary's folder with the path expected for it. An empty string is the answer
// when nothing suitable exists. The last test checks ExecutableDir against the running test binary
// itself.
class ResourceDirTest : public ::testing::Test {
 protected:
  testing_support::TempDir root{"paths"};
  // A folder of settings assets (the colour list is what marks one).
  fs::path Assets(const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "ColorList.json") << "{}";
    // Resolves links and dots so the result can be compared as text; canonical throws if the
    // folder does not exist, so it has to come last.
    return fs::canonical(dir);
  }
  // A prefix with bin/ and, when withAssets, the assets where an installed binary finds them.
  fs::path Prefix(const fs::path& prefix, bool withAssets) {
    fs::create_directories(prefix / "bin");
    const fs::path assets = prefix / "bin" / ringmerge::app::InstalledResourcesRelative();
    if (withAssets) Assets(assets);
    else fs::create_directories(assets);  // the folder without its assets
    return prefix / "bin";
  }
};

TEST_F(ResourceDirTest, ChoosesOverrideThenInstalledLayoutThenBuildTree) {
  const fs::path build = root / "build", source = Assets(root / "src" / "resources");
  fs::create_directories(build / "tests" / "app");
  const fs::path installed = Prefix(root / "usr", true);
  // This prefix lies inside the build folder, so both rules fit it. Expecting its own assets shows
  // that the installed layout is tried before the source tree.
  const fs::path stagedInBuild = Prefix(build / "stage", true);
  const fs::path emptyInstall = Prefix(root / "broken", false);
  // As text, build-asan starts with build, so the check has to compare whole path components and
  // not leading characters.
  fs::create_directories(root / "build-asan");
  fs::create_directories(root / "elsewhere");
  const auto assetsOf = [](const fs::path& bin) {
    return fs::canonical(bin / ringmerge::app::InstalledResourcesRelative()).string();
  };

  struct Case {
    const char* what;
    std::string override, exeDir, expected;
  } cases[] = {
      {"override wins over an installed layout", "/given", installed.string(), "/given"},
      {"installed binary", "", installed.string(), assetsOf(installed)},
      {"installed into a prefix inside the build tree", "", stagedInBuild.string(), assetsOf(stagedInBuild)},
      {"binary in the build folder", "", build.string(), source.string()},
      {"test binary below the build folder", "", (build / "tests" / "app").string(), source.string()},
      {"a sibling folder whose name starts like the build folder's", "", (root / "build-asan").string(), ""},
      {"a copied binary outside any layout", "", (root / "elsewhere").string(), ""},
      {"an installed layout whose assets are missing", "", emptyInstall.string(), ""},
      {"unknown binary folder", "", "", ""},
  };
  for (const auto& c : cases) {
    // The override /given is returned as it stands, although this test creates no such folder.
    EXPECT_EQ(ringmerge::app::ResolveResourceDir(c.override, c.exeDir, build.string(), source.string()), c.expected)
        << c.what;
  }
}

TEST_F(ResourceDirTest, FindsAModuleInstalledFirstThenBesideTheBinary) {
  const fs::path installed = Prefix(root / "usr", true), build = root / "build";
  const fs::path modules = installed / ringmerge::app::InstalledModulesRelative();
  fs::create_directories(modules);
  fs::create_directories(build);
  std::ofstream(modules / "window.so") << "";
  // With a copy in both places, the installed case shows that the modules folder wins over the
  // binary's own folder.
  std::ofstream(installed / "window.so") << "";  // a stray copy beside an installed binary
  std::ofstream(build / "window.so") << "";
  // The name matches but it is a folder, so an existence check alone would wrongly accept it.
  fs::create_directories(build / "folder.so");
  struct Case {
    const char* what;
    std::string file, exeDir, expected;
  } cases[] = {
      {"installed", "window.so", installed.string(), fs::canonical(modules / "window.so").string()},
      {"build folder", "window.so", build.string(), fs::canonical(build / "window.so").string()},
      {"missing", "other.so", build.string(), ""},
      {"a folder of that name is no module", "folder.so", build.string(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ringmerge::app::ResolveModule(c.file, c.exeDir), c.expected) << c.what;
}

TEST(ExecutableDir, IsTheFolderOfThisTestBinary) {
  const std::string dir = ringmerge::app::ExecutableDir();
  ASSERT_FALSE(dir.empty());
  // Relies on the test executable being called install_tests; renaming the build target breaks
  // this check.
  EXPECT_TRUE(fs::exists(fs::path(dir) / "install_tests"));
}

}  // namespace
