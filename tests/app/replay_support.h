// Runs the ringmerge binary for the replay and report tests: its exit code, standard output and
// standard error.
#pragma once
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace replay_support {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// args are shell words as written; standard error goes through errFile.
inline Outcome RunBinary(const std::string& args, const std::filesystem::path& errFile) {
  const std::string cmd = std::string(RINGMERGE_BINARY) + " " + args + " 2>'" + errFile.string() + "'";
  Outcome r;
  r.out = testing_support::Shell(cmd, &r.code);
  std::ifstream in(errFile);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace replay_support
