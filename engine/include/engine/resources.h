// Resources by path: settings assets (JSON files under the resource folder) and object
// templates (registered in code under a path).
//
//   resources/Offline System/Settings.json   <- Resources::Load<OfflineSettings>("Offline System/Settings")
//
// An asset type T provides `static bool Read(AssetReader& r, T& out)`. A missing file,
// unreadable JSON, or a missing or mistyped field gives an error line naming the file and the
// field; Load then returns null. Every number is read with its range: a required one outside it
// fails the asset as a missing one does, an optional one keeps its coded default; both name the
// file, the field and the value. Loaded assets are cached per path for the process, so every
// caller shares one object (run-time state kept on an asset is shared, as the managers expect).
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefab.h"

namespace eng {

// Reads fields of one asset, reporting every fault with the file and field name.
class AssetReader {
 public:
  AssetReader(const nlohmann::json& j, std::string file) : j_(j), file_(std::move(file)) {}
  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return j_; }
  bool ok() const { return ok_; }
  bool Has(const char* field) const { return j_.is_object() && j_.contains(field); }

  // Required field: a missing or mistyped one logs an error and marks the reader failed.
  template <class T>
  bool Field(const char* field, T& out) {
    static_assert(!IsNumber<T>, "a number is read with its range");
    if (!Has(field)) return Fail(field, "is missing");
    return Convert(j_.at(field), field, out);
  }
  // Optional field: keeps out when absent; a mistyped one is still an error.
  template <class T>
  bool Optional(const char* field, T& out) {
    static_assert(!IsNumber<T>, "a number is read with its range");
    if (!Has(field)) return true;
    return Convert(j_.at(field), field, out);
  }
  // A required number within [min, max]; outside it the asset fails.
  template <class T>
  bool Field(const char* field, T& out, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    if (!Has(field)) return Fail(field, "is missing");
    return Number(field, out, min, max, true);
  }
  // An optional number within [min, max]; outside it (logged) out keeps its value.
  template <class T>
  bool Optional(const char* field, T& out, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    if (!Has(field)) return true;
    return Number(field, out, min, max, false);
  }
  bool Fail(const std::string& field, const std::string& what);
  AssetReader Child(const nlohmann::json& j, const std::string& path) const {
    return AssetReader(j, file_ + ":" + path);
  }

 private:
  template <class T>
  static constexpr bool IsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
  template <class T>
  bool Convert(const nlohmann::json& v, const char* field, T& out);
  template <class T>
  bool Number(const char* field, T& out, T min, T max, bool required);
  bool OutOfRange(const char* field, const nlohmann::json& v, double min, double max, bool required);

  const nlohmann::json& j_;
  std::string file_;
  bool ok_ = true;
};

// How a JSON value reads as a number of a range: integers are exact (never wrapped, a fraction
// is the wrong type), and a range check comes before any narrowing, so 1e300 never becomes an
// infinite float.
enum class NumberRead { Ok, WrongType, OutOfRange };
NumberRead ReadInteger(const nlohmann::json& v, long long& out, long long min, long long max);
NumberRead ReadReal(const nlohmann::json& v, double& out, double min, double max);

bool ReadValue(const nlohmann::json& v, bool& out);
bool ReadValue(const nlohmann::json& v, int& out);     // any 32-bit int
bool ReadValue(const nlohmann::json& v, float& out);   // any finite float
bool ReadValue(const nlohmann::json& v, double& out);  // any finite double
bool ReadValue(const nlohmann::json& v, std::string& out);
bool ReadValue(const nlohmann::json& v, Vec2& out);   // [x, y], finite
bool ReadValue(const nlohmann::json& v, Color& out);  // [r, g, b, a] in 0..1, or "#RRGGBB[AA]"
template <class T>
bool ReadValue(const nlohmann::json& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  std::vector<T> tmp(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (!ReadValue(v[i], tmp[i])) return false;
  out = std::move(tmp);
  return true;
}

template <class T>
bool AssetReader::Convert(const nlohmann::json& v, const char* field, T& out) {
  if (!ReadValue(v, out)) return Fail(field, "has the wrong type");
  return true;
}

template <class T>
bool AssetReader::Number(const char* field, T& out, T min, T max, bool required) {
  const nlohmann::json& v = j_.at(field);
  NumberRead r;
  T value{};
  if constexpr (std::is_integral_v<T>) {
    long long x = 0;
    r = ReadInteger(v, x, static_cast<long long>(min), static_cast<long long>(max));
    value = static_cast<T>(x);
  } else {
    double x = 0;
    r = ReadReal(v, x, static_cast<double>(min), static_cast<double>(max));
    value = static_cast<T>(x);
  }
  if (r == NumberRead::WrongType) return Fail(field, "has the wrong type");
  if (r == NumberRead::OutOfRange)
    return OutOfRange(field, v, static_cast<double>(min), static_cast<double>(max), required);
  out = value;
  return true;
}

class Resources {
 public:
  static void SetRoot(std::string dir);  // default: the source tree's resources/ folder
  static const std::string& Root();
  static std::string PathOf(const std::string& assetPath);  // the JSON file behind an asset path

  // The parsed JSON of an asset, or nullopt (with an error line).
  static std::optional<nlohmann::json> LoadJson(const std::string& assetPath);

  // One asset by path, cached; null on any fault.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& assetPath) {
    auto key = std::make_pair(std::type_index(typeid(T)), assetPath);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
    const nlohmann::json* j = Parsed(assetPath);
    if (!j) return nullptr;
    auto asset = std::make_shared<T>();
    AssetReader r(*j, PathOf(assetPath));
    if (!T::Read(r, *asset) || !r.ok()) return nullptr;
    cache[key] = asset;
    return asset;
  }
  // Every asset of type T in a folder (and its subfolders when recursive), ordered by file name.
  // An asset belongs to T when its "type" field equals T::kTypeName.
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder, bool recursive = false) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& p : AssetsOfType(folder, recursive, T::kTypeName))
      if (auto a = Load<T>(p)) out.push_back(a);
    return out;
  }
  // The asset paths of one type in a folder, ordered by file name. Nothing is passed over in
  // silence: an error line names a missing folder, and an asset without a "type" or of another
  // type where it stands among assets of this type (anywhere in a folder that is not searched
  // recursively, which holds one type only).
  static std::vector<std::string> AssetsOfType(const std::string& folder, bool recursive, const std::string& typeName);
  static std::vector<std::string> ListAssets(const std::string& folder, bool recursive);

  // Templates.
  static void RegisterTemplate(const std::string& path, Prefab prefab);
  static const Prefab* LoadTemplate(const std::string& path);  // null (with an error line) if absent
  static void ClearTemplates();                                // forgets every registered template (tests)

  static void ClearCache();  // drops loaded assets and the files read (tests)

 private:
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache();
  // An asset's parsed JSON, read at its first use (by a load or a type scan) and kept with the
  // loaded assets: a file is read once however many scans and loads meet it. Null, with an
  // error line, when it cannot be read (and then tried again at the next use).
  static const nlohmann::json* Parsed(const std::string& assetPath);
};

}  // namespace eng
