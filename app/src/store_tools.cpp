/*
 * Reads and edits the saved key-value store from the command line. DumpStore prints every entry as
 * JSON with its type, and StoreSet checks a key, a type and a text, turns the text into a typed
 * value with ParseKvValue and saves it. StoreSet refuses bad input before it asks for the data
 * folder's lock, and takes the lock before it opens the store. Both report through err and return
 * one of the kStore codes.
 */
#include "app/store_tools.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "engine/math.h"
#include "engine/resources.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeyTable.h"
#include "game/Packs/Colors.h"

namespace ringmerge::app {

namespace {

// The result points into the caller's text and must not outlive it. Newlines are not trimmed, so a
// number with one at its end is refused.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Parses all of s as a T with from_chars; a leading '+' is allowed for numbers.
template <class T>
std::optional<T> ParseNumber(std::string_view s) {
  s = Trim(s);
  // from_chars takes no '+', so "+5" is read as "5". In "+-5" the plus is kept on purpose, which
  // makes the parse fail instead of giving -5.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  T v{};
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // An older libc++ (the browser build's) reads no floating-point from_chars: strtod reads the
  // same decimal forms (hexadecimal ones, which from_chars refuses, are refused here).
  if constexpr (std::is_floating_point_v<T>) {
    // strtod needs a terminating zero, which a view does not promise, hence the copy.
    const std::string text(s);
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success; an old ERANGE would
    // make a good number look out of range.
    errno = 0;
    v = static_cast<T>(std::strtod(text.c_str(), &stop));
    if (text.empty() || errno == ERANGE || stop != text.c_str() + text.size() ||
        text.find_first_of("xX") != std::string::npos || !std::isfinite(v))
      return std::nullopt;
    return v;
  } else
#endif
  {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // All of the text must be used, or "12x" would pass as 12; a number beyond T's range is
    // reported in ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  }
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars reads "inf" and "nan" as valid floating-point numbers, so they have to be turned
    // away here.
    if (!std::isfinite(v)) return std::nullopt;
  }
  return v;
}

// Returns the empty result itself, so a caller can report and leave in one statement. A null error
// pointer means the message is not wanted.
std::optional<eng::KvValue> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.append(1, '\'').append(s).append(1, '\'');
  return out;
}

// The shortest decimal that reads back as f, carried in a double (which prints it unchanged).
nlohmann::json FloatJson(float f) {
  // JSON has no infinity or NaN, so these become null, as they do for doubles in ValueJson.
  if (!std::isfinite(f)) return nullptr;
  // A plain widening of 0.1f would print as 0.10000000149011612; this way it prints as 0.1.
  return eng::mathf::ShortestDouble(f);
}

nlohmann::json ValueJson(const eng::KvValue& v) {
  switch (eng::KvTypeOf(v)) {
    case eng::KvType::Bool: return std::get<bool>(v);
    case eng::KvType::Int: return std::get<int>(v);
    case eng::KvType::Float: return FloatJson(std::get<float>(v));
    case eng::KvType::Double: {
      double d = std::get<double>(v);
      return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    case eng::KvType::IntArray: return std::get<std::vector<int>>(v);
  }
  // Reached only by a type outside the cases above.
  return nullptr;
}

// The colour packs' names: each is the key of its pack's ownership flag.
std::vector<std::string> PackNames() {
  // Stays empty when the colour list cannot be loaded; StoreSet then looks up its key without any
  // pack names.
  std::vector<std::string> names;
  if (auto list = eng::Resources::Load<ringmerge::ColorList>(Orvane::OrvaneResourcesPaths::ColorList))
    for (const auto& pack : list->ColorArray()) names.push_back(pack.ColorsName());
  return names;
}

}  // namespace

// Spaces and tabs around the value are ignored, but the messages quote the text as it was given.
// error may be null.
std::optional<eng::KvValue> ParseKvValue(eng::KvType t, const std::string& text, std::string* error) {
  std::string_view s = Trim(text);
  switch (t) {
    case eng::KvType::Bool:
      if (s == "true" || s == "1") return eng::KvValue{true};
      if (s == "false" || s == "0") return eng::KvValue{false};
      return Fail(error, Quote(text) + " is not a bool (use true, false, 1 or 0)");
    case eng::KvType::Int:
      if (auto v = ParseNumber<int>(s)) return eng::KvValue{*v};
      return Fail(error, Quote(text) + " is not an int (a whole number from -2147483648 to 2147483647)");
    case eng::KvType::Float:
      if (auto v = ParseNumber<float>(s)) return eng::KvValue{*v};
      return Fail(error, Quote(text) + " is not a float (a finite decimal number within float range)");
    case eng::KvType::Double:
      if (auto v = ParseNumber<double>(s)) return eng::KvValue{*v};
      return Fail(error, Quote(text) + " is not a double (a finite decimal number within double range)");
    case eng::KvType::IntArray: {
      std::vector<int> out;
      // Empty text is an empty array, but an empty element is an error: "1," reads 1, then fails
      // at element 1.
      if (s.empty()) return eng::KvValue{out};
      size_t index = 0;
      while (true) {
        // For "1,2" the comma is at 1: the item "1" is stored and two characters are dropped,
        // leaving "2". No comma is found then, substr takes the rest, and the loop ends after
        // storing it.
        size_t comma = s.find(',');
        std::string_view item = s.substr(0, comma);
        auto v = ParseNumber<int>(item);
        if (!v)
          return Fail(error, Quote(text) + " is not an int[]: element " + std::to_string(index) + " (" +
                                 Quote(Trim(item)) + ") is not a 32-bit int; use comma-separated ints, e.g. 1,2,-1");
        out.push_back(*v);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
        ++index;
      }
      return eng::KvValue{std::move(out)};
    }
  }
  return Fail(error, "unknown type");
}

int DumpStore(std::ostream& out, std::ostream& err) {
  eng::KvStore& store = eng::KvStore::Default();
  // Checked first, so that a store that could not be opened is reported as a failure and not
  // printed as an empty object.
  if (!store.persistent()) {
    err << "ringmerge: --dump-store: cannot open the store " << store.path() << '\n';
    return kStoreFailed;
  }
  try {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& e : store.All()) j[e.key] = {{"type", eng::KvTypeName(e.type)}, {"value", ValueJson(e.value)}};
    // The replace handler puts a substitute character for bytes that are not valid UTF-8; the
    // default one would throw and lose the whole dump. Nothing is printed until the object is
    // complete.
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  } catch (const std::exception& e) {
    err << "ringmerge: --dump-store: " << e.what() << '\n';
    return kStoreFailed;
  }
  return kStoreOk;
}

