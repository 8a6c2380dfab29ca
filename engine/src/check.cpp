/*
 * Sends failed checks to a replaceable hook, or prints them and aborts when none is set.
 */
#include "engine/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/log.h"

namespace eng {
namespace {
AssertHook& Hook() {
  static AssertHook hook;
  return hook;
}
}  // namespace

AssertHook SetAssertHook(AssertHook hook) { return std::exchange(Hook(), std::move(hook)); }

void AssertFailed(std::string_view what, SourcePlace where) {
  if (Hook()) {
    Hook()(AssertFailure{what, where});
    return;
  }
  std::fprintf(stderr, "fatal: %.*s (%s:%u)\n", static_cast<int>(what.size()), what.data(), where.file_name(),
               static_cast<unsigned>(where.line()));
  std::abort();
}

// Aborts even when a hook is installed and returns, so callers such as Engine::Current can
// dereference straight after the check.
void Fail(std::string_view what, SourcePlace where) {
  AssertFailed(what, where);
  std::abort();
}

void Misuse(std::string_view what) { Log::Error(what); }

}  // namespace eng
