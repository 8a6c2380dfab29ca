// The window's session without a window: what a request asks for, and what it refuses to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/session.h"
#include "support/test_support.h"

namespace {

using ringmerge::app::OpenSession;
using ringmerge::app::Session;
using ringmerge::app::WindowRequest;

// With 10 bench frames and s.txt the kind is Bench, and naming r.replay on top of them makes it
// Replay. A negative count is no benchmark: -5 with nothing else falls back to Play.
TEST(WindowSession, AReplayComesBeforeTheBenchmarkWhichComesBeforeAScript) {
  struct Case {
    const char* replay;
    long long benchFrames;
    const char* script;
    Session::Kind kind;
  } cases[] = {
      {"", 0, "", Session::Kind::Play},
      {"", 0, "s.txt", Session::Kind::Script},
      {"", 10, "s.txt", Session::Kind::Bench},
      {"", 10, "", Session::Kind::Bench},
      {"r.replay", 10, "s.txt", Session::Kind::Replay},
      {"", -5, "", Session::Kind::Play},
  };
  for (const Case& c : cases) {
    WindowRequest r;
    r.replay = c.replay;
    r.benchFrames = c.benchFrames;
    r.script = c.script;
    // The test creates neither s.txt nor r.replay and doesn't call Load, so the kind has to follow
    // from the request's fields alone.
    EXPECT_EQ(OpenSession(r)->kind(), c.kind)
        << "replay '" << c.replay << "', bench " << c.benchFrames << ", script '" << c.script << "'";
  }
}

TEST(WindowSession, WhatCannotBeReadIsRefusedWithItsName) {
  const testing_support::TempDir dir{"session"};
  // The temporary stream closes at the end of its statement, so the text is on disk before Load
  // reads it. "frames" lacks its count: the file opens but is no valid script.
  std::ofstream(dir / "bad.txt") << "frames\n";
  std::ofstream(dir / "bad.replay") << "not a replay\n";
  struct Case {
    std::string script, replay, named;
  } cases[] = {
      {(dir / "missing.txt").string(), "", "missing.txt"},
      {(dir / "bad.txt").string(), "", "bad.txt"},
      {"", (dir / "missing.replay").string(), "missing.replay"},
      {"", (dir / "bad.replay").string(), "bad.replay"},
  };
  for (const Case& c : cases) {
    WindowRequest r;
    r.script = c.script;
    r.replay = c.replay;
    std::ostringstream err;
    EXPECT_FALSE(OpenSession(r)->Load(err)) << c.named;
    EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
  }
  // The counterpart of bad.txt: with a count the same command loads, so the refusals above come
  // from the files' contents.
  std::ofstream(dir / "good.txt") << "frames 2\n";
  WindowRequest r;
  r.script = (dir / "good.txt").string();
  std::ostringstream err;
  EXPECT_TRUE(OpenSession(r)->Load(err)) << err.str();
}

}  // namespace