// Nothing is written until Save at the end, so each earlier return leaves the stored value as it
// was.
int StoreSet(const std::string& key, const std::string& type, const std::string& value, std::ostream& err) {
  if (key.empty()) {
    err << "ringmerge: --store-set: the key must not be empty\n";
    return kStoreBadInput;
  }
  auto t = eng::KvTypeFromName(type);
  if (!t) {
    err << "ringmerge: --store-set: unknown type " << Quote(type) << " (use bool, int, float, double or int[])\n";
    return kStoreBadInput;
  }
  // A key in the table must be given its own type, since the game reads it as that. A key without
  // a rule is accepted with any type.
  if (const auto* rule = Orvane::SaveKeyTable::Find(key, PackNames()); rule && rule->type != *t) {
    err << "ringmerge: --store-set " << Quote(key) << ": the key holds " << eng::KvTypeName(rule->type) << ", not "
        << eng::KvTypeName(*t) << "; nothing written\n";
    return kStoreBadInput;
  }
  std::string why;
  auto v = ParseKvValue(*t, value, &why);
  if (!v) {
    err << "ringmerge: --store-set " << key << ": " << why << '\n';
    return kStoreBadInput;
  }
  // A running game would overwrite the value at its next save.
  if (const auto lock = eng::KvStore::LockDataDir(&why); !eng::LockAllowsPlay(lock)) {
    if (lock == eng::LockState::Busy)
      err << "ringmerge: --store-set: ringmerge is already running with this data folder (" << eng::KvStore::DataDir()
          << "); nothing written\n";
    else err << "ringmerge: --store-set: " << why << "; nothing written\n";
    return kStoreBusy;
  }
  eng::KvStore& store = eng::KvStore::Default();
  if (!store.persistent()) {
    err << "ringmerge: --store-set: cannot open the store " << store.path() << '\n';
    return kStoreFailed;
  }
  // A change of type is only noted, not refused: the table had no objection to the new type, so
  // the old value is replaced.
  if (auto old = store.TypeOf(key); old && *old != *t)
    err << "ringmerge: --store-set: note: " << Quote(key) << " held " << eng::KvTypeName(*old) << ", now "
        << eng::KvTypeName(*t) << '\n';
  // A failed write gets its own code, so that a calling script can tell it from bad input or a
  // running game.
  if (!store.Save(key, *v)) {
    err << "ringmerge: --store-set: could not write " << Quote(key) << " to " << store.path() << '\n';
    return kStoreFailed;
  }
  return kStoreOk;
}

}  // namespace ringmerge::app
