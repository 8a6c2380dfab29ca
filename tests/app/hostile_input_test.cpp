// Hostile scripts and command lines through the real binary: what is not a script file, scripts
// too large, bad lines that are huge or carry terminal control bytes, and flag values out of
// their range. Each is refused with exit code 2 and a short, printable message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/script.h"
#include "support/test_support.h"

namespace {

// Runs the real binary through a shell on bad scripts, flag values and folders, then checks its
// exit code and its standard error. A test passes shell words to Run, or writes a script with
// Script and gives its path to Play, which calls Run. Run leaves the captured text in err, so
// checks on err must come before the next run. GoogleTest builds a new fixture for each test, so
// tests share no folder, while the runs inside one test share dir.
class HostileInput : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"hostile-input"};
  std::string err;  // standard error of the last run

  // The binary on the test's data folder (or none), env put before it.
  int Run(const std::string& args, const std::string& env = "", bool dataDir = true) {
    const auto errFile = dir / "stderr.txt";
    // The redirections come after args, so a flag that ends args, as in --headless --frames,
    // reaches the binary with no value behind it. args are shell words as written: '' passes an
    // empty argument, and an env prefix holds for this command alone.
    const std::string cmd = env + " " + RINGMERGE_BINARY + (dataDir ? " --data-dir '" + dir.string() + "' " : " ") +
                            args + " >/dev/null 2>'" + errFile.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    // A shell that did not exit normally gives -1, which equals no code a test expects. An abort
    // that the shell reports as 134 fails the same comparisons.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Overwrites the script of the previous call with these exact bytes, NULs included. The
  // temporary stream closes at the end of its statement, so the file is complete before the binary
  // opens it.
  std::string Script(const std::string& text) {
    const auto file = dir / "session.txt";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  int Play(const std::string& path) { return Run("--headless --script '" + path + "'"); }
};

TEST_F(HostileInput, WhatIsNotARegularScriptFileIsRefused) {
  // A FIFO that was not made would be a missing path and would test the wrong refusal, so a failed
  // mkfifo ends the test.
  const auto fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::string path, message;
  } cases[] = {{(dir / "folder").string(), "is not a regular file"},  // once ran as an empty session, exit 0
               {"/dev/zero", "is not a regular file"},                // once grew until bad_alloc, exit 134
               {fifo.string(), "is not a regular file"},              // would wait for a writer for ever
               {(dir / "absent.txt").string(), "cannot read the script"}};
  // All four paths end with code 2; the message is what tells a path of the wrong kind from an
  // absent one.
  for (const auto& c : cases) {
    EXPECT_EQ(Play(c.path), 2) << c.path;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
  }
}

TEST_F(HostileInput, AScriptIsAtMostFourMebibytes) {
  // The five bytes of dump and its newline replace five newlines, so the text stays exactly
  // kScriptMaxBytes long. The rest are blank lines, which a script may hold. One more newline then
  // puts it a single byte over the limit.
  std::string text(ringmerge::app::kScriptMaxBytes, '\n');
  text.replace(0, 5, "dump\n");
  EXPECT_EQ(Play(Script(text)), 0) << "exactly 4 MiB is a script: " << err;
  EXPECT_EQ(Play(Script(text + "\n")), 2);
  EXPECT_NE(err.find("is larger than 4 MiB"), std::string::npos) << err;
}

