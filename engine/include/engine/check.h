// How the engine meets faults.
//
// - Recoverable misuse (a caller asks for something the engine can refuse: an argument out of
//   place, an operation that would break the scene): Misuse writes one error line to the log and
//   the operation hands back a safe value or does nothing. Play goes on.
// - A programming error (an invariant of the engine itself is broken): Check calls the assert
//   hook. The default hook prints the failure and ends the process; tests install a hook that
//   throws, so the failure becomes a failed case. When a hook returns, Check returns false and the
//   caller takes its safe way out; Fail, for faults with no way on, ends the process then.
#pragma once
#include <functional>
#include <string_view>

namespace eng {

// Where a check was made: the file and line of the caller (SourcePlace is not there for
// every compiler the project builds with).
struct SourcePlace {
  const char* file = "";
  unsigned lineNumber = 0;
  static constexpr SourcePlace current(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE()) {
    return SourcePlace{f, l};
  }
  const char* file_name() const { return file; }
  unsigned line() const { return lineNumber; }
};

struct AssertFailure {
  std::string_view what;
  SourcePlace where;
};
using AssertHook = std::function<void(const AssertFailure&)>;

// Installs hook in place of the present one, which it returns; an empty hook restores the default.
AssertHook SetAssertHook(AssertHook hook);

void AssertFailed(std::string_view what, SourcePlace where);

// True when cond holds; otherwise the hook runs and, if it returns, false.
inline bool Check(bool cond, std::string_view what, SourcePlace where = SourcePlace::current()) {
  if (!cond) [[unlikely]]
    AssertFailed(what, where);
  return cond;
}

[[noreturn]] void Fail(std::string_view what, SourcePlace where = SourcePlace::current());

// One error line for a refused request.
void Misuse(std::string_view what);
template <class T>
T Misuse(std::string_view what, T safe) {
  Misuse(what);
  return safe;
}

}  // namespace eng