TEST_F(HostileInput, ABadLineIsQuotedShortAndPrintable) {
  const std::string esc = "\x1b[2J\x1b]0;owned\x07";
  // A long word is quoted as its first 80 characters and three dots. Control bytes are shown as \x
  // and two hex digits, and a backslash is doubled, so a typed \x1b cannot pass for an escaped
  // byte. The jump script gives its length, 7, because a string made from the literal alone would
  // stop at the NUL.
  struct Case {
    std::string script, quoted;
  } cases[] = {
      {std::string(2'000'000, 'j') + "\n", "unknown command '" + std::string(80, 'j') + "...'"},
      {"frames 1\n" + esc + "\n", ":2: unknown command '\\x1b[2J\\x1b]0;owned\\x07'"},
      {"press " + esc + "\n", ": no button named '\\x1b[2J\\x1b]0;owned\\x07' can be pressed now"},
      {"press " + std::string(100'000, 'b') + "\n", "no button named '" + std::string(80, 'b') + "...'"},
      {std::string("jump\0x\n", 7), "unknown command 'jump\\x00x'"},
      {"a\\b\n", "unknown command 'a\\\\b'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Play(Script(c.script)), 2) << c.quoted;
    EXPECT_NE(err.find(c.quoted), std::string::npos) << err.substr(0, 400);
    EXPECT_LT(err.size(), 2000u) << "the line is not echoed whole";
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "no raw control byte reaches the terminal";
  }
}

TEST_F(HostileInput, ScriptNumbersAndArgumentsOutsideTheirRange) {
  // The whole word must be a number: 1e3 and 5x are refused, not read as 1 and 5, and twenty nines
  // do not fit in 64 bits. The :1: in the messages is the number of the script line.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {{"frames -1\n", ":1: frames needs"},        {"frames 99999999999999999999\n", ":1: frames needs"},
               {"frames 1e3\n", ":1: frames needs"},       {"frames 5x\n", ":1: frames needs"},
               {"frames\n", ":1: frames needs"},           {"press\n", ":1: press needs the name of a button"},
               {"tap now\n", ":1: tap takes no argument"}, {"dump 3\n", ":1: dump takes no argument"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Play(Script(c.script)), 2) << c.script;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.script << ": " << err;
  }
}

TEST_F(HostileInput, FlagValuesOutsideTheirRangeAreUsageErrors) {
  // Some values sit just past a number type: 18446744073709551616 is 2^64, 2147483648 is 2^31, and
  // 4294968376 is 2^32 + 1080, which cut to 32 bits would pass as a width of 1080. The empty
  // --data-dir follows the valid one that Run adds, and must be refused all the same.
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {{"--headless --frames -1", "--frames needs"},
               {"--headless --frames 99999999999999999999", "--frames needs"},
               {"--headless --frames", "--frames needs"},
               {"--headless --fixed-dt 0", "--fixed-dt needs"},
               {"--headless --fixed-dt 1e-300", "--fixed-dt needs"},  // a positive double that is 0 as a float
               {"--headless --fixed-dt 1e-40", "--fixed-dt needs"},   // a subnormal float
               {"--headless --fixed-dt 0.00009", "--fixed-dt needs"},
               {"--headless --fixed-dt 2", "--fixed-dt needs"},
               {"--headless --fixed-dt nan", "--fixed-dt needs"},
               {"--headless --fixed-dt inf", "--fixed-dt needs"},
               {"--headless --fixed-dt 1e999", "--fixed-dt needs"},
               {"--headless --seed -1", "--seed needs"},
               {"--headless --seed 18446744073709551616", "--seed needs"},
               {"--headless --screen 99x1920", "--screen needs"},
               {"--headless --screen 1080x16385", "--screen needs"},
               {"--headless --screen 1080x", "--screen needs"},
               {"--headless --screen 4294968376x1920", "--screen needs"},
               {"--headless --autoplay --games 0", "--games needs"},
               {"--headless --autoplay --games 2147483648", "--games needs"},
               {"--bench-frames 0", "--bench-frames needs"},
               {"--headless --console-set 'Money Amount=99999999999'", "--console-set needs"},
               {"--headless --console-set =5", "--console-set needs"},
               {"--headless --script ''", "--script needs"},
               {"--headless --data-dir ''", "--data-dir needs"},
               {"--headless --store-set Score int", "the value is missing"},
               // Once ignored headless with exit 0 (the window refused them).
               {"--headless --report r.html", "--report and --replay-dir go with --headless --autoplay"},
               {"--headless --frames 3 --replay-dir replays", "--report and --replay-dir go with"},
               {"--headless --replace-store", "--replace-store goes with --headless --replay FILE --data-dir DIR"},
               {"--frobnicate", "unknown option '--frobnicate'"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 2) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err.substr(0, 300);
  }
  // The float nearest to 0.0001 is about 0.0000999999975, so a limit compared after the conversion
  // to float would refuse this step.
  EXPECT_EQ(Run("--headless --frames 2 --fixed-dt 0.0001"), 0) << "the shortest step, though its float is below 1e-4";
}

// Folders named from outside that loop, are files, are missing or are longer than PATH_MAX: each
// run says what is wrong and ends with its own code; none aborts on an uncaught file-system error.
TEST_F(HostileInput, FoldersThatLoopOrCannotBeUsedAreNamedNotAborted) {
  // The replay cases must fail on their temporary folder and not on the file, so a good recording
  // has to exist before they run.
  const std::string replay = (dir / "short.replay").string();
  ASSERT_EQ(Run("--headless --frames 5 --record '" + replay + "'"), 0) << err;
  const auto res = dir / "res";
  // The looping links go into a copy, which leaves the real resource folder as it is.
  std::filesystem::copy(RINGMERGE_RESOURCE_DIR, res, std::filesystem::copy_options::recursive);
  // A relative target is resolved from the link's own folder, so loop.json and cycle each point at
  // themselves and cannot be opened.
  std::filesystem::create_symlink("loop.json", res / "Ranking System" / "loop.json");
  std::filesystem::create_directory_symlink("cycle", res / "cycle");
  std::ofstream(dir / "plain-file") << "x";
  const std::string tooLong = "/" + std::string(5000, 'a');
  // Both asset cases expect 0: the looping link is reported and the run goes on. The second one
  // records to short.replay2, so short.replay stays intact for the cases below.
  struct Case {
    std::string what, env, args;
    bool dataDir;
    int code;  // -1: 1 or 2, the chaos player's failure
    const char* message;
  } cases[] = {
      {"assets with a link that loops", "", "--headless --frames 5 --resources '" + res.string() + "'", true, 0,
       "loop.json could not be read: Too many levels of symbolic links"},
      {"the same, recorded", "", "--headless --frames 5 --resources '" + res.string() + "' --record '" + replay + "2'",
       true, 0, "Too many levels of symbolic links"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Four unusable TMPDIR values with three modes make 12 cases, besides the two above and the one
  // after the loop. dataDir is false so that the run has to make its own folder under TMPDIR.
  for (const auto& [what, tmp, reason] :
       {std::tuple<const char*, std::string, const char*>{"a file", (dir / "plain-file").string(), "Not a directory"},
        {"a loop", (dir / "res" / "cycle").string(), "Too many levels of symbolic links"},
        {"missing", (dir / "absent").string(), "No such file or directory"},
        {"past PATH_MAX", tooLong, "File name too long"}}) {
    all.push_back({std::string("a replay, TMPDIR ") + what, "TMPDIR='" + tmp + "'",
                   "--headless --replay '" + replay + "'", false, 2, reason});
    all.push_back({std::string("the chaos player, TMPDIR ") + what, "TMPDIR='" + tmp + "'",
                   "--headless --chaos --steps 2", false, -1, reason});
    all.push_back({std::string("autoplay, TMPDIR ") + what, "TMPDIR='" + tmp + "'", "--headless --autoplay --games 1",
                   false, 1, reason});
  }
  all.push_back({"the chaos player, a data folder past PATH_MAX", "",
                 "--headless --chaos --steps 2 --data-dir '" + tooLong + "'", false, -1, "File name too long"});
  for (const Case& c : all) {
    const int code = Run(c.args, c.env, c.dataDir);
    // Where the table says -1, both 1 and 2 are accepted, but 134 from an abort still fails.
    if (c.code >= 0) {
      EXPECT_EQ(code, c.code) << c.what << ": " << err.substr(0, 400);
    } else {
      EXPECT_TRUE(code == 1 || code == 2) << c.what << ": " << code << " " << err.substr(0, 400);
    }
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err.substr(0, 400);
  }
}

}  // namespace
